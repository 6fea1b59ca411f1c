/*
 * Shows trades by category and state, and lets them be searched, with two separate paged lists.
 * Categories arrive from storage or the server; showing one fills the state bar, and
 * currentCategory together with the bar's current state decides what list_ fetches. A change of
 * either therefore sets them first and then calls loadTradesWithFirstPage(), whose pages come back
 * through showTrades(). The search runs on its own: searchList_ fetches by keyword and showFound()
 * fills another table laid over the first. viewDidLoad() builds the views, then the loaders, and
 * asks for the categories last.
 */
#include "orders/screens/MZOrderViewController.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "goods/MZGoodsLook.h"
#include "orders/MZOrderService.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SearchDisplayController.h"
#include "service/MZErrorToast.h"
#include "ui/MZNotificationManager.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"
#include "ui/UIViewController+Search.h"

namespace {

using Direction = platform::SwipeGestureRecognizer::Direction;

// Empty text counts as blank too, since all_of is true for an empty range. The unsigned char
// matters: isspace is undefined for negative values, which the bytes of Chinese text can be where
// char is signed.
bool blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// Gives null for a picture that is not found; setTitleWithArrow() then counts its width as 0.
std::shared_ptr<platform::Image> picture(const std::string& name) {
  auto found = platform::ImageCodec::named(name);
  return found ? *found : nullptr;
}

// Adapts a page completion to the service's reply type. An error passes through unchanged; on
// success the trades become shared pointers, the form both lists keep, and has_next goes along
// with them.
PLResultCompletion<MZTradePage> toPage(
    platform::Completion<MZOrderViewController::Loader::PageReply> done, const char* what) {
  return {[done = std::move(done)](platform::Result<MZTradePage> page) mutable {
            if (!page) return done(MZOrderViewController::Loader::PageReply(page.error()));
            done(MZOrderViewController::Loader::Page{MZOrderBaseViewController::shared(std::move(page->trades)),
                                                     page->has_next});
          },
          what};
}

std::string titleOf(const platform::Button& button) { return button.titleForState(platform::kStateNormal).value_or(""); }

// The title button shows its arrow after the text: each is moved by the other's width.
void setTitleWithArrow(platform::Button& button, const std::string& title, const std::string& arrow) {
  button.setTitle(title);
  auto image = picture(arrow);
  button.setImage(image);
  const double imageWidth = image ? image->size().width : 0;
  // With a button 200 wide, an arrow of 12 and a title of 90, the room is 188 and the title keeps
  // its 90: the arrow moves right by 90 and the title left by 12. A title of 250 counts as 188, so
  // the arrow stays inside the button.
  const double room = std::max(0.0, button.frame().width() - imageWidth);
  const double titleWidth = std::min(room, platform::FontMetrics::width(title, button.titleLabel()->font()));
  button.setImageEdgeInsets({0, titleWidth, 0, -titleWidth});
  button.setTitleEdgeInsets({0, -imageWidth, 0, imageWidth});
}

}  // namespace

// Falls back to a directly constructed screen when the registry gives none or one of another type.
// The defaults are only stored here; takeServerCategories() and didSelectCategory() use them once
// the categories are known.
std::shared_ptr<MZOrderViewController> MZOrderViewController::initWithDefautCategory(
    const std::string& category, const std::optional<std::string>& state) {
  std::shared_ptr<MZOrderViewController> screen;
  if (auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kIdentifier)) {
    screen = std::dynamic_pointer_cast<MZOrderViewController>(*made);
  }
  if (!screen) screen = std::make_shared<MZOrderViewController>();
  screen->defaultCategory = category;
  screen->defaultState = state;
  return screen;
}

// Works only while a shared_ptr owns the screen, so it must not be called from a constructor. The
// callbacks below keep a weak pointer made from it, so that they don't hold the screen alive.
std::shared_ptr<MZOrderViewController> MZOrderViewController::self() {
  return std::static_pointer_cast<MZOrderViewController>(shared_from_this());
}

void MZOrderViewController::viewDidLoad() {
  // The search and state bars start below the navigation bar.
  setExtendsUnderTopBars(false);
  const auto bounds = view()->bounds();
  const double top = kSearchBarHeight + MZOrderStateBar::kHeight;
  tableView = std::make_shared<platform::TableView>(
      platform::Rect(0, top, bounds.width(), bounds.height() - top), platform::TableViewStyle::Grouped);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  // Trades scrolled past the list's top go there, not under the state bar and on under the
  // navigation bar, where no finger meets them.
  tableView->setClipsToBounds(true);
  view()->addSubview(tableView);
  MZOrderBaseViewController::viewDidLoad();
  setTitle(kTitle);

  statusHostView = std::make_shared<platform::View>(platform::Rect(0, kSearchBarHeight, bounds.width(), MZOrderStateBar::kHeight));
  statusHostView->setHidden(true);
  orderStateBar = MZOrderStateBar::make();
  // The bar holds its delegate weakly, so the screen owning the bar makes no cycle.
  orderStateBar->delegate = std::static_pointer_cast<MZOrderStateBarDelegate>(self());
  statusHostView->addSubview(orderStateBar);
  view()->addSubview(statusHostView);

  initTitleButton();
  initSwipes();
  initSearch();
  // Runs after initSearch() because it binds searchList_ to searchTableview. The category request
  // comes after it in turn, since its answer uses the title button, the state bar and list_.
  makeLoaders();
  loadCategoryAndStatus();

  std::weak_ptr<MZOrderViewController> weak = self();
  tableViewModel->scrollDidScrollBlock = [weak](platform::ScrollView& list) {
    if (auto s = weak.lock()) s->scrolled(list);
  };
}

void MZOrderViewController::makeLoaders() {
  std::weak_ptr<MZOrderViewController> weak = self();
  Loader::Source source;
  source.pageSize = MZOrderService::kPageSize;
  source.key = [](const std::shared_ptr<MZOrderModel>& trade) { return trade->tid; };
  // Category and state are read when a page is fetched, not when the loader is made, so one loader
  // serves all the states. Whoever changes them has to restart the list afterwards.
  source.pagedFetch = [weak](const MZListRequest& request, Loader::CachedSink cached,
                             platform::Completion<Loader::PageReply> done) {
    auto s = weak.lock();
    std::optional<std::string> category, state;
    // Stored trades are wanted only for a first page of the usual size. Page 2, or a first page of
    // another size, goes to the overload without the stored reply.
    bool storedFirst = request.page == 1 && request.pageSize == MZOrderService::kPageSize;
    if (s) {
      if (s->currentCategory) category = s->currentCategory->code;
      if (auto shown = s->orderStateBar->getCurrentState()) state = shown->code;
      // While viewWillAppear() renews rows that are already on screen, a stored copy would put
      // older data over them.
      storedFirst = storedFirst && !s->refreshingShown_;
    }
    const auto page = static_cast<std::int32_t>(request.page);
    if (!storedFirst) {
      MZOrderService::getTradeListWithCategory(category, state, page, static_cast<std::int32_t>(request.pageSize),
                                               toPage(std::move(done), "trade page"));
      return;
    }
    // The stored page ends the waiting as an answer does.
    MZOrderService::getTradeListWithCategory(
        category, state, page,
        [weak, cached](std::vector<MZOrderModel> stored) {
          cached(shared(std::move(stored)));
          if (auto s = weak.lock()) s->refreshControl->endRefreshing();
        },
        toPage(std::move(done), "trade first page"));
  };
  // Ends the pull's spinner on success and on failure alike, as neither argument is looked at.
  source.answered = [weak](const MZListRequest&, std::span<const std::shared_ptr<MZOrderModel>>,
                           const std::optional<platform::Error>&) {
    if (auto s = weak.lock()) s->refreshControl->endRefreshing();
  };
  // A stored page may be short of what the server has; a later page that brings nothing ends the
  // list quietly.
  list_ = List::bind(self(), tableView, std::move(source), &MZOrderViewController::showTrades,
                     MZListLook()
                         .empty("订单哦～", "没有任何")
                         .inTable()
                         .error("服务器请求错误")
                         .noMore("")
                         .moreAfterCopy());

  Loader::Source found;
  found.pageSize = MZOrderService::kPageSize;
  found.key = [](const std::shared_ptr<MZOrderModel>& trade) { return trade->tid; };
  // The search passes on the keyword and page but leaves the cached sink unused: found trades come
  // from the service's answer alone.
  found.pagedFetch = [](const MZListRequest& request, Loader::CachedSink, platform::Completion<Loader::PageReply> done) {
    MZOrderService::getTradeListForSearchWithKeyWord(request.keyword, static_cast<std::int32_t>(request.page),
                                                     toPage(std::move(done), "found trades"));
  };
  // Finding nothing says so instead of a placeholder.
  found.answered = [](const MZListRequest& request, std::span<const std::shared_ptr<MZOrderModel>> page,
                      const std::optional<platform::Error>& failure) {
    // Only an empty first page is announced. A failure has its own message, and an empty later
    // page just means the found trades have ended.
    if (!failure && request.page <= 1 && page.empty()) MZNotificationManager::showNotificationwith(kNothingMore);
  };
  searchList_ = List::bind(self(), searchTableview, std::move(found), &MZOrderViewController::showFound,
                           MZListLook().error("服务器请求错误").noMore("").waitOnMore().ownPlaceholder());
}

void MZOrderViewController::initTitleButton() {
  customTitleButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(0, 0, 200, 36));
  customTitleButton->setTitleColor(platform::Color::rgb255(80, 80, 80));
  customTitleButton->titleLabel()->setFont(platform::Font::boldSystem(18));
  customTitleButton->titleLabel()->setNumberOfLines(1);
  customTitleButton->titleLabel()->setLineBreakMode(platform::LineBreakMode::TruncateTail);
  // Comes after the font is set, because the arrow's place is worked out from the title's width in
  // that font.
  setTitleWithArrow(*customTitleButton, kAllCategories, "more");
  std::weak_ptr<MZOrderViewController> weak = self();
  customTitleButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto s = weak.lock()) s->showCategoryTableView();
  });
  navigationItem().setTitleView(customTitleButton);
}

void MZOrderViewController::initSwipes() {
  std::weak_ptr<MZOrderViewController> weak = self();
  // A recognizer carries one direction here, so left and right get one each and pass their
  // direction on to handleSwipe().
  for (auto direction : {Direction::Left, Direction::Right}) {
    auto swipe = std::make_shared<platform::SwipeGestureRecognizer>(direction);
    swipe->addAction([weak, direction](platform::GestureRecognizer&) {
      if (auto s = weak.lock()) s->handleSwipe(direction);
    });
    tableView->addGestureRecognizer(swipe);
  }
}

void MZOrderViewController::initSearch() {
  const auto width = platform::Screen::main().bounds().width();
  const auto height = platform::Screen::main().bounds().height();
  searchBar = std::make_shared<platform::SearchBar>(platform::Rect(0, 0, width, kSearchBarHeight));
  searchBar->setPlaceholder("搜索");
  ViewControllerSearch::initSearchBarStyle(*searchBar);
  view()->addSubview(searchBar);
  auto me = self();
  searchBar->setDelegate(std::static_pointer_cast<platform::SearchBarDelegate>(me));
  auto search = platform::SearchDisplayController::make(searchBar, me);
  search->setDelegate(std::static_pointer_cast<platform::SearchDisplayDelegate>(me));

  // Created here but not added to the view; showSearchTable() does that when a search begins.
  searchTableview = std::make_shared<platform::TableView>(platform::Rect(0, kSearchBarHeight, width, height - 64),
                                                          platform::TableViewStyle::Grouped);
  searchTableview->setBackgroundColor(MZGoodsLook::background());
  searchTableview->setSeparatorColor(MZGoodsLook::separator());
  searchTableview->setTableHeaderView(std::make_shared<platform::View>(platform::Rect(0, 0, width, 0.01)));
  searchTableview->setTableFooterView(std::make_shared<platform::View>());
  searchTableViewModel = std::make_shared<MZOrderTableViewModel>();
  searchTableview->setDataSource(searchTableViewModel);
  searchTableview->setDelegate(searchTableViewModel);
}

// Stacks the three parts from searchBarTop down. At 0 the bar is in full view; at
// -kSearchBarHeight the states start at 0, the list starts at MZOrderStateBar::kHeight, and the
// list is taller by the height of the search bar.
void MZOrderViewController::layoutTop() {
  const auto bounds = view()->bounds();
  searchBar->setFrame(platform::Rect(0, searchBarTop, bounds.width(), kSearchBarHeight));
  const double states = searchBarTop + kSearchBarHeight;
  statusHostView->setFrame(platform::Rect(0, states, bounds.width(), MZOrderStateBar::kHeight));
  const double list = states + MZOrderStateBar::kHeight;
  tableView->setFrame(platform::Rect(0, list, bounds.width(), bounds.height() - list));
}

// ---- categories

void MZOrderViewController::loadCategoryAndStatus() {
  std::weak_ptr<MZOrderViewController> weak = self();
  MZOrderService::getOrderCategoryWithResultBlock(
      {[weak](platform::Result<std::vector<MZOrderCategory>> answer, PLReplyOrigin origin) {
         // The reply's origin decides its path: stored categories are only kept, while the
         // server's answer, even a failed one, starts the display.
         auto s = weak.lock();
         if (!s) return;
         if (origin == PLReplyOrigin::Stored) return s->takeStoredCategories(std::move(answer));
         s->takeServerCategories(std::move(answer));
       },
       "trade categories"});
}

// Keeps stored categories in reserve without showing them. A stored reply that comes late must not
// replace the server's newer list; an error or an empty reply is ignored.
void MZOrderViewController::takeStoredCategories(platform::Result<std::vector<MZOrderCategory>> stored) {
  if (serverCategoriesTaken_) return platform::logInfo("trade list: stored categories after the server's, dropped");
  if (stored && !stored->empty()) categoryArray = std::move(*stored);
}

void MZOrderViewController::takeServerCategories(platform::Result<std::vector<MZOrderCategory>> answer) {
  // Set even when the answer is an error, so from here on a stored reply can no longer change
  // categoryArray.
  serverCategoriesTaken_ = true;
  if (!answer) {
    MZErrorToast::show(answer.error(), "服务器请求错误");
  } else if (!answer->empty()) {
    // An empty answer does not reach this line, so categories kept from storage survive it just as
    // they survive an error.
    categoryArray = std::move(answer).value();
  }
  // Stored categories stand in for the server's when it fails; they never choose a category alone.
  if (categoryArray.empty()) return;
  statusHostView->setHidden(false);
  if (defaultCategory) {
    // The name is copied before the reset, which destroys the original. didSelectCategory() loads
    // the trades itself, hence the return before the default path below.
    const auto name = *defaultCategory;
    defaultCategory.reset();
    return didSelectCategory(name);
  }
  showCategory(categoryArray.front());
  loadTradesWithFirstPage();
}

// Makes the category current and lets the bar mark its first state; loading is left to the caller.
// The arrow follows the chooser, which may still be open when a category is picked from it.
void MZOrderViewController::showCategory(const MZOrderCategory& category) {
  currentCategory = category;
  setTitleWithArrow(*customTitleButton, category.name, categoryController ? "more_back" : "more");
  orderStateBar->reloadWithStates(category.status);
}

// Keeps the first of equal names, in the order of categoryArray. didSelectCategory() also finds
// the first match, so a name in the chooser and the category it opens agree.
std::vector<std::string> MZOrderViewController::categoryNames() const {
  std::vector<std::string> names;
  for (const auto& c : categoryArray) {
    if (std::find(names.begin(), names.end(), c.name) == names.end()) names.push_back(c.name);
  }
  return names;
}

void MZOrderViewController::showCategoryTableView() {
  const auto names = categoryNames();
  // With one name or none there is nothing to choose. Otherwise the title button works as a
  // switch: a tap while the chooser is open closes it.
  if (names.size() <= 1) return;
  if (categoryController) return cancelChoise();
  categoryController = MZCategoryController::init(names, std::static_pointer_cast<ListCategoryProtocol>(self()));
  if (currentCategory) categoryController->setSelectedCategory(currentCategory->name);
  // Climbs to the outermost parent so that the chooser is laid into the view that holds the whole
  // screen, not just this controller's part.
  std::shared_ptr<platform::ViewController> outer = self();
  while (auto parent = outer->parentViewController()) outer = parent;
  const auto width = platform::Screen::main().bounds().width();
  categoryController->layBelowBar(*outer->view());
  auto table = categoryController->categoryTableView();
  auto container = categoryController->containerView();
  const platform::Rect closed(0, 0, width, 0);
  table->setFrame(closed);
  container->setFrame(closed);
  // Table and container grow from height 0 to one row per name: 5 names give 5 * kRowHeight.
  const platform::Rect open(0, 0, width, MZCategoryController::kRowHeight * static_cast<double>(names.size()));
  platform::View::animate(0.3, [table, container, open] {
    table->setFrame(open);
    container->setFrame(open);
  });
  table->reloadData();
  // Keeps the title's text and swaps the arrow only; cancelChoise() does the reverse.
  setTitleWithArrow(*customTitleButton, titleOf(*customTitleButton), "more_back");
}

// Serves both the chooser and the default category. Picking the category already shown, or a name
// that is not in categoryArray, loads nothing and just closes the chooser.
void MZOrderViewController::didSelectCategory(const std::string& category) {
  if (!currentCategory || currentCategory->name != category) {
    auto found = std::find_if(categoryArray.begin(), categoryArray.end(),
                              [&](const MZOrderCategory& c) { return c.name == category; });
    if (found != categoryArray.end()) {
      showCategory(*found);
      // Must follow showCategory(), which marks the first state and would undo this choice. It is
      // used once; if the category has no state of that name, the first one stays marked.
      if (defaultState) {
        orderStateBar->setNeedShowStateName(*defaultState);
        defaultState.reset();
      }
      loadTradesWithFirstPage();
    }
  }
  cancelChoise();
}

void MZOrderViewController::cancelChoise() {
  if (!categoryController) return;
  // The member is emptied before the animation, so a tap on the title during the 0.3 seconds opens
  // a new chooser. The completion holds the old one until its view is removed.
  auto chooser = std::move(categoryController);
  categoryController.reset();
  auto table = chooser->categoryTableView();
  auto container = chooser->containerView();
  const platform::Rect closed(0, 0, platform::Screen::main().bounds().width(), 0);
  platform::View::animate(
      0.3,
      [table, container, closed] {
        table->setFrame(closed);
        container->setFrame(closed);
      },
      [chooser](bool) { chooser->view()->removeFromSuperview(); });
  setTitleWithArrow(*customTitleButton, titleOf(*customTitleButton), "more");
}

// ---- trades

void MZOrderViewController::loadTradesWithFirstPage() {
  // Without a category or state there is nothing to ask for, but a pull may already have started
  // the spinner, so it has to be stopped here.
  if (!currentCategory || !orderStateBar->getCurrentState()) return refreshControl->endRefreshing();
  // A pull keeps the rows under its own spinner; a new state shows nothing of the last one.
  if (refreshControl->isRefreshing()) return list_->loader()->refresh();
  // scrolled() measures movement from this offset, so it goes back to 0 together with the list.
  old_offset_y = 0;
  // A new state starts at the list's first row, right under the state bar (the load-more footer
  // leaves the list scrolled as for one under the navigation bar).
  tableView->scrollToTop();
  // The keyword is not read by this list's pagedFetch; the call serves to start again from the
  // first page.
  list_->search("");
}

void MZOrderViewController::loadMoreTrades() {
  if (!currentCategory || !orderStateBar->getCurrentState()) return refreshControl->endRefreshing();
  list_->loadMore();
}

void MZOrderViewController::refreshAction() { loadTradesWithFirstPage(); }

void MZOrderViewController::showTrades(const std::vector<std::shared_ptr<MZOrderModel>>& trades) {
  orderlistArray = trades;
  reloadTableview();
}

// The first appearance is skipped because viewDidLoad() has already started the loading. Later
// ones redraw the rows at once and then ask for them again.
void MZOrderViewController::viewWillAppear(bool animated) {
  MZOrderBaseViewController::viewWillAppear(animated);
  if (isFirstLoad) {
    isFirstLoad = false;
    return;
  }
  if (!currentCategory || !orderStateBar->getCurrentState()) return;
  // A screen opened from a row may have changed its trade: the rows show it while the pages are
  // asked again.
  reloadTableview();
  // pagedFetch reads this flag, so it covers only the fetches that start before refreshShown()
  // returns.
  refreshingShown_ = true;
  list_->loader()->refreshShown();
  refreshingShown_ = false;
}

// The menu may lie in the navigation controller's view rather than in this screen's, so it would
// stay above the next screen unless dismissed here.
void MZOrderViewController::viewWillDisappear(bool animated) {
  MZOrderBaseViewController::viewWillDisappear(animated);
  dismissPopView();
  if (auto search = searchDisplayController(); search && search->isActive()) search->setActive(false);
}

// ---- states

void MZOrderViewController::orderStateBarStateLabelTap(MZOrderStateBar&, const MZOrderStatus&) {
  loadTradesWithFirstPage();
}

void MZOrderViewController::orderStateBarMoreButtonClick(MZOrderStateBar&, platform::Button&) { showPopView(); }

// Steps through the states that have a slot of their own. With A, B and C and B shown, a left
// swipe goes to C and a right swipe to A; a left swipe on C does nothing, as there is no wrapping.
void MZOrderViewController::handleSwipe(Direction direction) {
  if (refreshControl->isRefreshing() || !currentCategory) return;
  const auto& states = currentCategory->status;
  const std::size_t reach = states.size() > MZOrderStateBar::kSlots ? kSwipedStates : states.size();
  const auto shown = orderStateBar->getCurrentState();
  if (!shown) return;
  // reach stands for not found. It also covers an empty category, where reach is 0 and the bar
  // still holds the state of the one before.
  std::size_t at = reach;
  for (std::size_t i = 0; i < reach; ++i) {
    if (states[i].name == shown->name) {
      at = i;
      break;
    }
  }
  if (at == reach) return;  // a state from the menu
  std::size_t next = at;
  if (direction == Direction::Right && at > 0) next = at - 1;
  if (direction == Direction::Left && at + 1 < reach) next = at + 1;
  if (next == at) return;
  // The bar does not tell its delegate about a state set by name, so the trades are loaded
  // explicitly.
  orderStateBar->setNeedShowStateName(states[next].name);
  loadTradesWithFirstPage();
}

void MZOrderViewController::showPopView() {
  // Besides sparing an empty menu, this check keeps the unsigned subtraction for the item count
  // below from being made on a short list.
  if (!currentCategory || currentCategory->status.size() <= MZOrderStateBar::kSlots) return;
  dismissPopView();
  const auto& screen = platform::Screen::main();
  const double width = screen.bounds().width();
  // Compares pixels, that is points times scale: 414 by 736 at scale 3 gives 1242 by 2208. Both
  // sizes leave 10 at the right edge: 414 - 110 + 100 = 404, and on a 375 wide screen 375 - 105 +
  // 95 = 365.
  const bool large = width * screen.scale() == 1242 && screen.bounds().height() * screen.scale() == 2208;
  const double menuWidth = large ? 100 : 95;
  const double x = width - (large ? 110 : 105);
  const double y = statusHostView->frame().maxY() + 64;
  const auto& states = currentCategory->status;
  const std::size_t items = states.size() - kSwipedStates;
  std::vector<platform::PopoverMenuItem> entries;
  // Entry 0 is the state at kSwipedStates; menuPopoverDidSelectMenuItemAtIndex() adds the same
  // offset to get back from entry to state, so the two must change together.
  for (std::size_t i = kSwipedStates; i < states.size(); ++i) entries.push_back({states[i].name, nullptr});
  menuPopover = std::make_shared<platform::PopoverMenu>(
      platform::Rect(x, y, menuWidth, kMenuItemHeight * static_cast<double>(items)), std::move(entries));
  // The list's look: a white panel whose edge sets it apart from the white rows it lies over.
  menuPopover->setBackgroundColor(platform::Color::whiteColor());
  menuPopover->layer().setCornerRadius(0);
  menuPopover->layer().setBorderColor(platform::Color::rgb255(208, 212, 214));
  menuPopover->layer().setBorderWidth(0.5);
  for (const auto& entry : menuPopover->itemButtons()) {
    entry->setTitleColor(platform::Color::rgb255(80, 80, 80));
    entry->setContentHorizontalAlignment(platform::HorizontalAlignment::Center);
    entry->setTitleEdgeInsets(platform::EdgeInsets{});
  }
  menuPopover->setDelegate(std::static_pointer_cast<platform::PopoverMenuDelegate>(self()));
  menuPopover->showInView(navigationController() ? navigationController()->view() : view());
}

void MZOrderViewController::popoverMenuDidChoose(platform::PopoverMenu&, std::size_t index) {
  menuPopoverDidSelectMenuItemAtIndex(index);
}

// Does nothing when no menu is open, so showPopView() can call it first to make sure that two
// menus never overlap.
void MZOrderViewController::dismissPopView() {
  if (menuPopover) menuPopover->dismiss();
  menuPopover.reset();
}

void MZOrderViewController::menuPopoverDidSelectMenuItemAtIndex(std::size_t index) {
  dismissPopView();
  // The index is checked against the category that is current now, not the one the menu was built
  // from.
  if (!currentCategory || index + kSwipedStates >= currentCategory->status.size()) return;
  orderStateBar->updateCurrentStateInMoreButton(currentCategory->status[index + kSwipedStates]);
  loadTradesWithFirstPage();
}

// ---- search

void MZOrderViewController::showSearchTable() {
  if (searchTableview->superview()) return;
  const auto& screen = platform::Screen::main();
  searchTableview->setFrame(
      platform::Rect(0, kSearchBarHeight, screen.bounds().width(), screen.bounds().height() - 64));
  view()->addSubview(searchTableview);
}

void MZOrderViewController::hideSearchTable() {
  if (searchTableview->superview()) searchTableview->removeFromSuperview();
}

void MZOrderViewController::searchDisplayControllerDidBeginSearch(platform::SearchDisplayController&) {
  // Only the rows go: the HUD and the toasts belong to a search's answers, and the next search
  // starts its list again.
  showFound({});
  // showFound() replaces the row models without reloading the table, so the emptied list has to be
  // drawn here.
  searchTableview->reloadData();
  if (auto more = infiniteScrollingViewForPosition(*searchTableview, TrelInfiniteScrollingPositionBottom))
    more->setEnabled(false);
  showSearchTable();
}

void MZOrderViewController::searchDisplayControllerWillShowResultsTable(platform::SearchDisplayController&,
                                                                        platform::TableView& table) {
  // The found trades show in the list's own rows, not in the system's results.
  table.setHidden(true);
  showSearchTable();
}

void MZOrderViewController::searchDisplayControllerWillHideResultsTable(platform::SearchDisplayController&,
                                                                        platform::TableView& table) {
  table.setHidden(true);
  hideSearchTable();
}

void MZOrderViewController::searchDisplayControllerWillEndSearch(platform::SearchDisplayController&) {
  hideSearchTable();
}

void MZOrderViewController::searchBarSearchButtonClicked(platform::SearchBar& bar) {
  const auto text = bar.text();
  // Text of spaces only is searched as an empty keyword; other text goes out as typed, with its
  // outer spaces.
  keyWord = blank(text) ? std::string() : text;
  searchOrderlistArray.clear();
  showSearchTable();
  searchList_->search(keyWord);
}

void MZOrderViewController::loadSearchTrades() { searchList_->loadMore(); }

// Takes the whole list found so far, not just the newest page, and rebuilds the sections from it.
void MZOrderViewController::showFound(const std::vector<std::shared_ptr<MZOrderModel>>& trades) {
  searchOrderlistArray = trades;
  searchTableViewModel->sectionModelArray = getSectionViewModelsWithData(searchOrderlistArray);
}

// ---- the search bar slides away while the list scrolls down

void MZOrderViewController::scrolled(platform::ScrollView& list) {
  auto more = infiniteScrollingViewForPosition(*tableView, TrelInfiniteScrollingPositionBottom);
  // Offsets are ignored while a further page loads, so the bar does not move during that time.
  if (more && more->state() == TrelInfiniteScrollingStateLoading) return;
  // r is the furthest regular offset. Beyond it the list is bouncing at its bottom, and the spring
  // back would read as scrolling up and bring the bar in.
  const double r = list.contentSize().height - list.bounds().height();
  const double y = std::floor(list.contentOffset().y);
  if (y > r && r > 0) return;
  // A list shorter than its frame keeps a visible bar in place. A hidden bar passes this check, so
  // it can still come back.
  if (r < 0 && searchBarTop == 0) return;
  double wanted = searchBarTop;
  // The 30 points keep small movements from toggling the bar. From 100, an offset of 131 hides it
  // and becomes the new base; 110 is then only 21 back and changes nothing, while 100 is 31 back
  // and shows it again.
  if (y - old_offset_y > 30) {
    old_offset_y = y;
    if (!refreshControl->isRefreshing()) wanted = -kSearchBarHeight;
  } else if (old_offset_y - y > 30) {
    old_offset_y = y;
    wanted = 0;
  }
  // Without this check, further scrolling the same way would start the animation anew every 30
  // points.
  if (wanted == searchBarTop) return;
  searchBarTop = wanted;
  std::weak_ptr<MZOrderViewController> weak = self();
  // Slid away, the search bar lies under the navigation bar, where no finger meets it: it goes
  // once it is there and comes back before it slides in.
  if (searchBarTop == 0) searchBar->setHidden(false);
  platform::View::animate(
      0.25,
      [weak] {
        if (auto s = weak.lock()) s->layoutTop();
      },
      [weak](bool) {
        // Reads searchBarTop when the animation ends, not when it began: if the bar has turned
        // back meanwhile, it is not hidden by the earlier slide.
        if (auto s = weak.lock()) s->searchBar->setHidden(s->searchBarTop < 0);
      });
}
