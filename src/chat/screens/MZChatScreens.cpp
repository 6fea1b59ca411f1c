/*
 * Fills and pages the message list of one conversation, which is kept in items with its pictures
 * in images. The stored page is drawn first, then the server's newest page is merged into it, and
 * messages from the socket are appended at the bottom. Pulling at the top fetches older messages,
 * from the store while messageStatus says it can supply them and from the server afterwards.
 * setNewIds has to follow such a change of the list, because the next server request is built from
 * m_id and limit. Callbacks from the store, the server and the socket hold the screen weakly and
 * do nothing once it is gone.
 */
#include "chat/screens/MZChatScreens.h"

#include <algorithm>
#include <cmath>

#include "account/MZKeyChainController.h"
#include "chat/CoreDataManagerMessage.h"
#include "chat/CoreDataManagerUser.h"
#include "chat/MZChatService.h"
#include "chat/MZHistoryMessageHelper.h"
#include "chat/MZMessageDataManager.h"
#include "chat/MZSKMessageReceiveModel.h"
#include "chat/MZSocketMessageModel.h"
#include "chat/screens/FunctionsBoard.h"
#include "chat/screens/MZChatBubbleCell.h"
#include "chat/screens/MZChatInfoController.h"
#include "chat/screens/MZCustomerNoticeController.h"
#include "chat/screens/MZCustomerWaitViewController.h"
#include "chat/screens/MZNewsListController.h"
#include "chat/screens/MZQuickReplyViewController.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableViewCell.h"
#include "service/MZErrorToast.h"
#include "service/MZPreferenceDataManager.h"
#include "service/MZServiceEnvironment.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

// Picks the size of the first server page so that it covers the unread messages, between 10 and
// 40, and the row count that page must exceed before paging is turned on. For example, 5 unread
// gives limit 10 and message_min 2, 25 gives 25 and 3, and 60 gives 40 and 10. A limit that is
// already set is kept, and with a customer record the limit stays 10.
void MZChatViewController::initIds() {
  message_min = 2;
  if (limit != 0) return;
  limit = 10;
  if (user || !userMessage) return;
  const auto unread = userMessage->message_unread_count;
  if (unread >= 40) {
    limit = 40;
    message_min = 10;
  } else if (unread >= 11) {
    limit = unread;
    message_min = 3;
  }
}

// The order matters: uid must be settled before loadInitMessage and initReceiveBlock use it, and
// the table must exist before paging is attached to it.
void MZChatViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  // The invitation strip and the messages are laid from the navigation bar's bottom down: the
  // navigation lays the view there, so a message scrolled up leaves sight at the bar's edge.
  setExtendsUnderTopBars(false);
  view()->setBackgroundColor(platform::Color::whiteColor());
  // The customer record: the customer when the profile opened the chat, else the conversation row.
  if (uid.empty() || register_type.empty()) {
    // One empty field is enough to refill all three, so that uid, register_type and external_id
    // come from the same record. With neither record they stay as they were.
    if (user) {
      uid = user->uid;
      register_type = user->register_type.value_or("");
      external_id = user->external_id;
    } else if (userMessage) {
      uid = userMessage->uid;
      register_type = userMessage->register_type.value_or("");
      external_id = userMessage->external_id;
    }
  }
  // The stored page is read on its own queue while the views below are made.
  loadInitMessage();
  leftBubbleImage = MZChatBubbleCell::bubblePicture(MZChatBubbleCell::kLeftBubblePicture);
  rightBubbleImage = MZChatBubbleCell::bubblePicture(MZChatBubbleCell::kRightBubblePicture);
  initTitleView(user ? user->nickname : userMessage ? userMessage->nickname : std::string());
  auto table = std::make_shared<platform::TableView>(view()->bounds());
  table->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  table->setBackgroundColor(platform::Color::clear());
  // A message is acted on by its bubble and its avatar; a tap on the row itself selects nothing.
  table->setAllowsSelection(false);
  for (const char* id : {MZChatBubbleCell::kCellTime, MZChatBubbleCell::kCellOther, MZChatBubbleCell::kCellMe,
                         MZChatBubbleCell::kCellChatAdmin, MZChatBubbleCell::kCellNews}) {
    table->registerCell(id, [](const std::string& identifier) { return std::make_shared<MZChatBubbleCell>(identifier); });
  }
  auto self = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  // The paging handler is kept with the table, which sits in this screen's own view tree, so a
  // strong reference in it would keep the screen alive for good.
  std::weak_ptr<MZChatViewController> weak = self;
  table->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
  table->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
  view()->addSubview(table);
  // chatTable does not own the table, so each later use locks it and has to cope with null.
  chatTable = table;
  initInputViews();
  initIds();
  has_newMessage = false;
  addInfiniteScrollingWithActionHandler(
      *table,
      [weak] {
        if (auto screen = weak.lock()) screen->loadMoreData();
      },
      TrelInfiniteScrollingPositionTop);
  // Paging stays off until initDataFromHttpGet has a first page with more than message_min
  // messages.
  setLoadMoreEnabled(false);
  // Subscribed before the socket is started, so that nothing delivered after the start misses the
  // handler.
  initReceiveBlock();
  MZSocketManager::sharedInstance()->initSocket();
  customNaviRightBarItem();
  table->setTableFooterView(std::make_shared<platform::View>(platform::Rect(0, 0, view()->bounds().width(), 1)));
  initHintView();
  const auto registerTypeOf = [](const auto& record) { return record ? record->register_type.value_or("") : std::string(); };
  // The test looks at the two records and not at the screen's own register_type, so a type set by
  // the opener does not prevent the call.
  if (registerTypeOf(user).empty() && registerTypeOf(userMessage).empty()) getFanDetail();
  putCopiedString();
}

void MZChatViewController::viewDidLayoutSubviews() {
  platform::ViewController::viewDidLayoutSubviews();
  // The view takes its height below the bar once the navigation lays it: the input stays at its foot.
  layoutInput();
}

// Pairs with viewWillDisappear, which drops the keyboard registration. Both run again whenever
// another screen covers this one and closes, so what is set up here must bear repeating.
void MZChatViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  isDidApear = false;
  registerForKeyboardNotifications();
  MZSocketManager::sharedInstance()->initSocket();
}

void MZChatViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  isDidApear = true;
}

void MZChatViewController::viewWillDisappear(bool animated) {
  isDidApear = false;
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
  MZViewControllerLoader::dismissInView(view());
  playerStopPlay();
  deregisterFromKeyboardNotifications();
  // Applies only once receive has appended a live message. A last row that carries no message is
  // skipped.
  if (has_newMessage && !items.empty() && items.back()->message) {
    MZMessageDataManager::sharedInstance().messageUpdateContent(*items.back()->message);
  }
  platform::ViewController::viewWillDisappear(animated);
}

// The parent is null only on removal. viewWillDisappear cannot do this work, because it also runs
// when a screen is merely pushed on top.
void MZChatViewController::willMoveToParentViewController(platform::ViewController* parent) {
  platform::ViewController::willMoveToParentViewController(parent);
  // Leaving the stack: the dispatcher stops handing this conversation to the screen.
  if (!parent) shown_.clear();
}

void MZChatViewController::setLoadMoreEnabled(bool enabled) {
  if (auto table = chatTable.lock()) {
    if (auto control = infiniteScrollingViewForPosition(*table, TrelInfiniteScrollingPositionTop)) control->setEnabled(enabled);
  }
}

bool MZChatViewController::canLoadMore() const {
  auto table = chatTable.lock();
  if (!table) return false;
  auto control = infiniteScrollingViewForPosition(*table, TrelInfiniteScrollingPositionTop);
  return control && control->enabled();
}

void MZChatViewController::stopLoadMore() {
  if (auto table = chatTable.lock()) {
    if (auto control = infiniteScrollingViewForPosition(*table, TrelInfiniteScrollingPositionTop)) control->stopAnimating();
  }
}

void MZChatViewController::scrollToBottomNow() {
  auto table = chatTable.lock();
  // With no rows the index below would be 0 - 1 = -1, which is no valid row.
  if (!table || items.empty()) return;
  table->scrollToRow(platform::IndexPath::forRow(static_cast<long>(items.size()) - 1, 0), platform::TableScrollPosition::Bottom,
                     false);
}

// The scroll waits for the reload's callback, because the last row has to be known to the table
// before it can be scrolled to.
void MZChatViewController::reloadAtBottom() {
  if (auto table = chatTable.lock()) table->reloadData([this](platform::TableView&) { scrollToBottomNow(); });
}

// Starts from nothing and shows up to ten stored messages. The copy in firstCachedMessageArray
// stays as read, newest first, and handleInitRemoteMessage later compares the server's page with
// it. If the read fails the copy stays empty and the server's page is shown instead.
void MZChatViewController::loadInitMessage() {
  firstCachedMessageArray.clear();
  items.clear();
  images.clear();
  std::weak_ptr<MZChatViewController> weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  CoreDataManagerMessage::readHistoryMessagesConcurrencyWithOffset(
      0, 10, uid,
      {[weak](platform::Result<CoreDataManagerMessage::Page> page) {
         auto self = weak.lock();
         if (!self) return;
         if (!page) {
           // The back end's page follows all the same.
           platform::logError("chat store read failed: " + page.error().describe());
         } else {
           for (const auto& row : page->data) {
             if (row) self->firstCachedMessageArray.push_back(*row);
           }
           auto lists = MZBubbleCellModel::getBubbleArrayFromDialogList(self->firstCachedMessageArray, self->items, self->images);
           self->items = std::move(lists.items);
           self->images = std::move(lists.images);
           self->reloadAtBottom();
         }
         // The back end is asked once the stored page is on screen, not before it is drawn.
         platform::DispatchQueue::main().async([weak] {
           // Reached after a failed read as well, since it stands outside the branches above.
           if (auto screen = weak.lock()) {
             screen->initDataFromHttpGet();
             screen->showChatButton();
           }
         });
       },
       "chat stored messages"});
}

// Builds the request for both the newest and the older pages from the state at the time of the
// call: after setNewIds that is a limit of 10 and the id of the topmost message. The first load
// passes "1" for markAll, older pages pass none.
MZHistoryMessageHelper MZChatViewController::historyRequest(std::optional<std::string> markAll) const {
  const std::string autoreply = MZPreferenceDataManager::sharedInstance().isOnFromUserInfoWithItem("2") ? "1" : "0";
  const bool isNew = userMessage && userMessage->is_new.value_or(false);
  return MZHistoryMessageHelper(uid, register_type, kHistoryFields, std::to_string(limit), std::to_string(m_id), isNew, is_read,
                                autoreply, std::move(markAll));
}

// Lowers the total of unread chats once this conversation has been fetched. The row's own count
// wins if it is at least 1 and the type is "chat" or "own": a total of 12 with 5 in the row
// becomes 7, and markedCount is ignored. Otherwise markedCount is taken off both the total and the
// row; a total of 2 with 3 marked ends at 0. A missing total counts as 0.
void MZChatViewController::settleUnread(std::int32_t markedCount) {
  auto& unread = MZMessageDataManager::sharedInstance();
  const auto total = unread.messages_unread_chat().value_or(0);
  // The total never goes below 0, whatever the row or the reply claims.
  auto settle = [&](std::int64_t read) {
    unread.setMessages_unread_chat(std::max<std::int64_t>(0, total - std::max<std::int64_t>(0, read)));
  };
  if (userMessage && userMessage->message_unread_count >= 1 && (userMessage->type == "chat" || userMessage->type == "own")) {
    platform::logInfo("found a unread!");
    settle(userMessage->message_unread_count);
    // Zeroed after use, so that a later reply does not take the same messages off the total again.
    userMessage->message_unread_count = 0;
  } else if (markedCount >= 1) {
    settle(markedCount);
    if (userMessage) userMessage->message_unread_count = std::max(0, MZUserMessageModel::unreadCount(userMessage->message_unread_count) - markedCount);
  }
}

// Asks for the newest page and reconciles it with the stored rows already on screen.
void MZChatViewController::initDataFromHttpGet() {
  std::weak_ptr<MZChatViewController> weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  MZChatService::getHistoryMessageWithHistoryMessageHelper(
      historyRequest(std::string("1")),
      {[weak](platform::Result<MZSocketMessageResponse> page) {
         auto self = weak.lock();
         if (!self) return;
         MZViewControllerLoader::dismissInView(self->view());
         platform::Application::shared().setNetworkActivityIndicatorVisible(false);
         // Done for every outcome. Only the last line of this callback can turn paging on again,
         // so a failed or empty reply leaves it off.
         self->setLoadMoreEnabled(false);
         if (!page) {
           MZErrorToast::show(page.error(), std::string("服务器请求错误"));
           return;
         }
         // is_new is part of the request, so it is cleared only after a successful reply; after a
         // failure the next request still carries it.
         if (self->userMessage && self->userMessage->is_new.value_or(false)) {
           self->userMessage->is_new = false;
           CoreDataManagerUser::updateMessageStatus(self->userMessage->uid);
         }
         self->is_read = false;
         const auto& list = page->data.data_list;
         if (list.empty()) {
           platform::logInfo("Chat load: Empty list");
           // An empty server page clears the stored rows too, hence the plain reload with no
           // scrolling.
           self->handleInitRemoteMessage({});
           if (auto table = self->chatTable.lock()) table->reloadData();
           return;
         }
         self->settleUnread(page->data.marked_count);
         // False means that the rows on screen already match the page, so scrolling is enough and
         // the table is not redrawn.
         const bool changed = self->handleInitRemoteMessage(list);
         self->setNewIds();
         if (changed) {
           self->reloadAtBottom();
         } else {
           self->scrollToBottomNow();
         }
         // With message_min 2, three messages turn paging on and two do not. After 25 unread,
         // where it is 3, four are needed.
         self->setLoadMoreEnabled(static_cast<std::int64_t>(list.size()) > self->message_min);
       },
       "chat history"});
}

// Saves a server page and takes over the status that comes back, from which loadMoreData decides
// where to read next. If saving fails, the previous status stays in force.
void MZChatViewController::storePage(const std::vector<MZSocketMessageModel>& page) {
  std::weak_ptr<MZChatViewController> weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  CoreDataManagerMessage::saveMessageArray(page, messageStatus, {[weak](platform::Result<MZMessageStatus> status) {
                                                                   auto self = weak.lock();
                                                                   if (!self) return;
                                                                   if (!status) {
                                                                     platform::logError("chat page not stored: " + status.error().describe());
                                                                     return;
                                                                   }
                                                                   self->messageStatus = *status;
                                                                 },
                                                                 "chat page stored"});
}

// Merges the server's page with the stored one, both newest first, and returns whether the rows
// were rebuilt. With stored ids 10 to 6 and a page of 12 to 3, the result is 12 and 11 from the
// server, 10 to 6 from the store, then 5 to 3 from the server. With a page of 30 to 21 the newest
// stored id 10 is not found, so the page replaces the stored rows.
bool MZChatViewController::handleInitRemoteMessage(const std::vector<MZSocketMessageModel>& page) {
  if (page.empty()) {
    items.clear();
    images.clear();
    return false;
  }
  // Saved even when nothing changes on screen, because the saved page brings the messageStatus
  // without which loadMoreData does nothing.
  storePage(page);
  if (firstCachedMessageArray.empty()) {
    auto lists = MZBubbleCellModel::getBubbleArrayFromDialogList(page, items, images);
    items = std::move(lists.items);
    images = std::move(lists.images);
    return true;
  }
  const auto& newest = firstCachedMessageArray.front();
  const auto& oldest = firstCachedMessageArray.back();
  // Equal length and each server id present in the stored page means there is nothing to merge.
  if (page.size() == firstCachedMessageArray.size()) {
    const bool same = std::all_of(page.begin(), page.end(), [&](const MZSocketMessageModel& m) {
      return std::any_of(firstCachedMessageArray.begin(), firstCachedMessageArray.end(),
                         [&](const MZSocketMessageModel& c) { return c.m_id == m.m_id; });
    });
    if (same) return false;
  }
  std::vector<MZSocketMessageModel> newer;
  bool newestFound = false;
  for (const auto& m : page) {
    // The page runs from new to old, so everything after this message is already stored or belongs
    // to the older part.
    if (m.m_id == newest.m_id) {
      newestFound = true;
      break;
    }
    if (m.created_time > newest.created_time) newer.push_back(m);
  }
  std::vector<MZSocketMessageModel> older;
  bool passedOldest = false;
  for (const auto& m : page) {
    // Tested before the flag is set below, so the oldest stored message itself is not added a
    // second time.
    if (passedOldest && m.created_time < oldest.created_time) older.push_back(m);
    if (m.m_id == oldest.m_id) passedOldest = true;
  }
  std::vector<MZSocketMessageModel> merged;
  if (newestFound) {
    merged = newer;
    merged.insert(merged.end(), firstCachedMessageArray.begin(), firstCachedMessageArray.end());
    merged.insert(merged.end(), older.begin(), older.end());
  } else {
    // The stored rows do not reach the server's newest page: the server's page alone is shown.
    merged = page;
  }
  // Built from empty lists, because merged already contains the stored messages that items was
  // made from; passing the present rows would add them twice.
  auto lists = MZBubbleCellModel::getBubbleArrayFromDialogList(merged, {}, {});
  items = std::move(lists.items);
  images = std::move(lists.images);
  return true;
}

// Takes the topmost message's id as the starting point for the next older server page. Two rows
// are checked because the first may carry no message: if row 0 has none and row 1 holds id 57,
// m_id becomes 57. If neither has one it is 0. The limit returns to 10 however large the first
// page was.
void MZChatViewController::setNewIds() {
  m_id = 0;
  for (std::size_t i = 0; i < std::min<std::size_t>(2, items.size()); ++i) {
    if (items[i]->getCellType() > 0 && items[i]->message) {
      m_id = items[i]->message->m_id;
      break;
    }
  }
  limit = 10;
}

// Chooses the source of older messages. The store is read onward from messageStatus->m_id until
// its coherence is kBoundary or kNothingOlder; from then on the server is asked.
void MZChatViewController::loadMoreData() {
  if (!messageStatus) return;
  if (messageStatus->coherence == MZMessageStatus::kBoundary || messageStatus->coherence == MZMessageStatus::kNothingOlder) {
    return putDataFromHttpGet();
  }
  std::weak_ptr<MZChatViewController> weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  CoreDataManagerMessage::readHistoryMessagesConcurrencyWithMessageId(
      messageStatus->m_id, limit, uid,
      {[weak](platform::Result<CoreDataManagerMessage::Page> page) {
         auto self = weak.lock();
         if (!self || !self->messageStatus) return;
         // An empty page, a failed read and a null last row are treated alike, since none of them
         // gives a message to continue from.
         if (!page || page->data.empty() || !page->data.back()) {
           if (!page) platform::logError("chat store read failed: " + page.error().describe());
           // Nothing older can be read here: the back end has it.
           self->messageStatus->coherence = MZMessageStatus::kNothingOlder;
           return self->putDataFromHttpGet();
         }
         const auto& last = *page->data.back();
         // The last entry of the page is the oldest, so the next stored read continues from it.
         // The page's coherence decides whether that read happens or the server is asked.
         self->messageStatus->m_id = last.m_id;
         self->messageStatus->uid = last.uid;
         self->messageStatus->coherence = static_cast<std::int32_t>(page->coherence);
         std::vector<MZSocketMessageModel> rows;
         for (const auto& row : page->data) {
           if (row) rows.push_back(*row);
         }
         // Counted before items is replaced; keepReadingPosition derives the number of added rows
         // from it.
         const auto before = self->items.size();
         auto lists = MZBubbleCellModel::getBubbleArrayFromDialogList(rows, self->items, self->images);
         self->items = std::move(lists.items);
         self->images = std::move(lists.images);
         self->setNewIds();
         self->keepReadingPosition(before);
         self->stopLoadMore();
       },
       "older stored messages"});
}

// Fetches the messages older than m_id from the server. Each outcome ends the loading animation,
// but only an empty page turns paging off, so after an error the user can pull again.
void MZChatViewController::putDataFromHttpGet() {
  std::weak_ptr<MZChatViewController> weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  MZChatService::getHistoryMessageWithHistoryMessageHelper(
      historyRequest(std::nullopt),
      {[weak](platform::Result<MZSocketMessageResponse> page) {
         auto self = weak.lock();
         if (!self) return;
         if (!page) {
           self->stopLoadMore();
           MZErrorToast::show(page.error(), std::string("服务器请求错误"));
           return;
         }
         if (self->userMessage && self->userMessage->is_new.value_or(false)) {
           self->userMessage->is_new = false;
           CoreDataManagerUser::updateMessageStatus(self->userMessage->uid);
         }
         self->is_read = false;
         if (!page->data.data_list.empty()) {
           const auto before = self->items.size();
           self->storePage(page->data.data_list);
           auto lists = MZBubbleCellModel::getBubbleArrayFromDialogList(page->data.data_list, self->items, self->images);
           self->items = std::move(lists.items);
           self->images = std::move(lists.images);
           self->setNewIds();
           self->keepReadingPosition(before);
         } else {
           platform::logInfo("Chat reload: Reload Empty list");
           // Nothing older is left, so further pulls would only repeat the same request.
           self->setLoadMoreEnabled(false);
         }
         self->stopLoadMore();
       },
       "older chat history"});
}

// Keeps the message being read in place after older rows were put above it, by moving the offset
// down by their height. From 20 to 31 rows, the heights of rows 0 to 10 are added. The running sum
// is cut to a whole number at each step: 40.5 and 60.7 give 40, then 100.
void MZChatViewController::keepReadingPosition(std::size_t before) {
  auto table = chatTable.lock();
  if (!table) return;
  double added = 0;
  if (items.size() > before) {
    for (std::size_t i = 0; i < items.size() - before; ++i) added = std::trunc(added + items[i]->getCellHeight());
  }
  auto offset = table->contentOffset();
  // The callback works on the local offset and sum by reference, so it has to run before
  // reloadData returns. An offset beyond the new content falls back to the top.
  table->reloadData([&](platform::TableView& reloaded) {
    offset.y += added;
    if (offset.y > reloaded.contentSize().height) offset.y = 0;
    reloaded.setContentOffset(offset);
  });
}

// Marks uid as the conversation on display and subscribes to the dispatcher. The old tokens are
// cleared first, so calling this again does not leave two subscriptions that handle a message
// twice.
void MZChatViewController::initReceiveBlock() {
  auto dispatcher = MZSocketManager::sharedInstance();
  shown_.clear();
  shown_.add(dispatcher->showScreen(uid));
  std::weak_ptr<MZChatViewController> weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  // Only this conversation's messages: another chat screen may be alive below this one.
  receiving_.clear();
  receiving_.add(dispatcher->messageReceived.subscribe([weak](const MZSocketManager::ReceivedObject& object) {
    auto self = weak.lock();
    if (!self) return;
    const auto* message = std::get_if<std::shared_ptr<MZSKMessageReceiveModel>>(&object);
    // Only chat messages are filtered here; notices pass through, and receive compares their uid
    // itself.
    if (message && *message && (*message)->uid != self->uid) return;
    self->receive(object);
  }));
}

// Ends the subscription only. The conversation stays marked as shown through shown_.
void MZChatViewController::stopReceiving() { receiving_.clear(); }

// Handles two kinds of object. A JSON notice is either a string shown as a toast or an object
// reporting that an admin left a reception. Anything else is a chat message, which is prepared for
// display, checked for duplicates, saved and appended.
void MZChatViewController::receive(const MZSocketManager::ReceivedObject& object) {
  platform::logInfo("messageReceived");
  if (const auto* notice = std::get_if<nlohmann::json>(&object)) {
    if (notice->is_string()) return MZServiceEnvironment::showToast(notice->get<std::string>());
    if (!notice->is_object()) return;
    // Reads a field as text whether it was sent as a string or an integer, so 42 and "42" compare
    // equal. A missing field or another type gives an empty string.
    const auto text = [&](const char* key) {
      const auto found = notice->find(key);
      if (found == notice->end()) return std::string();
      if (found->is_string()) return found->get<std::string>();
      if (found->is_number_integer()) return std::to_string(found->get<std::int64_t>());
      return std::string();
    };
    std::int64_t releasedBy = 0;
    // std::stoll throws on text that is not a number or is too large; such an id counts as 0.
    try {
      if (!text("release_admin_id").empty()) releasedBy = std::stoll(text("release_admin_id"));
    } catch (const std::exception&) {
      releasedBy = 0;
    }
    const auto me = MZKeyChainController::sharedInstance()->adminId().value_or(0);
    // Drops notices about other conversations and about this admin's own leaving. Without a known
    // admin id, me is 0 and equals a missing release_admin_id, so that notice is dropped too.
    if (text("uid") != uid || me == releasedBy) return;
    if (text("info_type") != "release_own_fans_notice") MZServiceEnvironment::showToast(text("content"));
    showChatButton();
    // Another admin left this reception: a chat info screen above the chat shows the admins anew.
    if (auto navigation = navigationController()) {
      for (const auto& screen : navigation->viewControllers()) {
        if (auto info = std::dynamic_pointer_cast<MZChatInfoController>(screen)) info->reloadChatList();
      }
    }
    return;
  }
  const auto& received = std::get<std::shared_ptr<MZSKMessageReceiveModel>>(object);
  if (!received) return;
  // A copy, because the received object is shared and the content is rewritten below.
  auto incoming = *received;
  if (incoming.message_type == "news") {
    const auto& news = incoming.news_list;
    if (news && !news->empty() && news->front().is_object()) {
      const auto& first = news->front();
      const auto field = [&](const char* key) {
        return first.contains(key) && first[key].is_string() ? first[key].get<std::string>() : std::string();
      };
      // Only the first article is shown, as a link: the title Sale with the address u becomes 【<a
      // href="u">Sale</a>】. Fields that are missing or not strings are left empty.
      incoming.content = "【<a href=\"" + field("url") + "\">" + field("title") + "</a>】";
    } else {
      incoming.content = "【图文】";
    }
  } else if (incoming.message_type == "multicard") {
    // Parsing with exceptions off yields a discarded value for malformed text, which fails
    // is_object, so news_list then stays as received.
    const auto parsed = nlohmann::json::parse(incoming.content, nullptr, false);
    if (parsed.is_object() && parsed.contains("news") && parsed["news"].is_array()) {
      incoming.news_list = parsed["news"].get<std::vector<nlohmann::json>>();
    }
  }
  auto message = MZSocketMessageModel::instanceForReceiveModel(incoming);
  if (!message) return;
  auto model = MZBubbleCellModel::instanceFromMessage(*message);
  // Checked before saving and inserting, so a message that is already in the list is neither
  // stored nor shown again.
  for (const auto& row : items) {
    if (row->isEqual(*model)) {
      platform::logInfo("Duplicated m_id:" + std::to_string(message->m_id));
      return;
    }
  }
  CoreDataManagerMessage::saveMessage(message);
  const auto before = items.size();
  auto lists = MZBubbleCellModel::addItemData(model, items, images);
  items = std::move(lists.items);
  images = std::move(lists.images);
  std::vector<platform::IndexPath> rows;
  // One message can add more than one row, and the table must be told of exactly those: growing
  // from 20 to 22 inserts rows 20 and 21.
  for (auto i = before; i < items.size(); ++i) rows.push_back(platform::IndexPath::forRow(static_cast<long>(i), 0));
  if (auto table = chatTable.lock()) {
    table->insertRows(rows, model->getCellType() == MZBubbleCellModel::kCustomer ? platform::TableRowAnimation::Left
                                                                                 : platform::TableRowAnimation::Right);
  }
  scrollToBottomNow();
  // viewWillDisappear reads this to decide whether to pass on the last message.
  has_newMessage = true;
}

long MZChatViewController::numberOfRows(platform::TableView&, long) { return static_cast<long>(items.size()); }

// A reused cell still holds its previous row, so frame, bubble picture, name and avatar are set
// anew each time, with a null picture for rows without a bubble. Name and avatar are set before
// configCellFromData so that it can use them.
std::shared_ptr<platform::TableViewCell> MZChatViewController::cellForRow(platform::TableView& table, platform::IndexPath path) {
  const auto& model = items.at(static_cast<std::size_t>(path.row));
  const int type = model->getCellType();
  auto cell = std::dynamic_pointer_cast<MZChatBubbleCell>(table.dequeueReusableCell(MZChatBubbleCell::identifierForType(type), path));
  if (!cell) cell = std::make_shared<MZChatBubbleCell>(MZChatBubbleCell::identifierForType(type));
  cell->setFrame(platform::Rect(0, 0, table.frame().width(), model->getCellHeight()));
  // The customer's bubbles on the left picture, the shop's on the right one; rows without a bubble none.
  cell->bubbleIV->setImage(type == MZBubbleCellModel::kCustomer                                    ? leftBubbleImage
                           : type == MZBubbleCellModel::kShop || type == MZBubbleCellModel::kShopNews ? rightBubbleImage
                                                                                                      : nullptr);
  // The customer record: the customer when set, else the conversation row.
  cell->to_nickname = user ? user->nickname : userMessage ? userMessage->nickname : std::string();
  cell->to_avatar = user ? user->avatar.value_or("") : userMessage ? userMessage->avatar.value_or("") : std::string();
  cell->configCellFromData(model, type);
  connectCell(*cell);
  configureInputCell(*cell);
  return cell;
}

// Must give the same height as the cell's frame and the sum in keepReadingPosition, or the list
// would jump when older rows arrive.
std::optional<double> MZChatViewController::heightForRow(platform::TableView&, platform::IndexPath path) {
  return items.at(static_cast<std::size_t>(path.row))->getCellHeight();
}

void MZChatViewController::dismissKeyboard() {
  if (view()) view()->endEditing(true);
}

// Has to run before any of these screens is opened by storyboard and identifier. The chat is
// registered as a factory that makes a new screen per call, and through make_shared, since
// viewDidLoad relies on shared_from_this.
void MZChatScreens::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  registry.registerScreen(MZChatViewController::kStoryboard, MZChatViewController::kIdentifier,
                          [] { return std::make_shared<MZChatViewController>(); });
  MZCustomerWaitViewController::registerScreens();
  MZCustomerNoticeController::registerScreens();
  MZNewsListController::registerScreens();
  MZQuickReplyViewController::registerScreens();
  FunctionsBoard::registerNib();
  MZChatInfoController::registerScreens();
}
