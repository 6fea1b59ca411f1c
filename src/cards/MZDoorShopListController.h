#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "cards/MZMemberCardModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/MZListBinding.h"

// One store of the chooser: its picture, name, telephone, hours and the tick.
class MZMemberCardDoorCell : public platform::TableViewCell {
 public:
  explicit MZMemberCardDoorCell(const std::string& identifier);
  void setViewsByDoorShop(const MZMemberCardDoorShopModel& shop);
  void setChecked(bool checked);

  std::shared_ptr<platform::ImageView> iconIV;
  std::shared_ptr<platform::Label> doorNameLB;
  std::shared_ptr<platform::Label> doorTelLB;
  std::shared_ptr<platform::Label> businessTimeLB;
  std::shared_ptr<platform::ImageView> checkIV;
  bool checked = false;
};

// The stores a timed card applies in: the shop's stores 20 a page, a server search of the first
// 20 matches, ticks kept across pages and searches (a store is known by the integer value of its
// id) and handed back in the order they were ticked. Customer service only looks.
class MZDoorShopListController : public platform::ViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate,
                                 public platform::SearchBarDelegate {
 public:
  static constexpr const char* kStoryboard = "MemberCardDoorShop";
  static constexpr const char* kIdentifier = "doorShop";
  static constexpr const char* kTitle = "选择门店";
  static constexpr const char* kNoneTicked = "请至少选择一家门店";
  static constexpr std::size_t kPageSize = 20;

  // Whether two stores are the same: their ids as integers (an id that is no number counts as 0).
  static bool sameStore(const MZMemberCardDoorShopModel& a, const MZMemberCardDoorShopModel& b);

  void viewDidLoad() override;
  void initData();
  void tryLoadMoreData();
  void showSearchBar();
  void searchStringForResult(const std::string& keyword);
  void endSearch();
  void okAction();
  bool isTicked(const MZMemberCardDoorShopModel& shop) const;

  long numberOfRows(platform::TableView&, long) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 82; }
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

  void searchBarSearchButtonClicked(platform::SearchBar& bar) override;
  void searchBarCancelButtonClicked(platform::SearchBar& bar) override;

  std::vector<MZMemberCardDoorShopModel> doorShopList;
  std::function<void(const std::vector<MZMemberCardDoorShopModel>&)> selectedBlock;
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::SearchBar> searchBar;
  std::shared_ptr<platform::Button> okButton;
  std::vector<MZMemberCardDoorShopModel> items;
  std::vector<MZMemberCardDoorShopModel> searchItems;
  std::vector<MZMemberCardDoorShopModel> selectedArray;
  bool searching = false;
  using List = MZListBinding<MZMemberCardDoorShopModel>;
  const std::shared_ptr<List>& list() const { return list_; }

 private:
  static constexpr double kSearchBarHeight = 44;
  // The strip of the confirm button below the list.
  static constexpr double kFootHeight = 50;
  void layoutForSearch();
  std::shared_ptr<MZDoorShopListController> self();
  std::vector<MZMemberCardDoorShopModel>& shown() { return searching ? searchItems : items; }
  void bindList();
  void showStores(const std::vector<MZMemberCardDoorShopModel>& stores);
  std::shared_ptr<List> list_;
};
