#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orders/MZLogisticsItem.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/PLSTableViewModel.h"

// Chooses the express company of a delivery from the bundled list, with a search by name. The
// table shows the whole list, or the results while a search text is there.
class MZLogisticsListController : public platform::ViewController, public platform::SearchBarDelegate {
 public:
  static constexpr const char* kStoryboard = "Logistics";
  static constexpr const char* kIdentifier = "logisticsList";
  static constexpr const char* kNoMatch = "没有搜到这个物流公司哦～";
  static constexpr long kNameTag = 1;
  static constexpr long kMarkTag = 2;

  std::int32_t logisticsId = 0;
  std::function<void(const MZLogisticsItem&)> finishBlock;
  std::vector<MZLogisticsItem> logisticsArray;
  std::vector<MZLogisticsItem> searchArray;
  std::optional<MZLogisticsItem> selectedItem;
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::SearchBar> searchBar;

  void setLogisticsId(std::int32_t id) { logisticsId = id; }
  void setFinishBlock(std::function<void(const MZLogisticsItem&)> block) { finishBlock = std::move(block); }

  void viewDidLoad() override;
  void loadData();
  void searchStringForResult(const std::string& text);
  void choose(long row);
  bool searching() const { return searching_; }

  // Companies whose name contains the text, trimmed of spaces and tabs, ignoring case.
  static std::vector<MZLogisticsItem> matching(const std::vector<MZLogisticsItem>& all, const std::string& text);

  void searchBarTextDidChange(platform::SearchBar&, const std::string& text) override { searchStringForResult(text); }
  void searchBarSearchButtonClicked(platform::SearchBar& bar) override { searchStringForResult(bar.text()); }
  void searchBarCancelButtonClicked(platform::SearchBar& bar) override;

 private:
  void build();
  std::shared_ptr<PLSTableViewModel> model_;
  bool searching_ = false;
};
