/*
 * Runs the inbox tab: a table of conversations with extra rows for waiting customers, web visitors
 * and quick links, plus a reception-state button in the tab bar's navigation item and a search
 * mode. The view model is the table's data source and answers for row kinds and heights, while
 * this controller is the table's delegate and turns taps, swipes and quick links into screens or
 * requests. Server pages pass through the bound list loader, and store reads are handed to that
 * same loader so both routes feed one list. The view must load before anything touches the list,
 * since the table, model and loader are made there in that order. Observers and the in-front mark
 * last only while the screen shows. Callbacks hold the controller weakly and do nothing to it once
 * it is gone.
 */
#include "customers/screens/MZCustomerViewController.h"

#include <algorithm>
#include <map>

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "chat/MZSocketManager.h"
#include "chat/screens/MZAdminChangeStatusView.h"
#include "chat/screens/MZChatScreens.h"
#include "chat/screens/MZCustomerMessageCell.h"
#include "chat/screens/MZCustomerViewModel.h"
#include "chat/screens/MZCustomerWaitViewController.h"
#include "chat/screens/MZWebOnlineCell.h"
#include "chat/screens/MZWebOnlineView.h"
#include "customers/screens/MZCustomerSearchViewController.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationNotifications.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "service/CoreDataManager.h"
#include "service/MZErrorToast.h"
#include "service/MZPreferenceDataManager.h"
#include "service/PLCachedCompletion.h"
#include "shell/more/MZSystemSettingService.h"
#include "ui/MZBlockActionSheet.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

using Model = MZCustomerViewModel;

// Gives nullptr both when the registry has no such screen and when the screen it makes is not a
// Screen, so callers need a single null check.
template <class Screen>
std::shared_ptr<Screen> instantiate(const char* storyboard, const char* identifier) {
  auto made = platform::ScreenRegistry::shared().instantiate(storyboard, identifier);
  return made ? std::dynamic_pointer_cast<Screen>(*made) : nullptr;
}

// For screens that are only pushed and never configured, so their concrete type need not be known
// here.
std::shared_ptr<platform::ViewController> instantiateAny(const char* storyboard, const char* identifier) {
  auto made = platform::ScreenRegistry::shared().instantiate(storyboard, identifier);
  return made ? *made : nullptr;
}

// Reads the leading number of the text: "2" gives 2, while empty, non-numeric or out-of-range text
// makes stoll throw and gives 0, the off state. A negative number wraps to a huge value, which
// pictureWordForState treats as unknown.
std::uint64_t stateOf(const std::string& text) {
  try {
    return static_cast<std::uint64_t>(std::stoll(text));
  } catch (const std::exception&) {
    return 0;
  }
}

std::uint64_t storedState() { return stateOf(MZPreferenceDataManager::sharedInstance().statusFromUserInfo()); }

// The waiting customers' row: its picture (tag 101), its count mark (tag 12344321) and its text.
class MZWaitCustomerCell : public platform::TableViewCell {
 public:
  explicit MZWaitCustomerCell(const std::string& identifier) : platform::TableViewCell(platform::CellStyle::Default, identifier) {}

 protected:
  // Runs whenever the cell is attached to or taken from a parent, so the lookup of tag 101 keeps a
  // reused cell from getting a second set of subviews.
  void didMoveToSuperview() override {
    platform::TableViewCell::didMoveToSuperview();
    if (contentView()->viewWithTag(101)) return;
    auto icon = std::make_shared<platform::View>(platform::Rect(15, 10, 45, 45));
    icon->setTag(101);
    icon->setBackgroundColor(platform::Color::rgb255(255, 170, 60));
    auto mark = std::make_shared<platform::View>(platform::Rect(52, 6, 10, 10));
    mark->setTag(12344321);
    mark->setBackgroundColor(platform::Color::rgb255(255, 58, 49));
    auto label = std::make_shared<platform::Label>(platform::Rect(70, 22, 200, 21));
    label->setText(Model::kWaitText);
    contentView()->addSubview(icon);
    contentView()->addSubview(mark);
    contentView()->addSubview(label);
  }
};

}  // namespace

// Must have run before this screen can be made through the registry by its storyboard and
// identifier.
void MZCustomerViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZCustomerViewController>(); });
}

// Works only while a shared_ptr owns the controller, so it can't be called from a constructor. The
// callbacks here take their weak pointers from it.
std::shared_ptr<MZCustomerViewController> MZCustomerViewController::self() {
  return std::static_pointer_cast<MZCustomerViewController>(shared_from_this());
}

// ---- the reception-state button

std::string MZCustomerViewController::pictureWordForState(std::uint64_t state) {
  switch (state) {
    case 0:
      return "off";
    case 1:
      return "online";
    case 2:
      return "busy";
    default:
      return "empty";
  }
}

// The controller owns the button and the button owns its action, so a strong capture here would
// keep both alive for good.
void MZCustomerViewController::makeOnlineButton() {
  onBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(0, 0, 33, 33));
  std::weak_ptr<MZCustomerViewController> weak = self();
  onBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->onlineBtnAction();
  });
  onlineBtn = std::make_shared<platform::BarButtonItem>(onBtn);
  // 4 is none of the named states, so the button starts with the "empty" picture until a real
  // state is set.
  setOverlayerWithState(4);
}

// Only paints: receiverState is left as it is, so callers store the state themselves. Without a
// button it does nothing, and rightButtonsForTabbarNav paints the stored state once the button
// exists.
void MZCustomerViewController::setOverlayerWithState(std::uint64_t state) {
  if (!onBtn) return;
  const auto word = pictureWordForState(state);
  onBtnPicture = "topbar_CustomerService_" + word;
  auto picture = platform::ImageCodec::named(onBtnPicture);
  onBtn->setBackgroundImage(picture ? *picture : nullptr);
  // The headless display reads a button by its words: the state lies in white on its coloured
  // disc (beside it, white on the bar, it could not be read).
  static const std::map<std::string, std::string> words = {{"off", "离线"}, {"online", "在线"}, {"busy", "忙碌"}, {"empty", "接待"}};
  // at() throws for a missing key, so each word pictureWordForState can return needs an entry in
  // this map.
  onBtn->setTitle(words.at(word));
  onBtn->setTitleColor(platform::Color::whiteColor());
  onBtn->titleLabel()->setFont(platform::Font::system(11));
}

// Shows no button only when the arrears are known and not covered; arrears not yet known count as
// paid up. The repaint with receiverState catches a state that arrived before the button was made.
std::vector<std::shared_ptr<platform::BarButtonItem>> MZCustomerViewController::rightButtonsForTabbarNav() {
  const auto arrears = MZShopRights::shared().arrears();
  if (arrears && !arrears->is_enough) return {};
  if (!onlineBtn) makeOnlineButton();
  setOverlayerWithState(receiverState);
  return {onlineBtn};
}

void MZCustomerViewController::hideRightBarItem() {
  if (auto tabs = tabBarController()) tabs->navigationItem().setRightBarButtonItems({});
}

// Asks the server for the state only when the button is made here; an existing button is put back
// with the picture it already has.
void MZCustomerViewController::reloadRightBarItem() {
  if (!onlineBtn) {
    makeOnlineButton();
    fetchReceiverState();
  }
  if (auto tabs = tabBarController()) tabs->navigationItem().setRightBarButtonItems({onlineBtn});
}

// Paints twice: at once from the stored preferences, then again when the request ends. The answer
// carries no value of its own, so on success the state is read from the preferences a second time.
void MZCustomerViewController::fetchReceiverState() {
  receiverState = storedState();
  setOverlayerWithState(receiverState);
  std::weak_ptr<MZCustomerViewController> weak = self();
  MZSystemSettingService::getPreferenceWithBlock({[weak](platform::Result<void> fetched) {
                                                    auto self = weak.lock();
                                                    if (!fetched) {
                                                      // A failure is shown even if the screen has gone
                                                      // meanwhile. The state is then left alone, and the
                                                      // repaint below shows the same one again.
                                                      MZErrorToast::show(fetched.error(),
                                                                         std::string("服务器请求错误"));
                                                    } else if (self) {
                                                      self->receiverState = storedState();
                                                    }
                                                    if (self) self->setOverlayerWithState(self->receiverState);
                                                  },
                                                  "reception state"});
}

// The chosen state is taken from the chooser's callback and not read back from the preferences.
// Any state but 0 also reloads the list from its first page.
void MZCustomerViewController::onlineBtnAction() {
  auto chooser = MZAdminChangeStatusView::make();
  std::weak_ptr<MZCustomerViewController> weak = self();
  chooser->showStatusViewWithAction([weak](std::int64_t state) {
    auto self = weak.lock();
    if (!self) return;
    if (state != 0) self->loadDataFromServer(true, true);
    self->receiverState = static_cast<std::uint64_t>(state);
    self->setOverlayerWithState(self->receiverState);
  });
}

// ---- life

void MZCustomerViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  isFirstLoaded = true;
  isSearching = false;
  auto me = self();
  std::weak_ptr<MZCustomerViewController> weak = me;
  const auto bounds = view()->bounds();
  tableview = std::make_shared<platform::TableView>(bounds);
  tableview->registerCell(MZCustomerMessageCell::kIdentifier, [](const std::string& id) { return std::make_shared<MZCustomerMessageCell>(id); });
  tableview->registerCell(MZWebOnlineCell::kIdentifier, [](const std::string& id) { return std::make_shared<MZWebOnlineCell>(id); });
  tableview->registerCell(Model::kCustomSetIdentifier, platform::CellStyle::Default);
  tableview->registerCell(Model::kWaitIdentifier, [](const std::string& id) { return std::make_shared<MZWaitCustomerCell>(id); });
  view()->addSubview(tableview);

  // A model already set before the view loads is kept, and these subscriptions and the jump block
  // are tied only to a model made here.
  if (!viewModel) {
    viewModel = Model::make();
    subscriptions_.add(viewModel->webOnlineSignal().subscribe([weak](const bool&) {
      if (auto self = weak.lock()) self->tableview->reloadData();
    }));
    auto operate = viewModel->cellOperateSignal().subscribe([weak](const std::optional<Model::CellOperate>& value) {
      auto self = weak.lock();
      if (!self || !value) return;
      // Closes the swiped-open row first, so its buttons are not left showing behind the question
      // that quitting raises.
      self->tableview->setEditing(false, true);
      if (value->operate == Model::kOperateQuit) self->quitConversation(value->uid);
    });
    subscriptions_.add(operate);
    viewModel->cellJumpBlock = [weak](long kind) {
      if (auto self = weak.lock()) self->jumpToQuickLink(kind);
    };
  }
  // The delegate is this controller and the data source is the model, yet heights and swipe
  // actions are passed on to the model too, so they can't disagree with the rows it counts.
  tableview->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(me));
  tableview->setDataSource(viewModel);
  // The pushed state may come as text or as an integer: "2" and 2 both give 2, and any other JSON
  // type gives 0. States 1 and 2 reload the list from the server, while the rest only repaint the
  // button.
  subscriptions_.add(MZSocketManager::sharedInstance()->onlineNotice.subscribe([weak](const nlohmann::json& state) {
    auto self = weak.lock();
    if (!self) return;
    std::uint64_t value = 0;
    if (state.is_string()) value = stateOf(state.get<std::string>());
    if (state.is_number_integer()) value = state.get<std::uint64_t>();
    self->receiverState = value;
    self->setOverlayerWithState(value);
    if (value == 1 || value == 2) self->loadDataFromServer(true, true);
  }));
  // Has to follow the creation of the table and the model, because the binding takes the table and
  // keeps a weak pointer to the model.
  bindList();

  searchBar = std::make_shared<platform::SearchBar>(platform::Rect(0, 0, bounds.width(), kSearchBarHeight));
  searchBar->setPlaceholder("搜索");
  ViewControllerSearch::initSearchBarStyle(*searchBar);
  searchBar->setDelegate(std::static_pointer_cast<platform::SearchBarDelegate>(me));
  searchDisplay = platform::SearchDisplayController::make(searchBar, me);
  searchDisplay->setDelegate(std::static_pointer_cast<platform::SearchDisplayDelegate>(me));
  // The search display's own results table gets neither data source nor delegate, because matches
  // are shown by searchViewController; its table would otherwise have rows to fill.
  searchDisplay->setSearchResultsDataSource(std::weak_ptr<platform::TableViewDataSource>());
  searchDisplay->setSearchResultsDelegate(std::weak_ptr<platform::TableViewDelegate>());
  searchDisplay->searchResultsTableView()->setTableFooterView(std::make_shared<platform::View>());
  // A hairline half a point high along the lower edge of the field: it starts at the bar's height
  // minus 0.5 and so ends exactly at the edge.
  auto line = std::make_shared<platform::View>(platform::Rect(0, kSearchBarHeight - 0.5, bounds.width(), 0.5));
  line->setBackgroundColor(platform::Color::rgb255(208, 212, 214));
  searchBar->addSubview(line);
  tableview->setTableHeaderView(searchBar);
  searchViewController = instantiate<MZCustomerSearchViewController>(MZCustomerSearchViewController::kStoryboard,
                                                                     MZCustomerSearchViewController::kIdentifier);
  // The later search methods use searchViewController without a null check, so a screen the
  // registry can't supply is built directly.
  if (!searchViewController) searchViewController = std::make_shared<MZCustomerSearchViewController>();
  searchViewController->containerVC = me;
  // An empty footer stops the table from drawing separator lines for rows that don't exist.
  tableview->setTableFooterView(std::make_shared<platform::View>());
}

void MZCustomerViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  std::weak_ptr<MZCustomerViewController> weak = self();
  auto& center = platform::NotificationCenter::defaultCenter();
  // Emptied before adding, so that appearing twice without a disappearance between leaves one set
  // of observers and each notification is handled once.
  observers_.clear();
  observers_.push_back(center.addObserver(MZSocketManager::kReceiveChangeNotifyKey, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->refreshLocalState();
  }));
  observers_.push_back(center.addObserver(platform::kApplicationWillEnterForegroundNotification, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->cleanAndReload();
  }));
  observers_.push_back(center.addObserver(kHideBarItem, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->hideRightBarItem();
  }));
  observers_.push_back(center.addObserver(kReloadBarItem, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->reloadRightBarItem();
  }));
  fetchReceiverState();
  // The list is loaded from inside this answer, whether it succeeded or not, since the flag it
  // brings is ignored. The first load therefore waits for the waiting customers to be fetched.
  viewModel->fetchWaitCustomerWithResponse([weak](bool) {
    auto self = weak.lock();
    if (!self) return;
    const bool online = MZSocketManager::sharedInstance()->storeFollowsServer();
    // The server when first shown or when the store may have missed pushes; else the store,
    // which the dispatcher keeps current.
    self->loadDataFromServer(online ? self->isFirstLoaded : true, true);
    // Cleared as soon as the first load is asked for, not when it succeeds. From then on an
    // appearance reads the store, as long as the store follows the server.
    self->isFirstLoaded = false;
  });
  auto& rights = MZShopRights::shared();
  rights.updatePermission();
  const auto& permission = rights.permission();
  // One of the three permissions is enough to keep the quick links. Permissions that are not known
  // yet hide them.
  viewModel->isHideCustomerSetCell =
      !(permission && (permission->membercard_permission || permission->tag_permission || permission->point_permission));
  initProhibitView();
}

void MZCustomerViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  std::weak_ptr<MZCustomerViewController> weak = self();
  // In front: the dispatcher's pushes of other conversations raise no mark on this tab.
  shown_.clear();
  // The returned registration is kept in shown_ and dropped when the screen disappears, so the tab
  // counts as in front only between those two calls.
  shown_.add(MZSocketManager::sharedInstance()->showScreen(std::nullopt));
  viewModel->startSocketAndAPNS([weak](const Model::ListChange& change) {
    auto self = weak.lock();
    if (!self) return;
    // Set before the change is shown, because the model supplies the table's rows and must already
    // know of the waiting customers when the table asks.
    if (change.waiting) self->viewModel->isHaveWait = true;
    self->viewModel->showChange(*self->tableview, change);
    if (!change.waiting) self->viewModel->checkEmptyListInTableview(self->tableview);
  });
}

// Undoes what appearing set up. An active search is ended without animation, so the search layout
// doesn't outlast the screen; searchDisplay is tested because it is made only in viewDidLoad.
void MZCustomerViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  if (searchDisplay) searchDisplay->setActive(false, false);
  observers_.clear();
  shown_.clear();
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
  MZViewControllerLoader::dismiss();
}

void MZCustomerViewController::layoutTable() {
  // The list starts below the navigation bar: scrolled, its search field and quick links leave
  // sight at the bar's edge instead of lying under the bar and the status bar above it.
  const auto bounds = view()->bounds();
  double top = 0;
  if (const auto& bars = barOverlap(); bars.topBarsBottom) {
    // The bar's lower edge is in window coordinates, so the view's own top is taken off. With the
    // bar ending at 64 and the view at 0, the list starts at 64 and a 667 high view leaves it 603.
    // With the view itself starting at 64 the result is 0. The upper limit keeps the height from
    // going negative.
    top = std::clamp(*bars.topBarsBottom - view()->convertRectToWindow(bounds).minY(), 0.0, bounds.height());
  }
  tableview->setFrame(platform::Rect(0, top, bounds.width(), bounds.height() - top));
}

void MZCustomerViewController::updateScrollViewInsets() {
  // Where the bars lie decides where the list starts; the insets then follow the list's place.
  if (!isSearching && tableview) layoutTable();
  platform::ViewController::updateScrollViewInsets();
  // The list's footer, set up with the list, shows its top as a list under the bar would have it;
  // a list at rest above its top edge goes back to it.
  if (tableview && !tableview->isDragging() && tableview->contentOffset().y < -tableview->contentInset().top) {
    tableview->setContentOffset({tableview->contentOffset().x, -tableview->contentInset().top});
  }
}

void MZCustomerViewController::viewDidLayoutSubviews() {
  platform::ViewController::viewDidLayoutSubviews();
  updateScrollViewInsets();
}

// The cover is one shared object, so it is told its controller anew each time. Arrears that are
// unknown or covered take it away; only known, uncovered arrears show it.
void MZCustomerViewController::initProhibitView() {
  auto cover = MZArrearsView::shareInstance();
  cover->setRootVC(self());
  const auto arrears = MZShopRights::shared().arrears();
  if (!arrears || arrears->is_enough) {
    cover->removeFromController();
  } else {
    cover->showInController();
  }
}

// ---- loading

void MZCustomerViewController::bindList() {
  std::weak_ptr<Model> weakModel = viewModel;
  List::Source source;
  source.pageSize = static_cast<std::size_t>(Model::kPageSize);
  source.key = &MZConversationList::keyOf;
  source.pagedFetch = [weakModel](const MZListRequest& request, List::Loader::CachedSink cached,
                                  platform::Completion<List::Loader::PageReply> done) {
    auto model = weakModel.lock();
    // With the model gone no page can come, so the request is given up instead of being left open.
    if (!model) return done.abandon();
    // Later pages start where the model's list ends, which a store read or a push may have moved.
    if (request.page <= 1) model->offset_chat = 0;
    model->fetchCustomerMessagesInServiceWithResponse(PLCachedCompletion<Model::Page>(
        [cached, done](platform::Result<Model::Page> page, PLReplyOrigin origin) {
          // One request can be answered twice. A stored page goes to the cached sink and leaves
          // the request open, and a failed store read is dropped silently; only the other reply
          // ends the request through done.
          if (origin == PLReplyOrigin::Stored) {
            if (page) cached(std::move(page->conversations), std::move(page->keys));
            return;
          }
          if (!page) return done(page.error());
          // The keys travel with the conversations so the loader can tell entries apart in the
          // same way for stored and fetched pages.
          done(List::Loader::Page{std::move(page->conversations), page->hasMore, std::move(page->keys)});
        },
        "inbox page"));
  };
  std::weak_ptr<MZCustomerViewController> weak = self();
  // A failure fills nothing, yet an empty inbox still says so.
  source.answered = [weak](const MZListRequest&, std::span<const Model::Conversation>, const std::optional<platform::Error>&) {
    if (auto self = weak.lock()) self->viewModel->checkEmptyListInTableview(self->tableview);
  };
  list_ = List::bind(self(), tableview, std::move(source), &MZCustomerViewController::showConversations,
                     MZListLook().error(Model::kDefaultError).noMore("").ownPlaceholder());
}

void MZCustomerViewController::showConversations(const std::monostate&) {
  viewModel->checkEmptyListInTableview(tableview);
}

// clean counts only together with fromServer: it chooses between starting again at page one and
// asking for the next page. A store read always replaces the whole list.
void MZCustomerViewController::loadDataFromServer(bool fromServer, bool clean) {
  if (fromServer) {
    if (clean) return list_->load();
    return list_->loadMore();
  }
  viewModel->fetchCustomerMessagesInCacheWithResponse(nullptr);
  // The loader keeps its own items, so it is given what the model just read; otherwise a later
  // page would be joined to an outdated list.
  list_->loader()->setItemsFrom(viewModel->customerMessages, viewModel->customerMessages.keys());
}

void MZCustomerViewController::loadMore() { list_->loadMore(); }

// Reloads only the first row, and only while isWebOnline() holds. The guard matters because
// without it row 0 could be something else or not exist at all.
void MZCustomerViewController::refreshLocalState() {
  if (viewModel->isWebOnline()) tableview->reloadRows({{0, 0}});
}

// Called on return to the foreground. It needs both a visible screen and a valid key chain state,
// and reloads from the server because the list may have changed while the app was in the
// background.
void MZCustomerViewController::cleanAndReload() {
  if (!isVisible() || !MZKeyChainController::checkValidState()) return;
  initSocketAndApns();
  fetchReceiverState();
  loadDataFromServer(true, true);
}

void MZCustomerViewController::initSocketAndApns() { MZSocketManager::sharedInstance()->initSocket(); }

// ---- quitting a reception

void MZCustomerViewController::quitConversation(const std::string& uid) {
  std::weak_ptr<MZCustomerViewController> weak = self();
  PLAlertView::showAlertViewWithTitle("", kQuitQuestion, "取消", {"确定"}, [weak, uid](const PLPlatformAlert&, long index) {
    auto self = weak.lock();
    if (!self || index != 0) return;
    self->viewModel->exitReceiveWithUid(uid, {[weak](platform::Result<void> done) {
                                                 // The outcome is announced even if the screen has
                                                 // closed meanwhile; only the table work after it
                                                 // needs the controller.
                                                 if (!done) return MZNotificationManager::showNotificationwith(done.error().message);
                                                 MZNotificationManager::showNotificationwith(kQuitDone);
                                                 auto self = weak.lock();
                                                 if (!self) return;
                                                 self->tableview->reloadData();
                                                 self->viewModel->checkEmptyListInTableview(self->tableview);
                                               },
                                               "quit reception"});
  });
}

// ---- rows

std::optional<double> MZCustomerViewController::heightForRow(platform::TableView&, platform::IndexPath indexPath) {
  return viewModel->cellHeightAtIndexPath(indexPath);
}

void MZCustomerViewController::willDisplayCell(platform::TableView& table, platform::TableViewCell& cell, platform::IndexPath indexPath) {
  table.setSeparatorInset({});
  table.setLayoutMargins({});
  cell.setSeparatorInset({});
  cell.setLayoutMargins({});
  // No line under the quick links.
  if (viewModel->getCellTypeWithIndexPath(indexPath) == Model::kCellCustomSet) cell.setSeparatorInset({0, cell.bounds().width(), 0, 0});
}

std::vector<platform::TableViewRowAction> MZCustomerViewController::editActionsForRow(platform::TableView& table,
                                                                                      platform::IndexPath indexPath) {
  return viewModel->swipeActionsForRow(table, indexPath);
}

// The row's kind comes from the model, which also decides the row order, so the cases here don't
// depend on which extra rows happen to be shown.
void MZCustomerViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  auto navigation = navigationController();
  switch (viewModel->getCellTypeWithIndexPath(indexPath)) {
    case Model::kCellCustomer: {
      auto conversation = viewModel->messageAtIndexPath(indexPath);
      if (!conversation) return;
      // Clears the unread count in the store before the chat opens, and without waiting for the
      // result: a failed update is only logged and the chat still opens.
      CoreDataManager::sharedInstance()->updateEntity("UserMessage", {{"message_unread_count", 0}}, {{"uid", conversation->uid}},
                                                      [](platform::Result<void> updated) {
                                                        if (!updated) platform::logInfo("update message failed: " + updated.error().describe());
                                                      });
      auto chat = instantiate<MZChatViewController>(MZChatViewController::kStoryboard, MZChatViewController::kIdentifier);
      if (!chat || !navigation) return;
      chat->is_read = true;
      chat->userMessage = conversation;
      chat->user.reset();
      navigation->pushViewController(chat, true);
      return;
    }
    case Model::kCellWait: {
      auto waiting = instantiateAny(MZCustomerWaitViewController::kStoryboard, MZCustomerWaitViewController::kIdentifier);
      if (waiting && navigation) navigation->pushViewController(waiting, true);
      return;
    }
    case Model::kCellWebOnline: {
      // Not pushed like the other screens but laid over the whole window, so it covers the
      // navigation and tab bars too and works without a navigation controller.
      auto overlay = MZWebOnlineView::make();
      overlay->setFrame(platform::Screen::main().bounds());
      if (auto window = platform::Application::shared().keyWindow()) window->addSubview(overlay);
      return;
    }
    default:
      return;
  }
}

// Links 1 and 3 open only with their permission, and permissions not yet known count as refused,
// which leads to the upgrade sheet. Other numbers than 1 to 3 do nothing.
void MZCustomerViewController::jumpToQuickLink(long kind) {
  auto navigation = navigationController();
  const auto& permission = MZShopRights::shared().permission();
  auto push = [&](const char* storyboard, const char* identifier) {
    auto screen = instantiateAny(storyboard, identifier);
    if (screen && navigation) navigation->pushViewController(screen, true);
  };
  switch (kind) {
    case 1:
      if (permission && permission->membercard_permission) return push("MemberCard", "membercards");
      return showAlert();
    case 2:
      return push("CustomerTag", "tag");
    case 3:
      if (permission && permission->point_permission) return push("CustomerIntegral", "integral");
      return showAlert();
    default:
      return;
  }
}

void MZCustomerViewController::showAlert() {
  std::weak_ptr<MZCustomerViewController> weak = self();
  auto sheet = MZBlockActionSheet::initWithTitle(
      kUpgradeTitle,
      [weak](long index) {
        auto self = weak.lock();
        // Index 0 alone opens the guide page. The navigation controller is looked up at answer
        // time, as the sheet may have been open for a while.
        if (!self || index != 0) return;
        auto page = MZWebViewController::webViewWithUrl(MZURLHelper::bbsUserPermissionGuideURL());
        if (auto navigation = self->navigationController(); navigation && page) navigation->pushViewController(page, true);
      },
      std::string(kUpgradeLater), std::string(kUpgradeGuide), std::nullopt);
  sheet->showInView(view());
}

void MZCustomerViewController::scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) {
  // Puts the keyboard away only on screens up to 568 points high, where it takes much of the list,
  // and only if the list glides on after the finger lifts. A 667 high screen keeps it.
  if (willDecelerate && platform::Screen::main().bounds().height() <= 568 && searchBar) searchBar->resignFirstResponder();
}

// ---- search

bool MZCustomerViewController::searchBarShouldBeginEditing(platform::SearchBar&) {
  // Set before the navigation bar is hidden, because hiding it can bring a layout pass, and
  // updateScrollViewInsets must by then leave the table's frame alone.
  isSearching = true;
  auto navigation = navigationController();
  if (navigation && !navigation->isNavigationBarHidden()) {
    navigation->setNavigationBarHidden(true, true);
    // The empty-inbox signs would stand in the way of the search view. They come back through
    // checkEmptyListInTableview when the search ends.
    MZViewControllerLoader::removeEmptyIndicatorFromView(tableview);
    if (auto label = tableview->viewWithTag(Model::kEmptyLabelTag)) label->removeFromSuperview();
  }
  return true;
}

void MZCustomerViewController::searchDisplayControllerDidBeginSearch(platform::SearchDisplayController& controller) {
  if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
  controller.searchResultsTableView()->setHidden(true);
  // As the phone lays an active search: the field just below the status bar, the search view
  // over the rest of the tab. The inbox keeps only its field in view while the search lasts.
  const auto bounds = view()->bounds();
  // The field is the table's header, so the table must be at its top before it shrinks to the
  // field's height; scrolled down, the field would be out of sight.
  tableview->setContentOffset({0, 0});
  tableview->setFrame(platform::Rect(0, kStatusBarHeight, bounds.width(), kSearchBarHeight));
  // Starts exactly where the shrunken table ends, so the two neither overlap nor leave a gap.
  searchViewController->placeOver(*view(), kStatusBarHeight + kSearchBarHeight);
  view()->addSubview(searchViewController->defaultTableview());
  searchViewController->reloadDefaultTableSource();
  addEmptyTopView();
}

void MZCustomerViewController::searchDisplayControllerWillShowResultsTable(platform::SearchDisplayController& controller,
                                                                            platform::TableView& table) {
  ViewControllerSearch::searchDisplayControllerWillShowResultsTable(controller, table);
  // Set after the shared setup so that these values win. A view 667 high gives 667 - 20 + 49 =
  // 696. The table stays hidden, since the matches are shown elsewhere.
  table.setFrame(platform::Rect(0, 20, view()->bounds().width(), view()->bounds().height() - 20 + 49));
  table.setHidden(true);
}

// Typed text takes the default table away and starts a search. Cleared text brings that table back
// with fresh contents and returns false, so the results table isn't reloaded for an empty word.
bool MZCustomerViewController::searchDisplayControllerShouldReloadForSearchString(platform::SearchDisplayController& controller,
                                                                                  const std::string& text) {
  if (!text.empty()) {
    searchViewController->defaultTableview()->removeFromSuperview();
    shouldReloadTableForSearchString(text, controller);
    return true;
  }
  auto results = controller.searchResultsTableView();
  // Setting the offset to its own value without animation stops a scroll that is still running.
  results->setContentOffset(results->contentOffset(), false);
  searchViewController->reloadDefaultTableSource();
  view()->addSubview(searchViewController->defaultTableview());
  return false;
}

void MZCustomerViewController::searchBarSearchButtonClicked(platform::SearchBar& bar) {
  searchViewController->loadSearchDataWithKeyword(bar.text());
}

// Reverses the steps of the search's start. isSearching is cleared first so that layout passes may
// size the table again, for instance the one the returning navigation bar can cause.
void MZCustomerViewController::searchDisplayControllerDidEndSearch(platform::SearchDisplayController&) {
  isSearching = false;
  searchViewController->defaultTableview()->removeFromSuperview();
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, true);
  std::weak_ptr<MZCustomerViewController> weak = self();
  // Grows the table back from the field's height to its full place. The empty-list check waits for
  // the end of the animation, so its sign is placed in a table of the final size.
  platform::View::animate(
      0.1, [weak] { if (auto self = weak.lock()) self->layoutTable(); },
      [weak](bool) {
        if (auto self = weak.lock()) self->viewModel->checkEmptyListInTableview(self->tableview);
      });
  removeEmptyTopView();
  if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(false);
}
