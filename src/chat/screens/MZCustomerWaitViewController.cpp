/*
 * Shows the waiting customers in one table fed from three sources: rows the message data manager
 * already holds, pages asked for through the list binding, and events pushed over the socket.
 * viewDidLoad seeds the table and binds the list; a page request then reads offset_wait, and
 * answered() moves that offset on and sets the title. New row sets go to the list's loader, which
 * hands them to showRows, and that fills dataArray and rebuilds the table's section model.
 * Callbacks hold the screen weakly, so a reply that outlives the screen finds nothing to change.
 */
#include "chat/screens/MZCustomerWaitViewController.h"

#include <algorithm>
#include <regex>

#include "chat/MZConversationList.h"
#include "chat/MZMessageDataManager.h"
#include "chat/MZSocketManager.h"
#include "chat/MZTeamFansService.h"
#include "chat/screens/MZChatScreens.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationNotifications.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZServiceEnvironment.h"
#include "service/PLServiceError.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"
#include "ui/UITableView+Background.h"

namespace {

// Returns a copy of the vector, or an empty one when the manager has no list yet. The entries are
// shared pointers, so the caller may add or drop entries freely, but a change to a row's fields
// shows in the manager's list too.
std::vector<MZCustomerWaitViewController::Row> waitingRows() {
  const auto& shared = MZMessageDataManager::sharedInstance().waitingRows();
  return shared ? *shared : std::vector<MZCustomerWaitViewController::Row>{};
}

}  // namespace

void MZCustomerWaitViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZCustomerWaitViewController>(); });
}

// Just an exact zero drops the parentheses. A negative count is printed with its sign, a form the
// pattern in titleAfterDelete reads back.
std::string MZCustomerWaitViewController::titleForCount(std::int64_t count) {
  return count != 0 ? std::string(kTitle) + "(" + std::to_string(count) + ")" : std::string(kTitle);
}

// Works from the title text because the title can hold the server's total, which may be larger
// than the number of rows loaded. "待接待(12)" becomes "待接待(11)", and "待接待(1)" becomes the plain
// title.
std::string MZCustomerWaitViewController::titleAfterDelete(const std::string& title) {
  // Built once and kept, as compiling a regex is slow. regex_match needs the whole title to fit,
  // so text before or after the count makes the title stay as it is.
  static const std::regex counted(std::string(kTitle) + R"(\((-?\d+)\))");
  std::smatch match;
  if (!std::regex_match(title, match, counted)) return title;
  std::int64_t count = 0;
  try {
    // A run of digits too long for the integer type makes stoll throw; the title is then returned
    // unchanged.
    count = std::stoll(match[1].str());
  } catch (const std::exception&) {
    return title;
  }
  return titleForCount(count - 1);
}

// Needs a shared_ptr to own the screen already, so it can't be used in a constructor.
std::shared_ptr<MZCustomerWaitViewController> MZCustomerWaitViewController::self() {
  return std::static_pointer_cast<MZCustomerWaitViewController>(shared_from_this());
}

void MZCustomerWaitViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  // The list is laid from the navigation bar's bottom down: a row scrolled up leaves sight at the
  // bar's edge rather than lying under it and the status bar above it.
  setExtendsUnderTopBars(false);
  view()->setBackgroundColor(platform::Color::whiteColor());
  // Rows known before any request give the table and the title something to show while the first
  // page is on its way.
  const auto seeded = waitingRows();
  setTitle(seeded.empty() ? std::string(kTitle) : titleForCount(static_cast<std::int64_t>(seeded.size())));

  tableView = std::make_shared<platform::TableView>(view()->bounds());
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->registerCell(MZWaitCell::kIdentifier, [](const std::string& id) { return std::make_shared<MZWaitCell>(id); });
  viewModel = std::make_shared<PLSTableViewModel>();
  tableView->setDataSource(viewModel);
  tableView->setDelegate(viewModel);
  tableView->setTableFooterView(std::make_shared<platform::View>());
  view()->addSubview(tableView);
  dataArray = seeded;

  // The list, the refresh control and the view model are owned by the screen and keep these
  // callbacks, so a strong pointer in them would form a cycle and the screen would not be freed.
  std::weak_ptr<MZCustomerWaitViewController> weak = self();
  List::Source source;
  source.pageSize = kPageSize;
  // A short later page may still be followed; only an empty one ends the list.
  source.hasMoreAfter = [](std::size_t page, std::size_t count) {
    // With pages of 20, a first page of 20 promises more and one of 19 ends the list; from the
    // second page on, 3 rows still promise more and 0 ends it.
    return page <= 1 ? count == static_cast<std::size_t>(kPageSize) : count > 0;
  };
  source.key = &MZConversationList::keyOf;
  // The server is asked by offset, not by page number: request.page serves here just to tell a
  // first page from a later one. When the screen has gone, the request is abandoned instead of
  // being left without an outcome.
  source.fetch = [weak](const MZListRequest& request, platform::Completion<List::Reply> done) {
    auto self = weak.lock();
    if (!self) return done.abandon();
    const bool first = request.page <= 1;
    if (first) {
      // A refresh starts again from the top, however far the list had been paged before.
      self->offset_wait = 0;
      MZViewControllerLoader::removeEmptyIndicatorFromView(self->view());
    }
    MZTeamFansService::getWaitFansListWithLimit(
        kPageSize, self->offset_wait,
        {[weak, done, first](platform::Result<MZWaitFansPage> reply) {
           if (!reply) {
             auto failure = reply.error();
             // A refusal says the list's own words, whatever the server wrote.
             if (PLServiceError::isServerResponseError(failure)) failure.message = kFetchFailed;
             return done(List::Reply(std::move(failure)));
           }
           // Must be stored before done is called, since answered() reads it for the title. A
           // later page's count is passed over.
           if (auto self = weak.lock(); self && first) self->pageCount_ = reply->count;
           List::Items rows;
           for (const auto& row : reply->list.data_list) rows.push_back(std::make_shared<MZUserMessageModel>(row));
           done(List::Reply(std::move(rows)));
         },
         "waiting customers"});
  };
  source.answered = [weak](const MZListRequest& request, std::span<const Row>, const std::optional<platform::Error>& failure) {
    if (auto self = weak.lock()) self->answered(request, failure);
  };
  list = List::bind(self(), tableView, std::move(source), &MZCustomerWaitViewController::showRows,
                    MZListLook().error(kRequestFailed).noMore("").network().waitPastCopy().ownPlaceholder());
  if (!dataArray.empty()) list->loader()->setItems(dataArray);
  // offset_wait is still 0 here, so loading a further page now would ask for the first rows a
  // second time.
  setLoadMoreEnabled(false);
  initTableDataSource();
  navigationItem().setBackBarButtonItem(std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  refreshControl = std::make_shared<platform::RefreshControl>();
  refreshControl->setTintColor(platform::Color::rgb255(80, 80, 80));
  refreshControl->addAction(platform::kValueChanged, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->refresh();
  });
  tableView->setRefreshControl(refreshControl);
  addTableTopView(*tableView);
}

void MZCustomerWaitViewController::updateScrollViewInsets() {
  platform::ViewController::updateScrollViewInsets();
  // The list's footer, set up with the list, shows its top as a list under the bar would have it;
  // a list at rest above its top edge goes back to it.
  const bool refreshing = refreshControl && refreshControl->isRefreshing();
  // A drag or a running refresh holds the list above its top edge on purpose, so both are left
  // alone. With a top inset of 0, an offset of -64 goes back to 0, while a list scrolled down to
  // 120 stays there.
  if (tableView && !refreshing && !tableView->isDragging() && tableView->contentOffset().y < -tableView->contentInset().top) {
    tableView->setContentOffset({tableView->contentOffset().x, -tableView->contentInset().top});
  }
}

// Runs on each appearance, so coming back from a chat fetches the first page again and renews the
// subscriptions.
void MZCustomerWaitViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  std::weak_ptr<MZCustomerWaitViewController> weak = self();
  // The token lives from here to viewWillDisappear, so a return to the foreground refetches just
  // while this screen is the one showing.
  foreground_ = platform::NotificationCenter::defaultCenter().addObserver(platform::kApplicationWillEnterForegroundNotification,
                                                                         [weak](const auto&) {
                                                                           if (auto self = weak.lock()) self->initData();
                                                                         });
  initData();
  initSocketAndApns();
  initReceiveBlock();
}

// The socket subscriptions are not dropped here: pushed rows go on reaching the screen while a
// chat covers it.
void MZCustomerWaitViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  foreground_.reset();
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
  MZViewControllerLoader::dismiss();
}

void MZCustomerWaitViewController::initSocketAndApns() { MZSocketManager::sharedInstance()->initSocket(); }

// Called on each appearance, hence the clearing first: without it, every return to the screen
// would add another pair of subscriptions and one event would be handled several times.
void MZCustomerWaitViewController::initReceiveBlock() {
  auto socket = MZSocketManager::sharedInstance();
  std::weak_ptr<MZCustomerWaitViewController> weak = self();
  // The dispatcher sends both on the main loop; the screen hears them for as long as it lives.
  socketSubscriptions_.clear();
  socketSubscriptions_.add(socket->conversationChanged.subscribe([weak](const MZSocketManager::ConversationChange& change) {
    if (auto self = weak.lock()) self->socketMessage(change.row, change.waiting);
  }));
  socketSubscriptions_.add(socket->waitReceived.subscribe([weak](const MZSocketManager::WaitNotice& notice) {
    if (auto self = weak.lock()) self->receptionNotice(notice.text, notice.uid);
  }));
}

// The list exists from viewDidLoad on; an earlier call does nothing.
void MZCustomerWaitViewController::initData() {
  if (list) list->refresh();
}

void MZCustomerWaitViewController::refresh() { initData(); }

void MZCustomerWaitViewController::tryLoadMoreData() {
  if (list) list->loadMore();
}

// Settles what follows a page request: the refresh control, whether more can be loaded, the offset
// of the next request and the title.
void MZCustomerWaitViewController::answered(const MZListRequest& request, const std::optional<platform::Error>& failure) {
  const bool first = request.page <= 1;
  if (first && refreshControl) refreshControl->endRefreshing();
  // The offset is not moved on a failure, so the next attempt asks for the same page.
  if (failure) {
    // Asking again would be refused again; a lost connection may come back.
    if (PLServiceError::isServerResponseError(*failure)) setLoadMoreEnabled(false);
    return;
  }
  const auto got = list->loader()->lastPageCount();
  if (!first) {
    // An empty later page also leaves the offset where it is, so another try asks at the same
    // place, where new customers may have turned up.
    if (got == 0) return MZServiceEnvironment::showToast(kNoMore);
    // Moves by whole pages, not by rows received: after a full first page and a second one of 15
    // rows the offset is 40, not 35.
    offset_wait += kPageSize;
    return;
  }
  // The title shows the server's total, not the rows loaded: 20 rows out of 57 give "待接待(57)".
  // With no total known it is the plain title.
  setTitle(titleForCount(pageCount_.value_or(0)));
  MZMessageDataManager::sharedInstance().waitingPageRead(dataArray);
  if (got > 0) offset_wait += kPageSize;
}

// dataArray is replaced first, because both calls after it read it.
void MZCustomerWaitViewController::showRows(const std::vector<Row>& rows) {
  dataArray = rows;
  initTableDataSource();
  checkEmptyList();
}

// Rebuilds the single section from dataArray and reloads the whole table. The blocks capture the
// row itself, not its index, so they keep to the same customer when rows above are added or
// removed.
void MZCustomerWaitViewController::initTableDataSource() {
  if (!viewModel || !tableView) return;
  viewModel->sectionModelArray.clear();
  auto section = PLSTableViewSectionModel::make(0, 0);
  std::weak_ptr<MZCustomerWaitViewController> weak = self();
  for (const auto& row : dataArray) {
    auto cellModel = PLSTableViewCellModel::make(kRowHeight);
    cellModel->renderBlock = [weak, row](platform::IndexPath indexPath, platform::TableView& table) {
      auto cell = table.dequeueReusableCell(MZWaitCell::kIdentifier, indexPath);
      if (auto wait = std::dynamic_pointer_cast<MZWaitCell>(cell)) {
        wait->setViewsByMessage(row);
        // The cell's own buttons report to the screen through this delegate, which ends in
        // waitCellTappedButton.
        if (auto self = weak.lock()) wait->swipeDelegate = std::static_pointer_cast<MZWaitCellDelegate>(self);
      }
      cell->setSelectionStyle(platform::CellSelectionStyle::Default);
      return cell;
    };
    cellModel->selectionBlock = [weak, row](platform::IndexPath indexPath, platform::TableView& table) {
      table.deselectRow(indexPath, true);
      if (auto self = weak.lock()) self->openChat(row);
    };
    // The row's one swipe button, "删除".
    cellModel->canEdit = true;
    cellModel->editingStyle = platform::CellEditingStyle::Delete;
    cellModel->deleteConfirmationButtonTitle = MZWaitCell::kDeleteTitle;
    cellModel->commitEditBlock = [weak, row](platform::IndexPath indexPath, platform::TableView& table, platform::CellEditingStyle) {
      auto self = weak.lock();
      if (!self) return;
      // The cell is used just while it still shows this row. One that has scrolled out of sight,
      // or been reused for another customer, is passed over and the question is asked for the row
      // directly.
      if (auto cell = std::dynamic_pointer_cast<MZWaitCell>(table.cellForRow(indexPath)); cell && cell->message == row) {
        cell->tapRightButton(0);
      } else {
        self->askToDelete(row);
      }
    };
    section->cellModelArray.push_back(cellModel);
  }
  // Added even when there are no rows, so the table then has one empty section.
  viewModel->sectionModelArray.push_back(section);
  tableView->reloadData();
  tableView->setTableFooterView(std::make_shared<platform::View>());
}

void MZCustomerWaitViewController::checkEmptyList() {
  if (!dataArray.empty()) {
    MZViewControllerLoader::removeEmptyIndicatorFromView(view());
    return;
  }
  const auto nav = navigationController();
  // The blocking view is looked for in the navigation controller's view or, without one, in the
  // parent view. With neither, nothing blocks the placeholder.
  const auto container = nav ? nav->view() : view()->superview() ? view()->superview()->shared_from_this() : nullptr;
  if (container && container->viewWithTag(kPlaceholderBlockTag)) return;
  MZViewControllerLoader::addEmptyIndicatorIn(view(), kEmptyText, kEmptyPrefix);
}

// Answers false while the table or its bottom loading control does not exist.
bool MZCustomerWaitViewController::isLoadMoreEnabled() const {
  auto control = tableView ? infiniteScrollingViewForPosition(*tableView, TrelInfiniteScrollingPositionBottom) : nullptr;
  return control && control->enabled();
}

// Uses tableView unchecked, so it may be called only after viewDidLoad has made the table.
void MZCustomerWaitViewController::setLoadMoreEnabled(bool enabled) {
  if (auto control = infiniteScrollingViewForPosition(*tableView, TrelInfiniteScrollingPositionBottom)) control->setEnabled(enabled);
}

void MZCustomerWaitViewController::openChat(const Row& row) {
  auto made = platform::ScreenRegistry::shared().instantiate(MZChatViewController::kStoryboard, MZChatViewController::kIdentifier);
  if (!made) return platform::logError("waiting customers: " + made.error().describe());
  auto chat = std::dynamic_pointer_cast<MZChatViewController>(*made);
  auto nav = navigationController();
  if (!chat || !nav) return;
  // Filled in before the push, so that the chat has its customer when its view loads.
  chat->is_read = false;
  chat->userMessage = row;
  chat->user.reset();
  nav->pushViewController(chat, true);
}

// ---- pushed events

void MZCustomerWaitViewController::socketMessage(const Row& row, bool isWait) {
  // The pushed row only signals a change: the rows are taken whole from the manager, which must
  // therefore hold the new customer before the signal is sent.
  if (row && isWait) {
    MZViewControllerLoader::removeEmptyIndicatorFromView(view());
    const auto rows = waitingRows();
    setTitle(titleForCount(static_cast<std::int64_t>(rows.size())));
    list->loader()->setItems(rows);
    setLoadMoreEnabled(rows.size() == static_cast<std::size_t>(kPageSize));
  }
}

// Changes the message text of the first row with this uid, without moving it in the list. Notices
// for customers not in the list are dropped.
void MZCustomerWaitViewController::receptionNotice(const std::string& text, const std::string& uid) {
  if (text.empty() || uid.empty()) return;
  auto found = std::find_if(dataArray.begin(), dataArray.end(), [&](const Row& row) { return row && row->uid == uid; });
  if (found == dataArray.end()) return;
  (*found)->content = text;
  initTableDataSource();
}

// ---- deleting

bool MZCustomerWaitViewController::waitCellTappedButton(MZWaitCell& cell, long index) {
  // Index 0 is the delete button, the one the edit block presses as well. A cell without a message
  // has no customer to delete.
  if (index != 0 || !cell.message) return false;
  askToDelete(cell.message);
  return true;
}

void MZCustomerWaitViewController::askToDelete(const Row& row) {
  // Keeps the row while the question is open; deleteSelected picks it up once the user agrees.
  selectedUser = row;
  std::weak_ptr<MZCustomerWaitViewController> weak = self();
  PLAlertView::showAlertViewWithTitle(kDeleteQuestion, "", "取消", {"确定"}, [weak](const PLPlatformAlert&, long index) {
    auto self = weak.lock();
    // Index 0 stands for "确定", the first title of the list; another answer leaves the customer in
    // place.
    if (!self || index != 0) return;
    self->deleteSelected();
  });
}

void MZCustomerWaitViewController::deleteSelected() {
  const Row row = selectedUser;
  if (!row) return;
  std::weak_ptr<MZCustomerWaitViewController> weak = self();
  // The row confirmed is the one removed, whatever `selectedUser` is when the reply comes.
  MZTeamFansService::deleteWaitFansWithUid(
      row->uid, row->register_type, std::to_string(row->m_id),
      {[weak, row](platform::Result<void> deleted) {
         auto self = weak.lock();
         // A failed deletion leaves the title and the rows as they were.
         if (!deleted || !self) return;
         self->setTitle(titleAfterDelete(self->title()));
         // Works on a copy, because dataArray is replaced by showRows when the loader gets the new
         // rows.
         auto rows = self->dataArray;
         // Compares pointers, so what is removed is the very object confirmed, not another row
         // with equal contents.
         rows.erase(std::remove(rows.begin(), rows.end(), row), rows.end());
         MZMessageDataManager::sharedInstance().waitingCustomerDeleted(row);
         self->list->loader()->setItems(rows);
         // Relies on setItems having already run showRows, so that dataArray is the shortened
         // list. Removing the last row then shows the wording about customers.
         if (self->dataArray.empty()) MZViewControllerLoader::addEmptyIndicatorIn(self->view(), kEmptyAfterDelete, kEmptyPrefix);
       },
       "delete waiting customer"});
}
