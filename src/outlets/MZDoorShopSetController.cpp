/*
 * Drives two separately paged outlet lists through one fetch routine: the tabbed list, whose
 * request type is usedStatus, and the keyword search, which has its own table and data source.
 * Answers come back as Items that pair a model with its raw dictionary; the models feed the tables
 * and the raw rows feed the per-shop cache. Each appearance draws the cache first and then
 * refreshes. Adding an outlet puts a form and a map page on the stack together, and the map's
 * bridge callback fills the form lying below it.
 */
#include "outlets/MZDoorShopSetController.h"

#include <algorithm>
#include <limits>
#include <span>

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "outlets/MZAddDoorShopViewController.h"
#include "outlets/MZDoorShopCell.h"
#include "outlets/MZDoorShopService.h"
#include "outlets/MZOutletScreens.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "ui/PLAlertView.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"
#include "ui/UITableView+Background.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

using Shop = std::shared_ptr<MZDoorShopModel>;
constexpr std::size_t kPageSize = 20;
// The position of a title doubles as the request type, because usedStatus holds the tab index and
// is sent as it is: 0 asks for all outlets, 1 is kTypeStore, 2 is kTypeSelfFetch. Reordering the
// titles would put the wrong outlets under them.
const std::vector<std::string> kTabs = {"全部网点", "线下门店", "买家自提点"};

// Order and length are kept, so a table's row number is also the index of its Item; didSelectRow
// relies on that for search results.
std::vector<Shop> shopsOf(const std::vector<MZDoorShopSetController::Item>& items) {
  std::vector<Shop> shops;
  for (const auto& item : items) shops.push_back(item.shop);
  return shops;
}


std::optional<std::int64_t> currentShop() { return MZKeyChainController::sharedInstance()->shopId(); }

// The type checks run before the get, so an absent or differently shaped cache answers false
// instead of throwing. A team_id stored as the text "12" does not match shop 12, and without a
// current shop nothing matches.
bool sameShop(const nlohmann::json& cache) {
  const auto shop = currentShop();
  return shop && cache.is_object() && cache.contains("team_id") && cache["team_id"].is_number_integer() &&
         cache["team_id"].get<std::int64_t>() == *shop;
}

}  // namespace

// Needs a shared_ptr that already owns the controller, so it cannot be called from the constructor
// or destructor.
std::shared_ptr<MZDoorShopSetController> MZDoorShopSetController::self() {
  return std::static_pointer_cast<MZDoorShopSetController>(shared_from_this());
}

void MZDoorShopSetController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  auto me = self();
  // The callbacks below are kept by views and lists this controller holds, so they capture the
  // weak pointer; a strong one would let the controller keep itself alive.
  std::weak_ptr<MZDoorShopSetController> weak = me;
  // Its search field and state tabs are laid from the top of the view: the view lies below the
  // navigation bar.
  setExtendsUnderTopBars(false);
  setTitle(kTitle);
  usedStatus = 0;
  // The vector is copied here, so doorShopList has to be set before the view loads. The selection
  // then starts as the whole list.
  selectedArray = doorShopList;
  const auto bounds = view()->bounds();

  // The search field takes 0 to 44, the tabs 44 to 80 and the list the rest, so a view 600 high
  // leaves the list 520. layoutTop repeats this arithmetic and has to stay in step with it.
  searchBar = std::make_shared<platform::SearchBar>(platform::Rect(0, 0, bounds.width(), kSearchBarHeight));
  searchBar->setPlaceholder("搜索网点");
  storeTypeView = std::make_shared<platform::View>(platform::Rect(0, kSearchBarHeight, bounds.width(), kToolHeight));
  tableView = std::make_shared<platform::TableView>(
      platform::Rect(0, kSearchBarHeight + kToolHeight, bounds.width(), bounds.height() - kSearchBarHeight - kToolHeight),
      platform::TableViewStyle::Plain);
  // The list ends at the bottom of the view, wherever the view ends below the bar.
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->registerCell(MZDoorShopCell::kIdentifier,
                          [](const std::string& id) { return std::make_shared<MZDoorShopCell>(id); });
  // The table goes in first so that the tabs and the search field lie over its rows while
  // layoutTop slides them.
  view()->addSubview(tableView);
  view()->addSubview(storeTypeView);
  view()->addSubview(searchBar);

  toolView = MZProductToolView::make(storeTypeView->bounds(), kTabs, [weak](long index) {
    if (auto self = weak.lock()) self->selectTab(index);
  });
  storeTypeView->addSubview(toolView);

  // Both data sources share this. A cell of another class or an empty model is passed over without
  // an error.
  auto configure = [](platform::TableViewCell& cell, const Shop& shop) {
    if (auto row = dynamic_cast<MZDoorShopCell*>(&cell); row && shop) row->setViewsByDoorShop(*shop);
  };
  itemArraySource = ArrayDataSource<Shop>::initWithItems({}, MZDoorShopCell::kIdentifier, configure);
  itemArraySource->putCanEditAllCellBlock([] { return true; }, nullptr);
  tableView->setDataSource(itemArraySource);
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(me));

  searchDisplay = platform::SearchDisplayController::make(searchBar, me);
  searchBar->setDelegate(std::static_pointer_cast<platform::SearchBarDelegate>(me));
  searchBar->setShowsCancelButton(false);
  ViewControllerSearch::initSearchBarStyle(*searchBar);
  // The search has a data source of its own, so clearing or filling the results leaves the tabbed
  // rows alone.
  itemSearchArraySource = ArrayDataSource<Shop>::initWithItems({}, MZDoorShopCell::kIdentifier, configure);
  itemSearchArraySource->putCanEditAllCellBlock([] { return true; }, nullptr);
  searchDisplay->setDelegate(std::static_pointer_cast<platform::SearchDisplayDelegate>(me));
  searchDisplay->setSearchResultsDataSource(itemSearchArraySource);
  searchDisplay->setSearchResultsDelegate(std::static_pointer_cast<platform::TableViewDelegate>(me));
  searchBar->setBackgroundColor(platform::Color::rgb255(240, 240, 240));
  auto results = searchDisplay->searchResultsTableView();
  results->setTableFooterView(std::make_shared<platform::View>());

  refreshControl = std::make_shared<platform::RefreshControl>();
  refreshControl->setTintColor(platform::Color::rgb255(80, 80, 80));
  refreshControl->addAction(platform::kValueChanged, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->refreshAction();
  });
  tableView->setRefreshControl(refreshControl);

  addTableTopView(*tableView);
  tableView->setTableFooterView(std::make_shared<platform::View>());
  // Rights level 0 leaves the bar without the add button. The level is read once, here, so a
  // change shows when the screen is next loaded.
  if (MZShopRights::shared().level() != 0) {
    navigationItem().setRightBarButtonItem(MZBarButtonItem::initRightBarBtnWithSelector(
        MZBarButtonItem::action(&MZDoorShopSetController::createDoorShop), "添加", std::nullopt, me));
  }
  // The half-point line is a child of the search field, so it moves along when the field slides
  // away.
  auto line = std::make_shared<platform::View>(platform::Rect(0, kSearchBarHeight - 0.5, bounds.width(), 0.5));
  line->setBackgroundColor(platform::Color::rgb255(208, 212, 214));
  searchBar->addSubview(line);
  // Each direction gets its own recognizer. The flag is captured by value because the loop
  // variable is gone by the time a swipe arrives.
  for (bool left : {true, false}) {
    auto swipe = std::make_shared<platform::SwipeGestureRecognizer>(left ? platform::SwipeGestureRecognizer::Direction::Left
                                                                         : platform::SwipeGestureRecognizer::Direction::Right);
    swipe->addAction([weak, left](platform::GestureRecognizer&) {
      if (auto self = weak.lock()) self->swipedAction(left);
    });
    tableView->addGestureRecognizer(swipe);
  }

  // The list: a refresh asks page 1 in as many pages of 20 as are shown, load more the next page
  // of the server's 20; more may follow a full first answer, or a further page that brought any.
  List::Source source;
  source.maxShownRefresh = std::numeric_limits<std::size_t>::max() / 2;
  // For page 1, 20 rows allow another page and 19 end the list; a refresh of 40 shown rows that
  // returns 25 also allows one. Page 3 with 5 rows still lets page 4 be tried, and an empty page 4
  // ends it.
  source.hasMoreAfter = [](std::size_t page, std::size_t count) { return page <= 1 ? count >= kPageSize : count > 0; };
  source.fetch = [weak](const MZListRequest& request, platform::Completion<List::Reply> done) {
    auto self = weak.lock();
    // The screen may be gone when the list asks for a page; the completion is then given up and no
    // request is sent.
    if (!self) return done.abandon();
    // usedStatus is read when the request goes out, so a tab change must store it before
    // refreshing. The last argument sends the page size with the first page and leaves it out for
    // later ones.
    self->fetch(self->usedStatus, std::nullopt, request, std::move(done), request.page <= 1);
  };
  source.answered = [weak](const MZListRequest& request, std::span<const Item> page,
                           const std::optional<platform::Error>& failure) {
    auto self = weak.lock();
    if (!self) return;
    // The refresh spinner stops after a failure too, while the cache then keeps its earlier rows.
    self->refreshControl->endRefreshing();
    if (!failure) self->writeCache(request, page);
  };
  // The list waits without a HUD; a further page that brings nothing ends it quietly.
  list = List::bind(me, tableView, std::move(source), &MZDoorShopSetController::showRows,
                    MZListLook().empty(kEmptyTitle, "").inTable().noHud().noMore(""));
  // The load-more footer leaves the list scrolled as for a list under the bar; this one lies below
  // it, so its first row starts at its top.
  tableView->scrollToTop();

  // The search pages on its own, in the results table; finding nothing says so instead of a
  // placeholder.
  List::Source search;
  search.fetch = [weak](const MZListRequest& request, platform::Completion<List::Reply> done) {
    auto self = weak.lock();
    if (!self) return done.abandon();
    // Type 0 searches all outlets whichever tab is open. The keyword travels in the request, and
    // no page size is sent.
    self->fetch(0, request.keyword, request, std::move(done), false);
  };
  search.answered = [](const MZListRequest& request, std::span<const Item> page,
                       const std::optional<platform::Error>& failure) {
    // The notice is kept for a successful but empty first page; an empty later page just means the
    // results have run out.
    if (!failure && request.page <= 1 && page.empty()) MZNotificationManager::showNotificationwith(std::string(kNoResults));
  };
  searchList = List::bind(me, results, std::move(search), &MZDoorShopSetController::showFound,
                          MZListLook().noHud().noMore("").ownPlaceholder());
}

void MZDoorShopSetController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  // The cache has to come first: it may switch load more on, and updateData switches it off again
  // until the refresh is answered. The other way round, a further page could be asked for in the
  // middle of the refresh.
  loadCacheData();
  updateData();
}

void MZDoorShopSetController::fetch(std::int64_t type, const std::optional<std::string>& keyword,
                                    const MZListRequest& request, platform::Completion<List::Reply> done,
                                    bool sendsPageSize) {
  MZDoorShopService::getDoorShopListWithKeyword(
      keyword, type, static_cast<std::int64_t>(request.page),
      sendsPageSize ? std::optional<std::int64_t>(static_cast<std::int64_t>(request.pageSize)) : std::nullopt,
      {[done](platform::Result<MZDoorShopListReply> reply) {
         // A failure is passed on unchanged and ends here, before the reply is read.
         if (!reply) return done(List::Reply(reply.error()));
         std::vector<Item> items;
         // models and list are read by the same index, so the reply must hold one raw dictionary
         // for each model, in the same order.
         for (std::size_t i = 0; i < reply->models.size(); ++i) items.push_back({reply->models[i], reply->list[i]});
         done(List::Reply(std::move(items)));
       },
       "outlet list"});
}

void MZDoorShopSetController::refreshAction() { updateData(); }

void MZDoorShopSetController::updateData() {
  // No further page until the pages shown are read again.
  setLoadMoreEnabled(*tableView, false);
  stopLoadMore(*tableView);
  // The request type is picked up later, in the source's fetch, which is why the pull, both ways
  // of changing tabs and each appearance can share this method.
  list->loader()->refreshShown();
}

void MZDoorShopSetController::tryLoadMoreData() { list->loadMore(); }

// Runs after each successful answer of the tabbed list and not for searches. Without a current
// shop there is no owner to file the rows under, so nothing is written. With 40 rows cached, a
// page 3 of 20 leaves 60.
void MZDoorShopSetController::writeCache(const MZListRequest& request, std::span<const Item> page) {
  const auto shop = currentShop();
  if (!shop) return;
  auto& defaults = platform::UserDefaults::standard();
  nlohmann::json rows = nlohmann::json::array();
  const auto cache = defaults.object(kCacheKey);
  if (request.page > 1 && sameShop(cache) && cache["list"].is_array()) {
    // A further page goes after this shop's own cached pages.
    rows = cache["list"];
    for (const auto& item : page) rows.push_back(item.raw);
  } else {
    // A first page, or a cache another shop wrote: the rows on screen are what this shop has.
    for (const auto& item : list->items()) rows.push_back(item.raw);
  }
  // Owner and rows are replaced together in one value, and the readers count on finding both. The
  // rows are the raw dictionaries, from which loadCacheData can rebuild the models.
  defaults.set(kCacheKey, {{"team_id", *shop}, {"list", std::move(rows)}});
  (void)defaults.synchronize();
}

// Draws the rows kept for the current shop. A cache of another shop, or one whose list is not an
// array, leaves the table as it is.
void MZDoorShopSetController::loadCacheData() {
  const auto cache = platform::UserDefaults::standard().object(kCacheKey);
  if (!sameShop(cache)) return;
  data_list = cache.value("list", nlohmann::json());
  if (!data_list.is_array()) return;
  std::vector<Item> items;
  for (const auto& dictionary : data_list) {
    auto shop = MZDoorShopModel::fromDictionary(dictionary);
    // An entry that gives no model is skipped and the others still show, so there can be fewer
    // rows than cached entries.
    if (shop) items.push_back({std::make_shared<MZDoorShopModel>(std::move(*shop)), dictionary});
  }
  // This fills the table's data source directly and does not pass the rows through the list
  // binding, so list->items() cannot be relied on to hold them.
  showRows(items);
  setLoadMoreEnabled(*tableView, !data_list.empty());
}

void MZDoorShopSetController::showRows(const std::vector<Item>& items) {
  itemArraySource->setListItems(shopsOf(items));
  tableView->reloadData();
}

void MZDoorShopSetController::setLoadMoreEnabled(platform::TableView& table, bool enabled) {
  if (auto control = infiniteScrollingViewForPosition(table, TrelInfiniteScrollingPositionBottom)) control->setEnabled(enabled);
}

void MZDoorShopSetController::stopLoadMore(platform::TableView& table) {
  if (auto control = infiniteScrollingViewForPosition(table, TrelInfiniteScrollingPositionBottom)) control->stopAnimating();
}

void MZDoorShopSetController::selectTab(long index) {
  usedStatus = index;
  updateData();
}

void MZDoorShopSetController::swipedAction(bool left) {
  // The sum is signed so that a swipe right on tab 0 gives -1 and is refused; a swipe left on tab
  // 2 gives 3, the number of tabs, and is refused too.
  const std::int64_t next = usedStatus + (left ? 1 : -1);
  if (next < 0 || next >= static_cast<std::int64_t>(kTabs.size())) return;
  usedStatus = next;
  // The swipe did not go through the tab strip, so the strip has to be told; selectTab needs no
  // such step because its index comes from there.
  toolView->setCurrentIndex(static_cast<long>(next));
  updateData();
}

// --- search

bool MZDoorShopSetController::searchBarShouldBeginEditing(platform::SearchBar&) {
  // The bar stays hidden for the whole search; searchDisplayControllerDidEndSearch brings it back.
  if (auto nav = navigationController(); nav && !nav->isNavigationBarHidden()) nav->setNavigationBarHidden(true, true);
  return true;
}

void MZDoorShopSetController::searchDisplayControllerDidBeginSearch(platform::SearchDisplayController& controller) {
  // Rows left from an earlier search are dropped before the results table shows. The empty top
  // view added below is taken away again when the search ends.
  itemSearchArraySource->setSearchListItems({});
  controller.searchResultsTableView()->reloadData();
  addEmptyTopView();
}

bool MZDoorShopSetController::searchDisplayControllerShouldReloadForSearchString(platform::SearchDisplayController& controller,
                                                                              const std::string& searchText) {
  if (!searchText.empty()) {
    shouldReloadTableForSearchString(searchText, controller);
    controller.searchResultsTableView()->reloadData();
    return true;
  }
  // An emptied field clears the found rows and reloads the table here, then answers false because
  // no further reload is needed.
  itemSearchArraySource->setSearchListItems({});
  controller.searchResultsTableView()->reloadData();
  return false;
}

void MZDoorShopSetController::searchBarSearchButtonClicked(platform::SearchBar& bar) { searchStringForResult(bar.text()); }

void MZDoorShopSetController::searchStringForResult(const std::string& keyword) {
  searchKey = keyword;
  searchList->search(keyword);
}

void MZDoorShopSetController::tryLoadMoreSearchResult() { searchList->loadMore(); }

void MZDoorShopSetController::showFound(const std::vector<Item>& items) {
  itemSearchArraySource->setSearchListItems(shopsOf(items));
  // The start hint would lie over the outlets found.
  if (!items.empty()) hideResultLabel();
}

void MZDoorShopSetController::searchBarCancelButtonClicked(platform::SearchBar&) {
  itemSearchArraySource->setSearchListItems({});
  searchDisplay->searchResultsTableView()->reloadData();
}

void MZDoorShopSetController::searchDisplayControllerDidEndSearch(platform::SearchDisplayController&) {
  searchBar->setHidden(false);
  removeEmptyTopView();
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, true);
  tableView->reloadData();
}

void MZDoorShopSetController::searchDisplayControllerWillShowResultsTable(platform::SearchDisplayController& controller,
                                                                        platform::TableView& table) {
  // The shared search code runs first so that the frame set afterwards, covering the whole view,
  // is the one that stays.
  ViewControllerSearch::searchDisplayControllerWillShowResultsTable(controller, table);
  table.setFrame(platform::Rect(0, 0, view()->bounds().width(), view()->bounds().height()));
}

void MZDoorShopSetController::showSearchBar() {
  searchBar->setHidden(false);
  view()->bringSubviewToFront(*searchBar);
  searchBar->textField()->becomeFirstResponder();
}

// --- scrolling

void MZDoorShopSetController::scrollViewDidScroll(platform::ScrollView& scrollView) {
  // searchBarTopConstraint doubles as the state: 0 is shown, -44 is hidden. At offset 31 a shown
  // bar starts to hide, and at 50 nothing more happens because the value is already negative.
  // Exactly 30 changes nothing.
  const double y = scrollView.contentOffset().y;
  if (y > kHideOffset && searchBarTopConstraint >= 0) scrollTableView(false);
  if (y < kHideOffset && searchBarTopConstraint < 0) scrollTableView(true);
}

void MZDoorShopSetController::scrollTableView(bool show) {
  // The new state is stored before the animation, so scroll events that arrive meanwhile do not
  // start it again.
  searchBarTopConstraint = show ? 0 : -kSearchBarHeight;
  platform::View::animate(0.25, [this] { layoutTop(); });
}

// Places all three views from the one offset. In a view 600 high, offset 0 puts the list at 80
// with height 520; offset -44 puts the tabs at 0 and the list at 36 with height 564, so its bottom
// edge stays put.
void MZDoorShopSetController::layoutTop() {
  const auto bounds = view()->bounds();
  const double top = searchBarTopConstraint;
  searchBar->setFrame(platform::Rect(0, top, bounds.width(), kSearchBarHeight));
  storeTypeView->setFrame(platform::Rect(0, top + kSearchBarHeight, bounds.width(), kToolHeight));
  const double listTop = top + kSearchBarHeight + kToolHeight;
  tableView->setFrame(platform::Rect(0, listTop, bounds.width(), bounds.height() - listTop));
}

// --- rows

void MZDoorShopSetController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  // One delegate serves both tables, so the table's address tells which list the row belongs to.
  const bool results = &table == searchDisplay->searchResultsTableView().get();
  const auto& items = results ? searchList->items() : list->items();
  const auto index = static_cast<std::size_t>(indexPath.row);
  Shop shop;
  if (results) {
    if (index < items.size()) shop = items[index].shop;
  } else if (const Shop* row = itemArraySource->itemAtIndexPath(indexPath)) {
    // The main table's row comes from its data source, since cached rows may be on screen before
    // the list has been answered.
    shop = *row;
  }
  auto form = MZOutletScreens::make<MZAddDoorShopViewController>();
  auto nav = navigationController();
  if (!shop || !form || !nav) return;
  form->doorShopModel = shop;
  // The place is copied into the form's own fields, the same ones the map page fills for a new
  // outlet. Note that areacode is taken from county_id.
  form->address = shop->address;
  form->area = shop->area;
  form->province = shop->province;
  form->city = shop->city;
  form->lng = shop->lng;
  form->lat = shop->lat;
  form->areacode = shop->county_id;
  form->type = MZAddDoorShopViewController::kEdit;
  searchDisplay->setActive(false, false);
  nav->pushViewController(form, true);
}

// --- adding

void MZDoorShopSetController::createDoorShop() {
  auto form = MZOutletScreens::make<MZAddDoorShopViewController>();
  auto nav = navigationController();
  if (!form || !nav) return;
  form->type = MZAddDoorShopViewController::kAdd;
  auto map = MZWebViewController::webViewWithUrl(MZURLHelper::addTokenToURL(MZURLHelper::storeMapURLWithType("create")), true);
  // The form, the navigation controller and the map page are all checked before the stack is
  // touched, so giving up here leaves the screen as it was.
  if (!map) return;
  map->setJsbridgeDelegate(std::static_pointer_cast<PLSelvaneWebManagerDelegate>(self()));
  // The map page gets its own back action because an ordinary pop would uncover the still empty
  // form; backToLastVC decides how far to go.
  map->navigationItem().setLeftBarButtonItem(MZBarButtonItem::initImgLeftBarBtnWithSelector(
      [weak = std::weak_ptr<MZDoorShopSetController>(self())](platform::ViewController&) {
        if (auto self = weak.lock()) self->backToLastVC();
      },
      map));
  mapPage_ = map;
  // Form and map are set in one step, giving this screen, form, map. Popping the map then reveals
  // the form.
  auto stack = nav->viewControllers();
  stack.push_back(form);
  stack.push_back(map);
  nav->setViewControllers(stack, true);
}

// Searches from the top of the stack down, so the nearest form wins. The answer is null without a
// navigation controller or when no form is on the stack.
std::shared_ptr<MZAddDoorShopViewController> MZDoorShopSetController::formUnderMap() const {
  auto nav = navigationController();
  if (!nav) return nullptr;
  const auto stack = nav->viewControllers();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (auto form = std::dynamic_pointer_cast<MZAddDoorShopViewController>(*it)) return form;
  }
  return nullptr;
}

// Takes the place picked on the map. The data type is ignored, so whatever the bridge delivers
// here is read as a place, with "district" going to area.
void MZDoorShopSetController::setDataToNativeWithDataType(const std::string&, const nlohmann::json& data) {
  auto form = formUnderMap();
  auto nav = navigationController();
  if (!form || !nav) return;
  form->address = MZOutletScreens::bridgeText(data, "address");
  form->area = MZOutletScreens::bridgeText(data, "district");
  form->city = MZOutletScreens::bridgeText(data, "city");
  form->province = MZOutletScreens::bridgeText(data, "province");
  form->lat = MZOutletScreens::bridgeText(data, "lat");
  form->lng = MZOutletScreens::bridgeText(data, "lng");
  form->areacode = MZOutletScreens::bridgeText(data, "areacode");
  form->type = MZAddDoorShopViewController::kAdd;
  // The pop happens only while the map is still on top. After the reset below, a second answer
  // could still refill the form but would not pop another screen.
  if (nav->topViewController() == mapPage_.lock()) nav->popViewController(true);
  mapPage_.reset();
}

void MZDoorShopSetController::backToLastVC() {
  auto form = formUnderMap();
  auto nav = navigationController();
  if (!nav) return;
  // A missing address and an empty one count the same: no place was picked.
  if (!form || form->address.value_or("").empty()) {
    // No place came back: the new outlet is abandoned with its empty form.
    nav->popToViewController(self(), true);
    mapPage_.reset();
    return;
  }
  // With an address present, one pop uncovers the filled form.
  nav->popViewController(true);
}

void MZDoorShopSetController::okAction() {
  if (selectedArray.empty()) {
    PLAlertView::showAlertViewWithTitle("请至少选择一家门店", "", "知道了", {}, nullptr);
    return;
  }
  // Without a receiver the screen stays open; otherwise the receiver gets the selection before the
  // screen is popped.
  if (!selectedBlock) return;
  selectedBlock(selectedArray);
  if (auto nav = navigationController()) nav->popViewController(true);
}
