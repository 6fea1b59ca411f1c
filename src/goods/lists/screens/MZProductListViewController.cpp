/*
 * Holds three goods lists side by side in a paging scroll view, under a search field and state
 * tabs, and adds the group filter, batch editing and search. productTypeIndex says which list is
 * shown, and tabs, swipes and batch actions go by it. Three numbers, topSpace_, bottomSpace_ and
 * searchShift_, drive the layout: change one, then call reloadScrollItemsHeight. Goods changed
 * here or elsewhere come back through one event, which followItemChange applies to the lists and
 * the search results. Callbacks that may run late hold the screen weakly.
 */
#include "goods/lists/screens/MZProductListViewController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "account/MZKeyChainController.h"
#include "account/MZPermissionList.h"
#include "account/MZTalkingDataManager.h"
#include "goods/MZProductService.h"
#include "goods/lists/CoreDataManagerTag.h"
#include "goods/lists/MZProductDataManager.h"
#include "goods/lists/MZTagService.h"
#include "goods/lists/screens/MZGoodsEditForm.h"
#include "goods/lists/screens/MZGoodsShareHandBack.h"
#include "goods/lists/screens/MZGroupGoodsScreens.h"
#include "goods/lists/screens/MZGroupManagementViewController.h"
#include "goods/lists/screens/MZProductWebController.h"
#include "goods/lists/screens/MZTagSettingController.h"
#include "goods/lists/screens/OmbrMenuAddition.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverMenu.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZErrorToast.h"
#include "service/MZServiceEnvironment.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"
#include "web/MZURLHelper.h"
#include "web/share/MZShareController.h"

namespace {

platform::Color hex(const char* text) { return MZColorManager::getColorFromColorString(text); }

constexpr const char* kFetchFailed = "获取数据失败";
constexpr const char* kBatchFailed = "商品操作失败";
// Together 64: the part of the screen above this view while the navigation bar shows.
constexpr double kNavigationBar = 44;
constexpr double kStatusBar = 20;

std::shared_ptr<platform::Button> barTextButton(const std::string& title) {
  auto button = std::make_shared<platform::Button>();
  button->setTitle(title);
  button->titleLabel()->setFont(platform::Font::system(16));
  button->setTitleColor(hex("#505050"));
  // The width is measured from the label, so the title and its font have to be set before this
  // line.
  button->setFrame(platform::Rect(0, 0, button->titleLabel()->sizeThatFits({2048, 20}).width, 20));
  return button;
}

void noRightsAlert() { PLAlertView::showAlertViewWithTitle("", MZProductListViewController::kNoRightsMessage, "好的", {}, nullptr); }

void chooseGoodsAlert() { PLAlertView::showAlertViewWithTitle("请选择商品", "", "确定", {}, nullptr); }

}  // namespace

void MZProductListViewController::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  registry.registerScreen(kStoryboard, kIdentifier, [] { return make(); });
  // A list made through the registry starts as list 0 with no holder to report to; initTable makes
  // this screen's own lists with both.
  registry.registerScreen(MZProductTableController::kStoryboard, MZProductTableController::kIdentifier,
                          [] { return MZProductTableController::make(0, {}); });
  registry.registerScreen(MZSearchProductController::kStoryboard, MZSearchProductController::kIdentifier,
                          [] { return MZSearchProductController::make({}); });
  MZTagSettingController::registerScreens();
  MZGroupManagementViewController::registerScreens();
  MZProductWebController::registerScreens();
}

std::shared_ptr<MZProductListViewController> MZProductListViewController::make() {
  auto screen = std::make_shared<MZProductListViewController>();
  screen->setStoryboardOrigin(kStoryboard, kIdentifier);
  return screen;
}

// ---- building

void MZProductListViewController::loadView() {
  ViewController::loadView();
  const auto bounds = platform::Screen::main().bounds();
  // On a screen 667 high the view starts at y 64 and is 603 high.
  view()->setFrame(platform::Rect(0, kNavigationBar + kStatusBar, bounds.width(), bounds.height() - kNavigationBar - kStatusBar));
  topView_ = std::make_shared<platform::View>(platform::Rect(0, 0, bounds.width(), kTopArea));
  searchBar_ = std::make_shared<platform::SearchBar>(platform::Rect(0, 0, bounds.width(), kSearchBarHeight));
  // Half a point wider than the screen on either side, so that the left and right strokes of the
  // 0.5 border set in initView fall outside and only the top and bottom lines show.
  categoryView_ = std::make_shared<platform::View>(platform::Rect(-0.5, kSearchBarHeight, bounds.width() + 1, kTopArea - kSearchBarHeight));
  topView_->addSubview(searchBar_);
  topView_->addSubview(categoryView_);
  productScrollView_ = std::make_shared<platform::ScrollView>();
  // The lists show their rows below the search field and the state tabs only: a row scrolled past
  // a list's top is not drawn over the clear strip above it, where a touch meets the field or a tab.
  productScrollView_->setClipsToBounds(true);
  addProductView_ = std::make_shared<platform::View>();
  addProductButton_ = std::make_shared<platform::Button>();
  addProductButton_->setTitle("添加商品");
  addProductView_->addSubview(addProductButton_);
  // Added from back to front: the top area and the add button's bar lie over the lists.
  view()->addSubview(productScrollView_);
  view()->addSubview(topView_);
  view()->addSubview(addProductView_);
}

void MZProductListViewController::viewDidLoad() {
  // The search field, the state tabs and the lists are laid out from the navigation bar's bottom
  // down: the navigation lays the view there, not under the bar.
  setExtendsUnderTopBars(false);
  // The order counts: initView settles bottomSpace_, which the layout in initTable uses, and makes
  // the tool view that the lists' reports may reach.
  initView();
  initTable();
  initSearchBar();
}

void MZProductListViewController::initView() {
  auto self = std::static_pointer_cast<MZProductListViewController>(shared_from_this());
  std::weak_ptr<MZProductListViewController> weak = self;
  setTitle("商品管理");
  auto more = barTextButton("更多");
  more->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto held = weak.lock()) held->moreAction();
  });
  moreBtn_ = std::make_shared<platform::BarButtonItem>(more);
  navigationItem().setRightBarButtonItem(moreBtn_);
  navigationItem().setBackBarButtonItem(std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  // Without goods rights the add bar is hidden and gives its room to the lists: bottomSpace_ of 0
  // makes them reach the foot of the screen.
  if (MZPermissionList::hasPermissionWithFunc(1)) {
    addProductButton_->layer().setCornerRadius(4);
    addProductButton_->setBackgroundColor(hex("#FF5050"));
    addProductView_->layer().setBorderWidth(0.5);
    addProductView_->layer().setBorderColor(hex("#B0B0B0"));
    addProductView_->setBackgroundColor(hex("#F8F8F8"));
    bottomSpace_ = kBottomBar;
  } else {
    addProductView_->setHidden(true);
    bottomSpace_ = 0;
  }
  addProductButton_->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto held = weak.lock()) held->createProductButtonPress();
  });
  categoryView_->layer().setBorderWidth(0.5);
  categoryView_->layer().setBorderColor(hex("#D0D4D6"));
  toolView_ = MZProductToolView::make(
      platform::Rect(0, 0, categoryView_->frame().width(), categoryView_->frame().height()), {"出售中", "售罄的", "仓库中"},
      [weak](long index) {
        if (auto held = weak.lock()) held->changeList(index);
      },
      "最新",
      [weak](platform::Button&) {
        if (auto held = weak.lock()) held->mannullyLoadTags();
      });
  categoryView_->addSubview(toolView_);
  // The data manager is a shared instance that can outlive this screen, hence the weak pointer
  // inside and the subscription kept as a member.
  subscriptions_.add(MZProductDataManager::sharedInstance().observeItemChanged(
      [weak](const MZProductDataManager::ItemChange& change) {
        if (auto held = weak.lock()) held->followItemChange(change);
      }));
}

// Applies one goods change to the lists and the search results first, and only then decides
// whether the shown list must ask the server for rows.
void MZProductListViewController::followItemChange(const MZProductDataManager::ItemChange& change) {
  using Kind = MZProductDataManager::ItemChange::Kind;
  if (!change.item) {
    // A reply that made no row names nothing to place: the shown list reads it from the server.
    shownList()->reloadDataFromRemote();
    return;
  }
  bool emptiedShown = false;
  if (change.kind == Kind::Removed) {
    // The call stands to the left of && and the loop uses |=, so every list takes the change, even
    // when an earlier one has already set the flag. Swapping the operands would skip the lists
    // that are not shown.
    for (const auto& list : lists_) emptiedShown |= list->takeRemovedItem(*change.item) && list == shownList();
    // The event is subscribed to in initView, before initSearchBar makes this controller, so it
    // may still be null.
    if (searchController_) searchController_->dropRemovedItem(*change.item);
  } else {
    // A created item, or one whose listing or stock moved it out of another list's rows, arrives
    // first in the list it now belongs in; an edited item no list showed comes with its page.
    const auto home = MZProductDataManager::bannerOf(*change.item);
    // Asked before any list takes the item, since that may remove the very row looked for. If the
    // item belongs in list 2 while list 0 still has its row, this is true and the item counts as
    // arriving.
    const bool moved = std::any_of(lists_.begin(), lists_.end(), [&](const auto& list) {
      return list->productTypeIndex != home && list->getIndexPathForProduct(*change.item);
    });
    const bool arrives = change.kind == Kind::Created || moved;
    for (const auto& list : lists_) emptiedShown |= list->takeSavedItem(*change.item, arrives) && list == shownList();
    if (searchController_) searchController_->showSavedItem(*change.item);
  }
  // A removal made on a screen above this one: the shown list reads its first page again when it
  // is shown, to fill the gap. Here, only a list a change emptied asks for more.
  if (change.kind == Kind::Removed && !isVisible()) {
    reloadShownListOnAppear_ = true;
  } else if (emptiedShown) {
    // Reached by a change that emptied the shown list; a list that still has rows keeps them
    // without a request.
    shownList()->reloadDataFromRemote();
  }
}

double MZProductListViewController::listHeight() const {
  const auto screen = platform::Screen::main().bounds();
  // While a search hides the bar, only the status bar's strip lies above the field.
  const double above = searchShift_ > 0 ? searchShift_ : kNavigationBar + kStatusBar;
  // topSpace_ is 0 or minus the search bar's height. Subtracting the negative value makes the list
  // taller by just the strip the field gave up.
  return screen.height() - bottomSpace_ - kTopArea - topSpace_ - above;
}

void MZProductListViewController::initTable() {
  auto self = std::static_pointer_cast<MZProductListViewController>(shared_from_this());
  productScrollView_->setPagingEnabled(true);
  productScrollView_->setScrollDelegate(std::weak_ptr<platform::ScrollViewDelegate>(self));
  for (std::int64_t i = 0; i < 3; ++i) {
    // The index given here is the list's productTypeIndex, which followItemChange compares with an
    // item's home list, so the loop order and those numbers must agree.
    auto list = MZProductTableController::make(i, std::weak_ptr<ProductDetailProtocol>(self));
    auto page = std::make_shared<platform::View>();
    page->setBackgroundColor(platform::Color::clear());
    addChildViewController(list);
    page->addSubview(list->view());  // loads the list: it shows its cached first page
    productScrollView_->addSubview(page);
    // pages_ and lists_ grow together; reloadScrollItemsHeight uses one index for both.
    pages_.push_back(page);
    lists_.push_back(list);
  }
  // Sizes are set once the three pages exist, because the layout walks over them and sets the
  // scroll view's content to three widths.
  reloadScrollItemsHeight();
  // Only the first list asks the server at the start. The others do so when a tab or swipe brings
  // them up, through scrollToProductPage.
  lists_[0]->reloadDataFromRemote();
}

// Lays out everything that depends on the three spacing numbers. It does not watch them, so
// whoever changes one has to call this afterwards.
void MZProductListViewController::reloadScrollItemsHeight() {
  const double width = platform::Screen::main().bounds().width();
  const double height = listHeight();
  topView_->setFrame(platform::Rect(0, topSpace_ + searchShift_, width, kTopArea));
  // Starts where the top area ends: both frames carry the same topSpace_ and searchShift_, so they
  // move together.
  productScrollView_->setFrame(platform::Rect(0, kTopArea + topSpace_ + searchShift_, width, height));
  productScrollView_->setContentSize(platform::Size{3 * width, height});
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    // On a screen 375 wide the pages start at 0, 375 and 750 inside content 1125 wide.
    pages_[i]->setFrame(platform::Rect(static_cast<double>(i) * width, 0, width, height));
    lists_[i]->view()->setFrame(platform::Rect(0, 0, width, height));
    lists_[i]->tableView()->setFrame(platform::Rect(0, 0, width, height));
  }
  const double bottomY = view()->frame().height() - kBottomBar;
  addProductView_->setFrame(platform::Rect(0, bottomY, width, kBottomBar));
  addProductButton_->setFrame(platform::Rect(15, 7, width - 30, 35));
  // The batch bar takes the same frame as the add button's bar and covers it. It is made at the
  // first batch edit, so before that there is nothing to place.
  if (customTabbar_) customTabbar_->setFrame(platform::Rect(0, bottomY, width, kBottomBar));
}

void MZProductListViewController::initSearchBar() {
  auto self = std::static_pointer_cast<MZProductListViewController>(shared_from_this());
  searchBar_->setDelegate(std::weak_ptr<platform::SearchBarDelegate>(self));
  searchBar_->setPlaceholder("搜索商品");
  // The search results report to this screen just as the lists do, so a row menu there leads to
  // the same edit, view and share methods.
  searchController_ = MZSearchProductController::make(std::weak_ptr<ProductDetailProtocol>(self));
  addChildViewController(searchController_);
  // Loaded now but not added to the screen; searchBarShouldBeginEditing adds the view when a
  // search starts.
  searchController_->view();  // loads the results list
}

// ---- appearance

void MZProductListViewController::viewWillAppear(bool) {
  // Runs at each appearance but stops at once when the default group is known, so a first attempt
  // that failed is tried again the next time the screen shows.
  automaticLoadTags();
  // Reads the flag and clears it in one step, so removals made on a screen above lead to a single
  // reload.
  if (std::exchange(reloadShownListOnAppear_, false)) shownList()->reloadDataFromRemote();
}

// The menu is shown in the navigation's view when there is one, so it would stay behind if this
// screen left without dismissing it.
void MZProductListViewController::viewWillDisappear(bool) { dismissMoreMenu(); }

// ---- switching lists

void MZProductListViewController::changeList(long index) {
  // In batch mode the ticks and the bar belong to the shown list, so the tabs must not move away
  // from it.
  if (isEditing_ || index < 0 || index > 2) return;
  OmbrMenuAddition::dismissMenu();
  cancelChoiseDirectly();
  // Set before scrollToProductPage, which reads it to mark the tab.
  productTypeIndex = index;
  scrollToProductPage();
  const double width = platform::Screen::main().bounds().width();
  // Page 2 on a screen 375 wide scrolls to offset 750.
  productScrollView_->setContentOffset(platform::Point{static_cast<double>(index) * width, 0}, true);
}

void MZProductListViewController::scrollToProductPage() {
  if (isEditing_) return;
  toolView_->setCurrentIndex(static_cast<long>(productTypeIndex));
  // Each arrival at a list goes through here, by tab or by swipe.
  shownList()->reloadInitDataFromRemote();
}

void MZProductListViewController::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) {
  const double width = scrollView.frame().width();
  // Guards the division below before the scroll view has been laid out.
  if (width <= 0) return;
  // An offset of 750 over a width of 375 gives 2. The cast drops the fraction, and the clamp keeps
  // an offset beyond the last page from naming a list that does not exist.
  productTypeIndex = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::fabs(scrollView.contentOffset().x) / width), 0, 2);
  scrollToProductPage();
}

void MZProductListViewController::scrollViewWillBeginDragging(platform::ScrollView&) { OmbrMenuAddition::dismissMenu(); }

// ---- groups

void MZProductListViewController::setSelectedTag(std::optional<MZTagModel> tag) {
  // The name is read before the tag is moved on the next line; swapped, the button would get a
  // moved-from text. No tag at all shows 最新.
  toolView_->udpateSpecalButtonTitle(tag ? tag->name : "最新");
  selectedTag_ = std::move(tag);
}

// Takes the first system group that counts as the latest one, as the default and as the selection.
// If there is none, nothing changes and defaultTag_ stays unset.
void MZProductListViewController::refreshDefaultTagAndSelectTag(const std::vector<MZTagModel>& tags) {
  for (const auto& tag : tags) {
    if (tag.isSystem() && MZTagPullDownPages::isLatestName(tag.name)) {
      defaultTag_ = tag;
      for (const auto& list : lists_) list->setDefaultTag(tag);
      setSelectedTag(tag);
      return;
    }
  }
}

void MZProductListViewController::automaticLoadTags() {
  if (defaultTag_) return;
  std::weak_ptr<MZProductListViewController> weak = std::static_pointer_cast<MZProductListViewController>(shared_from_this());
  CoreDataManagerTag::readProductTagFromCacheWithBlock({[weak](platform::Result<std::vector<MZTagModel>> cached) {
                                                          auto self = weak.lock();
                                                          // Checked again because the cache answers later:
                                                          // mannullyLoadTags may have set the default
                                                          // meanwhile, and going on would reset the user's
                                                          // choice.
                                                          if (!self || self->defaultTag_) return;
                                                          // A failed read and an empty cache are treated
                                                          // alike: both go to the server.
                                                          if (cached && !cached.value().empty()) {
                                                            self->refreshDefaultTagAndSelectTag(cached.value());
                                                            return;
                                                          }
                                                          self->featchTagsFromRemote([weak](std::vector<MZTagModel> tags) {
                                                            if (auto again = weak.lock()) again->refreshDefaultTagAndSelectTag(tags);
                                                          });
                                                        },
                                                        "groups for the goods filter"});
}

void MZProductListViewController::mannullyLoadTags() {
  // A row's menu belongs to its row: the chosen group's goods reuse the rows' cells.
  OmbrMenuAddition::dismissMenu();
  std::weak_ptr<MZProductListViewController> weak = std::static_pointer_cast<MZProductListViewController>(shared_from_this());
  CoreDataManagerTag::readProductTagFromCacheWithBlock(
      {[weak](platform::Result<std::vector<MZTagModel>> cached) {
         auto self = weak.lock();
         if (!self) return;
         auto host = std::static_pointer_cast<platform::ViewController>(self);
         if (cached && !cached.value().empty()) {
           // The flag is true for groups out of the cache and false, further down, for groups just
           // fetched.
           self->toolView_->showTagView(cached.value(), true, self->selectedTag_, host,
                                        std::weak_ptr<ChooseTagProtocol>(self), self->topSpace_);
           return;
         }
         self->featchTagsFromRemote([weak](std::vector<MZTagModel> tags) {
           auto again = weak.lock();
           if (!again) return;
           // Only when no default is known yet, because this call also selects the default and
           // would undo a group chosen earlier.
           if (!again->defaultTag_) again->refreshDefaultTagAndSelectTag(tags);
           again->toolView_->showTagView(tags, false, again->selectedTag_,
                                         std::static_pointer_cast<platform::ViewController>(again),
                                         std::weak_ptr<ChooseTagProtocol>(again), again->topSpace_);
         });
       },
       "groups for the pull-down"});
}

// Calls completion only with groups in hand. A failed request shows a toast and an empty page ends
// quietly, and in both cases the caller hears nothing.
void MZProductListViewController::featchTagsFromRemote(std::function<void(std::vector<MZTagModel>)> completion) {
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  auto finish = [completion](std::vector<MZTagModel> tags) {
    // The caller sees the groups before the cache is rewritten.
    completion(tags);
    // Posted to the main loop, so the cache is written in a later turn, after the caller has had
    // the groups.
    platform::RunLoop::main().post([tags] { CoreDataManagerTag::updateTagsArray(tags); });
  };
  // Asks for the newest groups first. If both fixed groups, latest and hidden, are on that page,
  // one request is enough.
  MZTagService::getTagsPageDataWithPageNum(
      1, true, {[finish](platform::Result<MZTagsResponse> page) {
         platform::Application::shared().setNetworkActivityIndicatorVisible(false);
         if (!page) return MZErrorToast::show(page.error(), kFetchFailed);
         if (page.value().tags.empty()) return;
         auto split = MZTagPullDownPages::split(page.value().tags);
         if (split.latest && split.hidden) return finish(MZTagPullDownPages::arranged(split));
         // At least one fixed group was not among the newest, so the oldest groups are asked for
         // too. The custom groups of the first reply are carried along to be arranged with what
         // this one brings.
         MZTagService::getTagsPageDataWithPageNum(
             1, false,
             {[finish, custom = split.custom](platform::Result<MZTagsResponse> oldest) {
                if (!oldest) return MZErrorToast::show(oldest.error(), kFetchFailed);
                if (oldest.value().tags.empty()) return;
                finish(MZTagPullDownPages::arranged(MZTagPullDownPages::fromOldestFirst(oldest.value().tags, custom)));
              },
              "oldest goods groups"});
       },
       "newest goods groups"});
}

void MZProductListViewController::didChooseTag(const MZTagModel& tag) {
  // Choosing the group already selected is not counted as a switch, though the shown list is still
  // reloaded below.
  if (!selectedTag_ || selectedTag_->id != tag.id) MZTalkingDataManager::sendEvent("switch_goods_group");
  toolView_->cancelChoise();
  setSelectedTag(tag);
  // All the lists take the filter, but only the shown one asks the server now; the others ask when
  // they are switched to.
  for (const auto& list : lists_) list->setSelectedTag(tag);
  shownList()->reloadDataFromRemote();
}

void MZProductListViewController::didEditTag(const MZTagModel& tag) {
  toolView_->cancelChoise();
  // Only the button's title has to follow. The id is the same, so the lists' filter still fits and
  // nothing is reloaded.
  if (selectedTag_ && selectedTag_->id == tag.id) setSelectedTag(tag);
}

void MZProductListViewController::didDeleteTag(const MZTagModel& tag) {
  toolView_->cancelChoise();
  // Deleting a group that is not selected does not touch the lists: none of them filters by it.
  if (!selectedTag_ || selectedTag_->id != tag.id) return;
  // The default may still be unknown; the button then falls back to 最新 and the lists are given no
  // group.
  setSelectedTag(defaultTag_);
  // Every list leaves the deleted group, so none keeps filtering by it behind the button's back.
  for (const auto& list : lists_) list->setSelectedTag(defaultTag_);
  shownList()->reloadDataFromRemote();
}

void MZProductListViewController::cancelChoise() { toolView_->cancelChoise(); }
void MZProductListViewController::cancelChoiseDirectly() { toolView_->cancelChoiseDirectly(); }

// ---- the top area

void MZProductListViewController::scrollTableView(bool showTop) {
  // There are two states, 0 and minus the field's height. A call that asks for the present state
  // returns before the layout, so repeated calls cost nothing.
  if (showTop && topSpace_ < 0) {
    topSpace_ = 0;
  } else if (!showTop && topSpace_ >= 0) {
    topSpace_ = -kSearchBarHeight;
  } else {
    return;
  }
  // The field scrolled away lies under the navigation bar: hidden there, it is neither read nor
  // in a finger's way.
  searchBar_->setHidden(topSpace_ < 0);
  reloadScrollItemsHeight();
}

// ---- "更多"

void MZProductListViewController::dismissMoreMenu() {
  // With no menu open the cast yields null and only the reset remains, so this may be called at
  // any time.
  if (auto menu = std::dynamic_pointer_cast<platform::PopoverMenu>(menuPopover_)) menu->dismiss();
  menuPopover_.reset();
}

void MZProductListViewController::moreAction() {
  cancelChoiseDirectly();
  OmbrMenuAddition::dismissMenu();
  dismissMoreMenu();
  const auto& screen = platform::Screen::main();
  // Compares real pixels: 414 by 736 points at scale 3 make 1242 by 2208. The test is exact, so
  // another size gets the smaller menu.
  const bool large = screen.bounds().width() * screen.scale() == 1242 && screen.bounds().height() * screen.scale() == 2208;
  const double width = large ? 162 : 135;
  const double height = large ? 102 : 85;
  std::vector<platform::PopoverMenuItem> items;
  // The items carry no action of their own; the loop below connects the taps by position.
  for (const auto& title : menuItems_) items.push_back({title, nullptr});
  // The menu keeps 10 from the right edge: on a screen 375 wide it starts at 375 - 135 - 10 = 230.
  auto menu = std::make_shared<platform::PopoverMenu>(
      platform::Rect(screen.bounds().width() - width - 10, 57, width, height), std::move(items));
  std::weak_ptr<MZProductListViewController> weak = std::static_pointer_cast<MZProductListViewController>(shared_from_this());
  for (std::size_t i = 0; i < menu->itemButtons().size(); ++i) {
    // The position is captured by value and is what moreMenuChoose goes by, so the order of
    // menuItems_ must match the cases there.
    menu->itemButtons()[i]->addAction(platform::kTouchUpInside, [weak, i](platform::Control&) {
      if (auto held = weak.lock()) held->moreMenuChoose(static_cast<long>(i));
    });
  }
  menuPopover_ = menu;
  // Shown in the navigation's view so that it can lie over the bar; without a navigation this
  // screen's own view has to do.
  menu->showInView(navigationController() ? navigationController()->view() : view());
}

// Entry 0 opens group management for everyone; entry 1 needs goods rights and otherwise explains
// why nothing opens. Another position is ignored.
void MZProductListViewController::moreMenuChoose(long index) {
  dismissMoreMenu();
  if (index == 0) return groupManagement();
  if (index != 1) return;
  if (MZPermissionList::hasPermissionWithFunc(1)) return batchManagement();
  noRightsAlert();
}

void MZProductListViewController::groupManagement() {
  auto made = platform::ScreenRegistry::shared().instantiate("GroupManagement", "GroupManagement");
  // If the screen cannot be made or there is no navigation, the tap has no effect.
  if (auto navigation = navigationController(); made && navigation) navigation->pushViewController(made.value(), true);
}

void MZProductListViewController::createProductButtonPress() {
  MZGoodsEditForm::present(*this, MZGoodsEditForm::kNewGoods, "");
}

// ---- batch editing

void MZProductListViewController::batchManagement() {
  cancelChoiseDirectly();
  // Set first: from here on changeList, scrollToProductPage and the search field refuse to act.
  isEditing_ = true;
  toolView_->isEditing = true;
  productScrollView_->setScrollEnabled(false);
  // The table must be in edit mode before updateButtonsToMatchTableState, which asks the table and
  // not isEditing_.
  shownList()->editTable();
  updateButtonsToMatchTableState();
  showModifyBar(true);
  dismissMoreMenu();
}

void MZProductListViewController::updateButtonsToMatchTableState() {
  std::weak_ptr<MZProductListViewController> weak = std::static_pointer_cast<MZProductListViewController>(shared_from_this());
  const bool editing = shownList()->isEditingList();
  if (editing) {
    // Made at the first batch edit and kept, so its action is attached just once.
    if (!cancelBtn_) {
      auto cancel = barTextButton("取消");
      cancel->setTitleEdgeInsets({0, 2, 0, 0});
      cancel->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
        if (auto held = weak.lock()) held->cancelAction();
      });
      cancelBtn_ = std::make_shared<platform::BarButtonItem>(cancel);
    }
    navigationItem().setLeftBarButtonItem(cancelBtn_);
    navigationItem().setRightBarButtonItem(nullptr);
  } else {
    navigationItem().setLeftBarButtonItem(nullptr);
    navigationItem().setRightBarButtonItem(moreBtn_);
  }
  // Choosing a group would load other rows under the ticks, so the group button rests while a
  // batch is open.
  toolView_->speicialButton()->setEnabled(!editing);
}

void MZProductListViewController::showModifyBar(bool show) {
  if (show) {
    if (!customTabbar_) {
      customTabbar_ = MZProductTabbar::make(productTypeIndex < 2, std::static_pointer_cast<MZProductListViewController>(shared_from_this()));
    }
    // The bar is kept from one batch to the next, so it has to be told each time whether the shown
    // list is 0 or 1, whose goods are taken off sale, or 2, whose goods are put on sale.
    customTabbar_->updateOnsaleButton(productTypeIndex < 2);
    view()->addSubview(customTabbar_);
    bottomSpace_ = kBottomBar;
    reloadScrollItemsHeight();
    return;
  }
  isEditing_ = false;
  toolView_->isEditing = false;
  if (customTabbar_) {
    customTabbar_->removeFromSuperview();
    // Clears the select-all mark while the bar is put away; the kept bar would otherwise open with
    // it still set.
    customTabbar_->updateFirstButtonSelected(false);
  }
  // The room at the foot goes back to the add button, which only users with goods rights have.
  bottomSpace_ = MZPermissionList::hasPermissionWithFunc(1) ? kBottomBar : 0;
  reloadScrollItemsHeight();
}

void MZProductListViewController::cancelAction() {
  isEditing_ = false;
  toolView_->isEditing = false;
  productScrollView_->setScrollEnabled(true);
  // Ends the table's edit mode before the buttons are updated, as they follow the table's state.
  shownList()->cancelEditTable();
  updateButtonsToMatchTableState();
  showModifyBar(false);
}

// The button's selected state at this moment decides: selected ticks every loaded row, unselected
// clears them. It has to be switched before this is called.
void MZProductListViewController::selectAll(platform::Button& sender) { shownList()->selectAllProduct(sender.isSelected()); }

void MZProductListViewController::isCheckAllProducts(bool all) {
  // Late reports, after the batch has ended or before a bar exists, are dropped.
  if (shownList()->isEditingList() && customTabbar_) customTabbar_->updateFirstButtonSelected(all);
}

void MZProductListViewController::changeGroup(platform::Button&) {
  const auto chosen = shownList()->getSelectedNumIIds();
  if (chosen.sum == 0 || chosen.num_iids.empty()) return chooseGoodsAlert();
  auto made = platform::ScreenRegistry::shared().instantiate(MZTagSettingController::kStoryboard,
                                                             MZTagSettingController::kBatchIdentifier);
  auto settings = made ? std::dynamic_pointer_cast<MZTagSettingController>(made.value()) : nullptr;
  auto navigation = navigationController();
  // Without the settings screen or a navigation nothing is set up and batch mode stays as it is.
  if (!settings || !navigation) return;
  settings->theProducts = shownList()->getSelectedProducts();
  settings->productTagType = 0;
  // The lists follow the change through the item event; this screen only leaves batch mode.
  std::weak_ptr<MZProductListViewController> weak = std::static_pointer_cast<MZProductListViewController>(shared_from_this());
  settings->finishBlock = [weak](const std::vector<MZTagModel>&) {
    // The batch may have been cancelled before the groups are saved; leaving it a second time
    // would reload and lay out for nothing.
    if (auto self = weak.lock(); self && self->isEditing_) self->cancelAction();
  };
  navigation->pushViewController(settings, true);
}

// Despite the name, this also takes goods off sale: batchOperation picks the direction from the
// shown list.
void MZProductListViewController::addToShelves(platform::Button&) { batchOperation(false); }
void MZProductListViewController::removeProduct(platform::Button&) { batchOperation(true); }

// Asks about the ticked goods, sends them as one request and then tells of each item singly. With
// two ticked in list 2 it asks 确定要上架这2个商品吗?; in lists 0 and 1 the same button asks about 下架.
void MZProductListViewController::batchOperation(bool remove) {
  auto list = shownList();
  const auto chosen = list->getSelectedNumIIds();
  if (chosen.sum == 0 || chosen.num_iids.empty()) return chooseGoodsAlert();
  if (list->checkSelectedProductIfSupplier()) return;
  // List 2 is the warehouse: its goods can only go on sale, those of the other two only off it.
  const bool listing = productTypeIndex == 2;
  const std::string count = std::to_string(chosen.sum);
  const std::string question = remove    ? "确定要删除这" + count + "个商品吗?"
                               : listing ? "确定要上架这" + count + "个商品吗?"
                                         : "确定要下架这" + count + "个商品吗?";
  const std::string done = remove ? "商品已删除" : listing ? "商品已上架" : "商品已下架";
  std::weak_ptr<MZProductListViewController> weak = std::static_pointer_cast<MZProductListViewController>(shared_from_this());
  // Remembers the list itself, because the shown list may be another one by the time the server
  // answers.
  std::weak_ptr<MZProductTableController> weakList = list;
  PLAlertView::showAlertViewWithTitle("", question, "取消", {"确定"}, [weak, weakList, remove, listing, done](const PLPlatformAlert&, long index) {
    auto list = weakList.lock();
    if (index != 0 || !list) return;
    // The goods this request is about, fixed now: ticks changed while it runs decide nothing.
    const auto ids = list->getSelectedNumIIds().num_iids;
    const auto rows = list->getSelectedProducts();
    // The ticks may have gone while the question was on screen, so emptiness is tested again
    // before a request leaves.
    if (ids.empty()) return chooseGoodsAlert();
    platform::Application::shared().setNetworkActivityIndicatorVisible(true);
    MZProductService::Completion<bool> completion(
        [weak, weakList, rows, done, remove, listing](platform::Result<bool> answer) {
          platform::Application::shared().setNetworkActivityIndicatorVisible(false);
          if (!answer || !answer.value()) {
            // The toasts depend on the screen still being there; the events further down do not.
            if (weak.lock()) MZErrorToast::show(answer, kBatchFailed);
            return;
          }
          if (weak.lock()) MZServiceEnvironment::showToast(done);
          // The change is the server's now: every list and cached page follows it, one goods item
          // changed event per item, even if this screen has gone.
          auto& goods = MZProductDataManager::sharedInstance();
          for (auto row : rows) {
            // The tick belonged to this batch and must not travel with the item into other lists.
            row.checked.reset();
            if (remove) {
              goods.notifyItemChanged({MZProductDataManager::ItemChange::Kind::Removed, row});
            } else {
              // The rows were captured before the request, so the new state is written in before
              // the event; followers use it to find the item's list.
              row.is_listing = listing;
              goods.notifyItemChanged({MZProductDataManager::ItemChange::Kind::Edited, row});
            }
          }
          auto self = weak.lock();
          auto list = weakList.lock();
          if (!self || !list) return;
          // If the same batch is still open, the whole screen leaves edit mode. Otherwise only the
          // list that was worked on does, and a batch begun since on another list is left running.
          if (self->isEditing_ && list == self->shownList()) {
            self->cancelAction();
          } else {
            list->cancelEditTable();
          }
        },
        "batch goods operation");
    if (remove) {
      MZProductService::deleteProducts(ids, std::move(completion));
    } else {
      MZProductService::putProducts(ids, listing, std::move(completion));
    }
  });
}

// ---- search

bool MZProductListViewController::searchBarShouldBeginEditing(platform::SearchBar&) {
  // Refusing here keeps the field from taking focus, so a search cannot cover the rows being
  // ticked.
  if (isEditing_) return false;
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, true);
  // The bar hides while the search is on: its "取消" is the way back to the lists.
  searchBar_->setShowsCancelButton(true, true);
  cancelChoiseDirectly();
  // The hidden bar leaves the status bar over the screen's top: the field moves below it.
  searchShift_ = kStatusBar;
  reloadScrollItemsHeight();
  auto results = searchController_->view();
  const double width = platform::Screen::main().bounds().width();
  // The results start right under the field: with topSpace_ at 0 that is 20 plus the field's
  // height, and they fill the rest of the view.
  const double top = topSpace_ + searchShift_ + kSearchBarHeight;
  results->setFrame(platform::Rect(0, top, width, view()->frame().height() - top));
  // Its rows end at the screen's foot, where the last one's 更多操作 is still under a finger.
  if (const auto& table = searchController_->tableView()) table->setFrame(results->bounds());
  // Stays hidden until a keyword is submitted, so the lists can still be seen while the user
  // types.
  results->setHidden(true);
  view()->addSubview(results);
  return true;
}

// Typing asks nothing; a field emptied takes the last results away, so the lists show again until
// the next search.
void MZProductListViewController::searchBarTextDidChange(platform::SearchBar&, const std::string& text) {
  if (text.empty() && searchController_->isViewLoaded()) searchController_->view()->setHidden(true);
}

// Trims spaces and tabs at both ends: for "  tea " first is 2 and last is 4, so three characters
// from 2 are kept. A text of blanks alone finds no first character, becomes empty and starts no
// search.
void MZProductListViewController::searchBarSearchButtonClicked(platform::SearchBar& bar) {
  const std::string text = bar.text();
  const auto first = text.find_first_not_of(" \t");
  const auto last = text.find_last_not_of(" \t");
  keyWord_ = first == std::string::npos ? "" : text.substr(first, last - first + 1);
  if (keyWord_.empty()) return;
  // Shown before loading, because beginning a search or emptying the field had hidden it.
  searchController_->view()->setHidden(false);
  searchController_->loadSearchProductsWithKeyword(keyWord_);
}

void MZProductListViewController::searchBarCancelButtonClicked(platform::SearchBar& bar) {
  bar.setText("");
  keyWord_.clear();
  endSearch();
}

// Undoes what searchBarShouldBeginEditing set up. editProductDetail and shareProduct call it too,
// whether or not a search is on, so each step here must also work when there is nothing to undo.
void MZProductListViewController::endSearch() {
  searchBar_->textField()->resignFirstResponder();
  searchBar_->setShowsCancelButton(false, true);
  if (searchController_->isViewLoaded()) searchController_->view()->removeFromSuperview();
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, true);
  // Back to 0 before the layout, so that the lists are measured with the navigation bar above them
  // again.
  searchShift_ = 0;
  reloadScrollItemsHeight();
  shownList()->reloadInitDataFromRemote();
}

// ---- one item

void MZProductListViewController::editProductDetail(const MZProductModel& product) {
  // Ending the search first brings the navigation bar back before the form opens.
  endSearch();
  MZGoodsEditForm::present(*this, MZGoodsEditForm::kEditGoods, std::to_string(product.num_iid));
}

void MZProductListViewController::viewProductDetail(const MZProductModel& product) {
  auto navigation = navigationController();
  // Without animation, so the bar is already in place when the page is pushed.
  if (navigation) navigation->setNavigationBarHidden(false, false);
  // endSearch reloads the shown list, so it runs only when the results are really on screen;
  // viewing goods from a plain list leaves its rows alone.
  if (searchController_->isViewLoaded() && searchController_->view()->superview()) endSearch();
  auto page = MZProductWebController::webViewWithUrl(MZGoodsPreviewAddress(product.detail_url));
  if (!page || !navigation) return;
  page->setProductModel(product);
  navigation->pushViewController(page, true);
}

void MZProductListViewController::shareProduct(const MZProductModel& product, const std::string& title,
                                               const std::string& shortUrl) {
  endSearch();
  MZGoodsShareHandBack::open(*this, product, title, shortUrl);
}

std::optional<MZProductModel> MZProductListViewController::sharedItem() const {
  // The item whose row menu was last opened in the shown list; empty before the lists exist or
  // before a menu was opened.
  return lists_.empty() ? std::nullopt : shownList()->actionProduct;
}

// imgUrls separates the two ways in: shareToWechatTimelineWithNews passes none, showOtherShareView
// passes the goods' pictures. The channel, the texts and the link are the same for both.
void MZProductListViewController::shareSingleProduct(const MZProductModel& product,
                                                     const std::optional<std::vector<std::string>>& imgUrls) {
  const std::string shop = MZKeyChainController::sharedInstance()->shopName().value_or("");
  MZShareController::shareInstance().showSingleShareWithShareType(
      MZGoodsShareHandBack::kMoments, product.title, shop, product.title, shop, MZGoodsShareHandBack::shareUrl(product),
      product.pic_url, product.pic_thumb_url, imgUrls, nullptr,
      shared_from_this());
}

void MZProductListViewController::shareToWechatTimelineWithNews() {
  auto product = sharedItem();
  // With no menu opened in the shown list there is no item to share, and the call ends without a
  // message.
  if (!product) return;
  shareSingleProduct(*product, std::nullopt);
}

void MZProductListViewController::showOtherShareView() {
  auto product = sharedItem();
  if (!product) return;
  shareSingleProduct(*product, MZGoodsShareHandBack::pictureUrls(*product));
}

void MZProductListViewController::setLoadingHidden(bool hidden) {
  if (hidden) {
    MZViewControllerLoader::dismiss();
  } else {
    // The loading sign covers this screen's own view, while hiding it goes through the loader
    // without naming a view.
    MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  }
}

void MZProductListViewController::getHelp() {
  auto navigation = navigationController();
  if (auto page = MZWebViewController::webViewWithUrl(MZURLHelper::shareHelpURL()); page && navigation)
    navigation->pushViewController(page, true);
}
