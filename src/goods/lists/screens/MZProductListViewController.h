/*
 * Coordinates several product lists behind one screen controller, which holds the list controllers
 * in a vector and picks the current one by index. The lists, tag chooser, tab bar, search bar,
 * scroll view and share view reach it through the delegate interfaces it implements, so they need
 * not know the concrete class. List position, chosen tag, edit mode and search word are held here
 * once and shared by those callbacks. The lists must be in place before the current one is asked
 * for, because the vector starts empty.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "goods/lists/MZProductDataManager.h"
#include "goods/lists/MZTagModel.h"
#include "goods/lists/screens/MZProductBaseController.h"
#include "goods/lists/screens/MZProductTabbar.h"
#include "goods/lists/screens/MZProductTableController.h"
#include "goods/lists/screens/MZProductTagController.h"
#include "goods/lists/screens/MZProductToolView.h"
#include "goods/lists/screens/MZSearchProductController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/ViewController.h"
#include "web/share/PLShareSDKInterface.h"

// The goods management screen: the lists on sale, sold out and in the warehouse side by side,
// the group filter, the search, batch editing and the actions on one item the lists hand up.
class MZProductListViewController : public platform::ViewController,
                                    public ProductDetailProtocol,
                                    public ChooseTagProtocol,
                                    public MZProductTabbarDelegate,
                                    public platform::SearchBarDelegate,
                                    public platform::ScrollViewDelegate,
                                    public PLShareSDKShareViewDelegate {
 public:
  static constexpr const char* kStoryboard = "ProductList";
  static constexpr const char* kIdentifier = "products";
  // Tells the user to contact a senior administrator to carry out the operation.
  static constexpr const char* kNoRightsMessage = "请联系高级管理员进行操作";
  static constexpr double kTopArea = 80;
  static constexpr double kSearchBarHeight = 44;
  static constexpr double kBottomBar = 49;

  // The screens of this folder, by storyboard name and identifier.
  static void registerScreens();
  static std::shared_ptr<MZProductListViewController> make();

  // Public and writable with no check, yet shownList() depends on it: keep it from 0 to one less
  // than the size of lists_. Assigning it changes only this number; no other state follows from
  // the assignment itself.
  std::int64_t productTypeIndex = 0;
  const std::vector<std::shared_ptr<MZProductTableController>>& productTableArray() const { return lists_; }
  // at() checks the bound, so a bad index throws std::out_of_range instead of reading stray
  // memory. With three lists, index 2 gives the last one and 3 throws; -1 becomes a huge unsigned
  // value in the cast and throws too. A call while lists_ is still empty throws even for index 0.
  const std::shared_ptr<MZProductTableController>& shownList() const { return lists_.at(static_cast<std::size_t>(productTypeIndex)); }
  const std::optional<MZTagModel>& selectedTag() const { return selectedTag_; }
  const std::optional<MZTagModel>& defaultTag() const { return defaultTag_; }
  bool isEditing() const { return isEditing_; }
  // This and the view getters below return a reference to the member pointer, which is null until
  // the view has been created. Copy the pointer to keep the view alive beyond this controller or a
  // later reassignment.
  const std::shared_ptr<MZProductToolView>& toolView() const { return toolView_; }
  const std::shared_ptr<MZProductTabbar>& customTabbar() const { return customTabbar_; }
  const std::shared_ptr<MZSearchProductController>& searchController() const { return searchController_; }
  const std::shared_ptr<platform::SearchBar>& searchBar() const { return searchBar_; }
  const std::shared_ptr<platform::ScrollView>& productScrollView() const { return productScrollView_; }
  const std::shared_ptr<platform::View>& addProductView() const { return addProductView_; }
  const std::shared_ptr<platform::Button>& addProductButton() const { return addProductButton_; }
  const std::shared_ptr<platform::View>& moreMenu() const { return menuPopover_; }
  const std::string& keyWord() const { return keyWord_; }
  double topSpaceConstraint() const { return topSpace_; }
  double bottomSpaceConstraint() const { return bottomSpace_; }
  double listHeight() const;

  // Lists.
  void changeList(long index);
  void scrollToProductPage();
  // Groups.
  void automaticLoadTags();
  void mannullyLoadTags();
  // Hands the tags to the callback rather than returning them, so code that needs them belongs
  // inside completion, not after the call.
  void featchTagsFromRemote(std::function<void(std::vector<MZTagModel>)> completion);
  void refreshDefaultTagAndSelectTag(const std::vector<MZTagModel>& tags);
  // Accepts std::nullopt as well as a tag, so callers can express that no group is chosen.
  void setSelectedTag(std::optional<MZTagModel> tag);
  // The "更多" menu and what it offers.
  void moreAction();
  void moreMenuChoose(long index);
  void groupManagement();
  void createProductButtonPress();
  // Batch editing.
  void batchManagement();
  void cancelAction();
  // Search.
  void endSearch();
  // --- PLShareSDKShareViewDelegate
  void shareToWechatTimelineWithNews() override;
  void showOtherShareView() override;
  void setLoadingHidden(bool hidden) override;
  void getHelp() override;

  // ProductDetailProtocol
  void editProductDetail(const MZProductModel& product) override;
  void viewProductDetail(const MZProductModel& product) override;
  // Reads like a query but returns nothing: the caller passes the state in through the argument.
  void isCheckAllProducts(bool all) override;
  void shareProduct(const MZProductModel& product, const std::string& title, const std::string& shortUrl) override;
  void scrollTableView(bool showTop) override;
  // Hands out the view of the whole screen, not that of the list on show.
  std::shared_ptr<platform::View> listHostView() override { return view(); }

  // ChooseTagProtocol
  void didChooseTag(const MZTagModel& tag) override;
  void didEditTag(const MZTagModel& tag) override;
  void didDeleteTag(const MZTagModel& tag) override;
  void cancelChoise() override;
  // Not part of the protocol overrides, so it can be called only through this class, not through a
  // ChooseTagProtocol reference.
  void cancelChoiseDirectly();

  // MZProductTabbarDelegate
  void selectAll(platform::Button& sender) override;
  void changeGroup(platform::Button& sender) override;
  void addToShelves(platform::Button& sender) override;
  void removeProduct(platform::Button& sender) override;

  // SearchBarDelegate
  bool searchBarShouldBeginEditing(platform::SearchBar& bar) override;
  void searchBarTextDidChange(platform::SearchBar& bar, const std::string& text) override;
  void searchBarSearchButtonClicked(platform::SearchBar& bar) override;
  void searchBarCancelButtonClicked(platform::SearchBar& bar) override;

  // ScrollViewDelegate (the paging area)
  void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;
  void scrollViewWillBeginDragging(platform::ScrollView& scrollView) override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

 private:
  void initView();
  void initTable();
  void initSearchBar();
  void reloadScrollItemsHeight();
  void updateButtonsToMatchTableState();
  void showModifyBar(bool show);
  void dismissMoreMenu();
  // Batch list, delist or delete of the ticked goods of the shown list.
  void batchOperation(bool remove);
  // The result can be empty, so test it before use. The share callbacks above take no product
  // argument and so cannot supply the item themselves.
  std::optional<MZProductModel> sharedItem() const;
  // A missing imgUrls and an empty vector are distinct values here; keep them apart when passing
  // them on.
  void shareSingleProduct(const MZProductModel& product, const std::optional<std::vector<std::string>>& imgUrls);
  // A goods item changed, here or elsewhere: every list and the search results follow it.
  void followItemChange(const MZProductDataManager::ItemChange& change);

  std::vector<std::shared_ptr<MZProductTableController>> lists_;
  // Held by value, as is defaultTag_: neither points into a fetched tag vector, so replacing that
  // vector does not update them.
  std::optional<MZTagModel> selectedTag_;
  std::optional<MZTagModel> defaultTag_;
  // One flag for the whole screen, not one per list.
  bool isEditing_ = false;
  std::string keyWord_;
  double topSpace_ = 0;
  // While a search hides the navigation bar, what the screen lays lies this far lower, below the
  // status bar's strip.
  double searchShift_ = 0;
  double bottomSpace_ = 0;
  std::shared_ptr<MZProductToolView> toolView_;
  std::shared_ptr<MZProductTabbar> customTabbar_;
  std::shared_ptr<MZSearchProductController> searchController_;
  std::shared_ptr<platform::SearchBar> searchBar_;
  std::shared_ptr<platform::View> topView_;
  std::shared_ptr<platform::View> categoryView_;
  std::shared_ptr<platform::ScrollView> productScrollView_;
  std::vector<std::shared_ptr<platform::View>> pages_;
  std::shared_ptr<platform::View> addProductView_;
  std::shared_ptr<platform::Button> addProductButton_;
  std::shared_ptr<platform::View> menuPopover_;
  std::shared_ptr<platform::BarButtonItem> moreBtn_;
  std::shared_ptr<platform::BarButtonItem> cancelBtn_;
  // Group management is entry 0 and batch management entry 1. moreMenuChoose() receives a bare
  // index, not a title, so check it whenever entries are added or reordered.
  std::vector<std::string> menuItems_{"分组管理", "批量管理"};
  // A removal told while a screen above this one was shown: the shown list asks again on return.
  bool reloadShownListOnAppear_ = false;
  // As the last member it is destroyed first, while the lists and views above still exist. Keep
  // new fields above it to preserve that order.
  platform::Subscriptions subscriptions_;
};
