#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "goods/lists/screens/MZProductToolView.h"
#include "outlets/MZDoorShopModel.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/ArrayDataSource.h"
#include "ui/MZListBinding.h"
#include "ui/UIViewController+Search.h"
#include "web/PLSelvaneWebManager.h"

class MZAddDoorShopViewController;
class MZWebViewController;

// The shop's outlets in three tabs (all, stores, pick-up points) with pull to refresh, load more,
// a keyword search over all outlets and swipes between the tabs; the last list loaded is kept per
// shop under "doorshopList". A row opens the outlet form; "添加" shows the map page over a new form.
class MZDoorShopSetController : public platform::ViewController,
                                public platform::TableViewDelegate,
                                public platform::SearchBarDelegate,
                                public ViewControllerSearch,
                                public SearchCellSource,
                                public PLSelvaneWebManagerDelegate {
 public:
  // An outlet and its dictionary as the server sent it, which is what the cache keeps.
  struct Item {
    std::shared_ptr<MZDoorShopModel> shop;
    nlohmann::json raw;
  };
  using List = MZListBinding<Item>;
  static constexpr const char* kStoryboard = "CreateCard";
  static constexpr const char* kIdentifier = "doorShop";
  static constexpr const char* kTitle = "线下网点管理";
  static constexpr const char* kCacheKey = "doorshopList";
  static constexpr const char* kEmptyTitle = "添加线下网点，让买家光顾你的实体店吧~";
  static constexpr const char* kNoResults = "没有任何结果";
  static constexpr double kSearchBarHeight = 44;
  static constexpr double kToolHeight = 36;
  static constexpr double kHideOffset = 30;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void refreshAction();
  void updateData();
  void tryLoadMoreData();
  void loadCacheData();
  void swipedAction(bool left);
  void searchStringForResult(const std::string& keyword);
  void tryLoadMoreSearchResult();
  void createDoorShop();
  void backToLastVC();
  void okAction();
  void showSearchBar();
  void scrollTableView(bool show);
  void selectTab(long index);

  // --- table
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 70; }
  std::optional<platform::CellEditingStyle> editingStyleForRow(platform::TableView&, platform::IndexPath) override {
    return platform::CellEditingStyle::None;
  }
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void scrollViewDidScroll(platform::ScrollView& scrollView) override;
  std::shared_ptr<platform::TableView> tableview() override { return tableView; }

  // --- search
  bool searchBarShouldBeginEditing(platform::SearchBar&) override;
  void searchBarSearchButtonClicked(platform::SearchBar& bar) override;
  void searchBarCancelButtonClicked(platform::SearchBar&) override;
  void searchDisplayControllerDidBeginSearch(platform::SearchDisplayController&) override;
  void searchDisplayControllerDidEndSearch(platform::SearchDisplayController&) override;
  bool searchDisplayControllerShouldReloadForSearchString(platform::SearchDisplayController& controller,
                                                          const std::string& text) override;
  void searchDisplayControllerWillShowResultsTable(platform::SearchDisplayController& controller,
                                                   platform::TableView& table) override;

  // --- the map page of a new outlet
  void setDataToNativeWithDataType(const std::string& dataType, const nlohmann::json& data) override;

  // --- chooser interface (no control of this screen uses it)
  std::vector<std::shared_ptr<MZDoorShopModel>> doorShopList;
  std::function<void(const std::vector<std::shared_ptr<MZDoorShopModel>>&)> selectedBlock;
  std::vector<std::shared_ptr<MZDoorShopModel>> selectedArray;

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::SearchBar> searchBar;
  std::shared_ptr<platform::SearchDisplayController> searchDisplay;
  std::shared_ptr<platform::View> storeTypeView;
  double searchBarTopConstraint = 0;
  std::shared_ptr<ArrayDataSource<std::shared_ptr<MZDoorShopModel>>> itemArraySource;
  std::shared_ptr<ArrayDataSource<std::shared_ptr<MZDoorShopModel>>> itemSearchArraySource;
  std::shared_ptr<List> list;
  std::shared_ptr<List> searchList;
  std::optional<std::string> searchKey;
  nlohmann::json data_list;
  std::shared_ptr<platform::RefreshControl> refreshControl;
  std::int64_t usedStatus = 0;
  std::shared_ptr<MZProductToolView> toolView;

 private:
  std::shared_ptr<MZDoorShopSetController> self();
  void fetch(std::int64_t type, const std::optional<std::string>& keyword, const MZListRequest& request,
             platform::Completion<List::Reply> done, bool sendsPageSize);
  void writeCache(const MZListRequest& request, std::span<const Item> page);
  void showRows(const std::vector<Item>& items);
  void showFound(const std::vector<Item>& items);
  void setLoadMoreEnabled(platform::TableView& table, bool enabled);
  void stopLoadMore(platform::TableView& table);
  void layoutTop();
  std::shared_ptr<MZAddDoorShopViewController> formUnderMap() const;
  // The new outlet's map page while it is shown (the stack holds it; it holds this screen as its
  // bridge's delegate).
  std::weak_ptr<MZWebViewController> mapPage_;
};
