#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orders/screens/MZOrderBaseViewController.h"
#include "orders/screens/MZOrderStateBar.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopoverMenu.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/SearchDisplayDelegate.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "ui/MZCategoryController.h"
#include "ui/MZListBinding.h"

// The shop's trades by the platform's categories and states, eight a page, newest first: the
// category in the title, the state in the bar under it, swipes among the first three states, a menu
// for the states beyond them, and a keyword search over all trades.
class MZOrderViewController : public MZOrderBaseViewController,
                              public MZOrderStateBarDelegate,
                              public platform::PopoverMenuDelegate,
                              public ListCategoryProtocol,
                              public platform::SearchBarDelegate,
                              public platform::SearchDisplayDelegate {
 public:
  static constexpr const char* kStoryboard = "Order";
  static constexpr const char* kIdentifier = "orderlist";
  static constexpr const char* kTitle = "订单";
  static constexpr const char* kAllCategories = "所有订单类型";
  static constexpr const char* kNothingMore = "没有更多内容";
  static constexpr double kSearchBarHeight = 44;
  static constexpr double kMenuItemHeight = 45;
  // Only the first states are reached by swiping; the rest through the menu.
  static constexpr std::size_t kSwipedStates = 3;
  using List = MZListBinding<std::shared_ptr<MZOrderModel>>;
  using Loader = List::Loader;

  static void registerScreens();
  // The list opened on a category (and a state of it) by name, chosen once the categories arrive.
  static std::shared_ptr<MZOrderViewController> initWithDefautCategory(const std::string& category,
                                                                      const std::optional<std::string>& state);

  std::vector<MZOrderCategory> categoryArray;
  std::optional<MZOrderCategory> currentCategory;
  std::shared_ptr<MZOrderStateBar> orderStateBar;
  std::shared_ptr<platform::View> statusHostView;
  std::shared_ptr<platform::Button> customTitleButton;
  std::shared_ptr<MZCategoryController> categoryController;
  // The states beyond the swiped ones; while it shows, its cover takes every other touch and closes it.
  std::shared_ptr<platform::PopoverMenu> menuPopover;
  std::optional<std::string> defaultCategory;
  std::optional<std::string> defaultState;
  std::string keyWord;
  std::vector<std::shared_ptr<MZOrderModel>> searchOrderlistArray;
  std::shared_ptr<platform::TableView> searchTableview;
  std::shared_ptr<MZOrderTableViewModel> searchTableViewModel;
  std::shared_ptr<platform::SearchBar> searchBar;
  // 0 while the search bar shows, minus its height while scrolled away.
  double searchBarTop = 0;
  double old_offset_y = 0;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void refreshAction() override;

  void loadCategoryAndStatus();
  // A stored categories answer; one that comes after the server's is stale and dropped.
  void takeStoredCategories(platform::Result<std::vector<MZOrderCategory>> stored);
  void takeServerCategories(platform::Result<std::vector<MZOrderCategory>> answer);
  void showCategoryTableView();
  void loadTradesWithFirstPage();
  void loadMoreTrades();
  void handleSwipe(platform::SwipeGestureRecognizer::Direction direction);
  void showPopView();
  void menuPopoverDidSelectMenuItemAtIndex(std::size_t index);
  void loadSearchTrades();

  void orderStateBarStateLabelTap(MZOrderStateBar& bar, const MZOrderStatus& state) override;
  void orderStateBarMoreButtonClick(MZOrderStateBar& bar, platform::Button& moreButton) override;
  void popoverMenuDidChoose(platform::PopoverMenu& menu, std::size_t index) override;
  void didSelectCategory(const std::string& category) override;
  void cancelChoise() override;
  void searchBarSearchButtonClicked(platform::SearchBar& bar) override;
  void searchDisplayControllerDidBeginSearch(platform::SearchDisplayController& controller) override;
  void searchDisplayControllerWillShowResultsTable(platform::SearchDisplayController& controller,
                                                   platform::TableView& table) override;
  void searchDisplayControllerWillHideResultsTable(platform::SearchDisplayController& controller,
                                                   platform::TableView& table) override;
  void searchDisplayControllerWillEndSearch(platform::SearchDisplayController& controller) override;

  const std::shared_ptr<Loader>& loader() const { return list_->loader(); }
  const std::shared_ptr<Loader>& searchLoader() const { return searchList_->loader(); }

 private:
  std::shared_ptr<MZOrderViewController> self();
  void makeLoaders();
  void initTitleButton();
  void initSearch();
  void initSwipes();
  void layoutTop();
  void scrolled(platform::ScrollView& list);
  void showCategory(const MZOrderCategory& category);
  void showTrades(const std::vector<std::shared_ptr<MZOrderModel>>& trades);
  void showFound(const std::vector<std::shared_ptr<MZOrderModel>>& trades);
  void dismissPopView();
  void showSearchTable();
  void hideSearchTable();
  std::vector<std::string> categoryNames() const;

  std::shared_ptr<List> list_;
  std::shared_ptr<List> searchList_;
  bool serverCategoriesTaken_ = false;
  // Set while a return to the screen asks page 1 again: that request reads no stored page.
  bool refreshingShown_ = false;
};
