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
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/PLSTableViewModel.h"
#include "ui/UIViewController+Search.h"

// Chooses the express company of a delivery from the bundled list, with a search by name. The
// list table always shows the whole list; the search display's results table shows the matches
// while a search text is there.
class MZLogisticsListController : public platform::ViewController,
                                  public platform::SearchBarDelegate,
                                  public ViewControllerSearch {
 public:
  static constexpr const char* kStoryboard = "Logistics";
  static constexpr const char* kIdentifier = "logisticsList";
  static constexpr const char* kNoMatch = "没有搜到这个物流公司哦～";
  static constexpr long kNameTag = 1;
  static constexpr long kMarkTag = 2;
  static constexpr double kRowHeight = 44;
  // How long the navigation bar takes to slide away before the search field takes the keyboard.
  static constexpr double kBarHideDelay = 0.1;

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
  // The search: on every change of the text and on the search button.
  void searchStringForResult(const std::string& text);
  // The search display's results table.
  std::shared_ptr<platform::TableView> resultsTableView();

  // Companies whose name contains the text, trimmed of spaces and tabs, ignoring case.
  static std::vector<MZLogisticsItem> matching(const std::vector<MZLogisticsItem>& all, const std::string& text);

  bool searchBarShouldBeginEditing(platform::SearchBar& bar) override;
  void searchBarTextDidChange(platform::SearchBar&, const std::string& text) override { searchStringForResult(text); }
  void searchBarSearchButtonClicked(platform::SearchBar& bar) override { searchStringForResult(bar.text()); }
  void searchBarCancelButtonClicked(platform::SearchBar& bar) override;

  void searchDisplayControllerDidBeginSearch(platform::SearchDisplayController& controller) override;
  void searchDisplayControllerDidEndSearch(platform::SearchDisplayController& controller) override;
  bool searchDisplayControllerShouldReloadForSearchString(platform::SearchDisplayController& controller,
                                                          const std::string& text) override;

 private:
  void build();
  void buildResults();
  std::vector<std::shared_ptr<PLSTableViewCellModel>> rows(const std::vector<MZLogisticsItem>& items, bool results);
  void choose(const MZLogisticsItem& item, bool fromResults);
  void showNavigationBar();
  std::shared_ptr<PLSTableViewModel> model_;
  std::shared_ptr<PLSTableViewModel> resultsModel_;
  std::shared_ptr<platform::SearchDisplayController> search_;
};
