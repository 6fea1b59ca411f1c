/*
 * Keeps the customers tab's conversations in step with the chat store, the pages of the chat back
 * end and the changes heard in between. For a first page the request goes out, the stored rows are
 * listed meanwhile, and the reply then replaces them and is written back to the store. Changes
 * from the dispatcher and from the unread lists share one road, which places the row at once and
 * tells the table in the loop's next turn. Table rows are the list shifted by up to three fixed
 * rows, so the row methods hang on the three flags that show those. Callbacks hold the model
 * weakly, so a `shared_ptr` must own it before it loads or listens.
 */
#include "chat/screens/MZCustomerViewModel.h"

#include "service/MZErrorToast.h"
#include "service/PLServiceError.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "chat/MZChatInfoService.h"
#include "chat/MZChatService.h"
#include "chat/MZMessageDataManager.h"
#include "chat/MZSocketManager.h"
#include "chat/MZTeamFansService.h"
#include "chat/UserMessage.h"
#include "chat/screens/MZWebOnlineCell.h"
#include "platform/foundation/JsonMapper.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "service/CoreDataManager.h"
#include "service/MZPreferenceDataManager.h"
#include "ui/MZListLoader.h"
#include "ui/MZViewControllerLoader.h"

namespace {

constexpr const char* kEntity = "UserMessage";
constexpr long kLinksContainerTag = 101;

// A failure carrying the text the screen shows.
platform::Error failure(const std::string& text) {
  return platform::Error(platform::Error::kURLDomain, PLServiceError::kReplyWithoutResponse, text);
}

// One permission of the three is enough to show the whole links row; permissions that are not
// there yet count as none, which hides it.
bool anyQuickLinkAllowed() {
  const auto& permission = MZShopRights::shared().permission();
  return permission && (permission->membercard_permission || permission->tag_permission || permission->point_permission);
}

std::shared_ptr<platform::Image> picture(const std::string& name) {
  // A missing picture becomes a grey 40 by 40 square, so the callers can lay out by its size
  // without a null check.
  auto image = platform::ImageCodec::named(name);
  return image ? *image : platform::Image::withColor(platform::Color::rgb255(200, 200, 200), {40, 40});
}

// The listed rows copied for the store, each apart: one block of 100,000 rows would be a fresh
// mapping of 50 MB, every page of it faulted in on the main loop, where these come from the heap.
using StoredCopy = std::vector<std::unique_ptr<const MZUserMessageModel>>;

// The store's rows of the conversations: their JSON without the absent values.
std::vector<nlohmann::json> storedRows(const StoredCopy& conversations) {
  std::vector<nlohmann::json> rows;
  rows.reserve(conversations.size());
  for (const auto& conversation : conversations) {
    auto row = MZUserMessageModel::jsonModel().toJson(*conversation);
    for (auto it = row.begin(); it != row.end();) {
      // `erase` already returns the next entry, so the iterator steps on by itself only when
      // nothing was erased.
      it = it->is_null() ? row.erase(it) : std::next(it);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

std::shared_ptr<MZCustomerViewModel> MZCustomerViewModel::make() {
  auto model = std::make_shared<MZCustomerViewModel>();
  // Needs the `shared_ptr` made above: `weak_from_this` is empty in a constructor, and the
  // subscriptions would then never reach the model.
  model->becomeTheInbox();
  model->fetchWebOnlineStatue();
  model->isHideCustomerSetCell = !anyQuickLinkAllowed();
  return model;
}

void MZCustomerViewModel::becomeTheInbox() {
  auto& unread = MZMessageDataManager::sharedInstance();
  // `customerMessages` refers to this same object, so a row placed through either name is seen
  // through both.
  unread.setInbox(conversations_);
  // A sent message and an opened conversation come from the unread lists, and take the road a
  // stored one takes; the table hears them once the tab listens.
  std::weak_ptr<MZCustomerViewModel> weak = weak_from_this();
  // Dropped first, so that a second call does not leave each change heard twice.
  inboxSubscription_.clear();
  // `inboxChanged_` is read when a change comes, not when subscribing. Before `listenTo` it is
  // empty: the row still takes its place in the list, and nobody is told.
  inboxSubscription_.add(unread.listedConversationChanged.subscribe([weak](const MZMessageDataManager::Row& row) {
    if (auto self = weak.lock(); self && row) self->followStoredChange({row, false}, self->inboxChanged_);
  }));
  inboxSubscription_.add(unread.cleared.subscribe([weak](const MZMessageDataManager::Cleared&) {
    if (auto self = weak.lock()) self->forgetShop();
  }));
}

// Empties the model in place and tells the tab at once, not in the next turn. A task that
// `followStoredChange` posted before still runs, finds no moves and leaves the offset at 0.
void MZCustomerViewModel::forgetShop() {
  customerMessages.clear();
  // A move heard before the switch would name rows that are gone.
  turnMoves_.clear();
  offset_chat = 0;
  canLoadMore = false;
  isHaveWait = false;
  // A change with neither `waiting` nor `to` makes `showChange` reload the whole table.
  if (inboxChanged_) inboxChanged_(ListChange{});
}

// ---- loading

void MZCustomerViewModel::reloadDataFromServer(bool fromServer, bool clean, PLCachedCompletion<Page> response) {
  // Matters for the server road, where the offset picks the page; the cache read below sets the
  // offset itself.
  if (clean) offset_chat = 0;
  if (fromServer) return fetchCustomerMessagesInServiceWithResponse(std::move(response));
  fetchCustomerMessagesInCacheWithResponse(nullptr);
  response.stored(Page{customerMessages.rows(), false, customerMessages.keys()});
  response.server().abandon();
}

// Replaces the whole list with the stored rows, newest first, and moves the paging offset behind
// them. With no rows to read the list ends empty, the offset is 0 and `response` hears false.
void MZCustomerViewModel::fetchCustomerMessagesInCacheWithResponse(CacheResponse response) {
  auto rows = CoreDataManager::sharedInstance()->fetchAllInfoWithEntity(kEntity, platform::SortDescriptor{"created_time", false},
                                                                        CoreDataManager::ContextPtr());
  const std::size_t count = rows ? rows->size() : 0;
  // Counts the rows fetched, including those skipped below as unreadable: of 20 stored rows with
  // one skipped, 19 are listed and the offset is still 20.
  offset_chat = static_cast<std::int64_t>(count);
  std::vector<Conversation> list;
  if (rows) {
    for (const auto& row : *rows) {
      auto model = UserMessage::convertMZUserMessageModel(*row);
      if (model) {
        list.push_back(*model);
      } else {
        platform::logWarning("stored conversation skipped: " + model.error().describe());
      }
    }
  }
  customerMessages.assign(std::move(list));
  if (response) response(count > 0);
}

void MZCustomerViewModel::fetchCustomerMessagesInServiceWithResponse(PLCachedCompletion<Page> response) {
  MZSocketManager::sharedInstance()->inboxAskedServer();
  // Fixed before the cache read further down moves `offset_chat`. With 35 stored rows a first page
  // is asked at 0, the cache read sets the offset to 35, and the reply, going by this copy, sets
  // it to 20.
  const std::int64_t pageOffset = offset_chat;
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  std::weak_ptr<MZCustomerViewModel> weak = weak_from_this();
  auto answer = [weak, pageOffset, done = response.server()](platform::Result<MZUserMessageList> page) {
    // Comes before the checks, so the indicator goes off on failure too, and when the model is
    // already gone.
    platform::Application::shared().setNetworkActivityIndicatorVisible(false);
    auto self = weak.lock();
    if (!page) {
      if (auto socket = MZSocketManager::existingInstance()) socket->inboxReadFailed();
      // The list, the offset and the store stay as they were, so the stored conversations remain
      // on screen after a failed read.
      return done(page.error());
    }
    if (!self) return done.abandon();
    auto& entries = page->data_list;
    Page answer;
    answer.conversations.reserve(entries.size());
    answer.keys.reserve(entries.size());
    for (auto& entry : entries) {
      // The key is taken before the next line moves the entry out; after that its uid can no
      // longer be relied on.
      answer.keys.push_back(MZListKeyHash(entry.uid));
      answer.conversations.push_back(std::make_shared<MZUserMessageModel>(std::move(entry)));
    }
    if (!entries.empty()) {
      // The first page is the new truth and replaces the list; later pages are added to what is
      // there.
      if (pageOffset == 0) {
        self->customerMessages.assign(answer.conversations, answer.keys);
      } else {
        // Pages by offset overlap when the order changes between two requests: one new
        // conversation at the head pushes the row at position 19 to 20, and the page asked at 20
        // brings it again.
        for (std::size_t i = 0; i < answer.conversations.size(); ++i)
          self->customerMessages.appendIfNew(answer.conversations[i], answer.keys[i]);
      }
      // Steps by the page size, not by the rows received: 7 rows at offset 20 still give 40. An
      // empty later page takes neither branch and leaves the offset alone.
      self->offset_chat = pageOffset + kPageSize;
    } else if (pageOffset == 0) {
      // The page's own offset decides: a cache read before it has moved `offset_chat`, and
      // conversations the server no longer has must not stay in the store for good.
      self->customerMessages.clear();
      self->offset_chat = 0;
    }
    self->customerMessages.sortNewestFirst();
    // Also runs after an empty first page, where the list is empty by now and this clears the
    // store.
    self->storeList();
    // A full page is the sign that more may follow: 20 entries give true, 19 give false. With
    // exactly 40 conversations one more request brings an empty page, which ends the paging. The
    // entries were moved from above, but the vector keeps its size.
    self->canLoadMore = entries.size() == static_cast<std::size_t>(kPageSize);
    answer.hasMore = self->canLoadMore;
    done(std::move(answer));
  };
  // The page is asked before the stored copy is read, so the reply's transfer and decoding (off the
  // main loop) overlap that read. An answer given at once (a request that cannot be built) waits
  // for the loop's next turn: the stored copy still comes first.
  auto asking = std::make_shared<bool>(true);
  MZChatService::getChatListWithLimit(std::to_string(kPageSize), std::to_string(pageOffset),
                                      {[asking, answer](platform::Result<MZUserMessageList> page) {
                                         // The flag is shared with the callback because the
                                         // callback can outlive this call. It turns false once the
                                         // request call has returned, and from then on answers go
                                         // straight through.
                                         if (!*asking) return answer(std::move(page));
                                         platform::RunLoop::main().post(
                                             [answer, page = std::move(page)]() mutable { answer(std::move(page)); });
                                       },
                                       "inbox page"});
  *asking = false;
  // Only for the first page: the cache read assigns the whole list and resets the offset, which
  // would undo the paging in the middle of a scroll.
  if (pageOffset == 0) {
    fetchCustomerMessagesInCacheWithResponse(nullptr);
    response.stored(Page{customerMessages.rows(), false, customerMessages.keys()});
  }
}

void MZCustomerViewModel::storeList() {
  // The rows as listed now, by value: the listed rows change on the main loop meanwhile. Their
  // JSON is made and checked on the store's own queue, which took longer than the rest of the
  // reply's road on the main loop.
  auto listed = std::make_shared<StoredCopy>();
  listed->reserve(customerMessages.size());
  for (const auto& conversation : customerMessages) listed->push_back(std::make_unique<const MZUserMessageModel>(*conversation));
  auto store = CoreDataManager::sharedInstance();
  std::weak_ptr<CoreDataManager> weakStore = store;
  // The save starts in the callback of the delete, since a delete running after it would take the
  // new rows as well. The closures share the copy through its pointer, as a vector of `unique_ptr`
  // cannot be copied.
  store->deleteAllEntitiesWithEntityName(kEntity, [weakStore, listed = std::move(listed)](platform::Result<void>) {
    auto store = weakStore.lock();
    // With nothing listed the delete alone is the result: an empty store for an empty list.
    if (!store || listed->empty()) return;
    store->saveEntitiesFrom([listed] { return storedRows(*listed); }, kEntity, false, false,
                        [](platform::Result<CoreDataManager::Objects> saved) {
                          if (!saved) platform::logError("cache user message failed: " + saved.error().describe());
                        });
  });
}

void MZCustomerViewModel::fetchWaitCustomerWithResponse(std::function<void(bool)> response) {
  std::weak_ptr<MZCustomerViewModel> weak = weak_from_this();
  // One row from offset 0 is enough to know whether anybody waits; its content is not used.
  MZTeamFansService::getWaitFansListWithLimit(1, 0, {[weak, response](platform::Result<MZWaitFansPage> page) {
                                                       auto self = weak.lock();
                                                       if (!page || !self) {
                                                         // A failure answers false but leaves `isHaveWait` as
                                                         // it was, so a waiting row already shown does not
                                                         // vanish over a failed request.
                                                         if (response) response(false);
                                                         return;
                                                       }
                                                       self->isHaveWait = !page->list.data_list.empty();
                                                       if (response) response(self->isHaveWait);
                                                     },
                                                     "waiting check"});
}

void MZCustomerViewModel::fetchWebOnlineStatue() {
  std::weak_ptr<MZCustomerViewModel> weak = weak_from_this();
  MZChatService::getLoggingStatusWithResultBlock({[weak](platform::Result<bool> online) {
                                                    if (!online) {
                                                      MZErrorToast::show(online.error(), std::string(kDefaultError));
                                                      return;
                                                    }
                                                    auto self = weak.lock();
                                                    // A reply of false is not written: the dispatcher
                                                    // may have reported the desktop client online while
                                                    // the request ran, and this answer would be the
                                                    // older one.
                                                    if (self && *online) self->setIsWebOnline(true);
                                                  },
                                                  "desktop client state"});
}

void MZCustomerViewModel::startSocketAndAPNS(ChangeHandler onChange) {
  auto socket = MZSocketManager::sharedInstance();
  socket->initSocket();
  listenTo(*socket, std::move(onChange));
}

void MZCustomerViewModel::listenTo(MZSocketManager& socket, ChangeHandler onChange) {
  std::weak_ptr<MZCustomerViewModel> weak = weak_from_this();
  // Gives the changes of the unread lists the same handler as those of the dispatcher.
  inboxChanged_ = onChange;
  // Dropping the old subscriptions first keeps a repeated call from hearing each event twice.
  socketSubscriptions_.clear();
  socketSubscriptions_.add(socket.webOnline.subscribe([weak](bool online) {
    if (auto self = weak.lock()) self->setIsWebOnline(online);
  }));
  socketSubscriptions_.add(socket.conversationChanged.subscribe([weak, onChange](const MZSocketManager::ConversationChange& change) {
    auto self = weak.lock();
    if (!self) return;
    if (!change.waiting) return self->followStoredChange(change, onChange);
    // A waiting customer has no place in the list, so just the flag changes, and the handler is
    // told right here instead of in the next turn.
    self->isHaveWait = true;
    if (onChange) onChange(ListChange{true, std::nullopt, std::nullopt});
  }));
}

void MZCustomerViewModel::followStoredChange(const MZSocketManager::ConversationChange& stored, ChangeHandler onChange) {
  if (!stored.row || stored.row->uid.empty()) {
    // Without a uid the row cannot be placed, so the posted task reads the store again in place of
    // following moves.
    changedAll_ = true;
  } else {
    // The list is right from here on; just the telling of the table waits.
    turnMoves_.push_back(customerMessages.place(stored.row));
  }
  // The first change of a turn posts the task, and its handler speaks for the changes that follow
  // in that turn.
  if (std::exchange(changeScheduled_, true)) return;
  // The saves of a batch reach the loop together: the rest of them run before this.
  std::weak_ptr<MZCustomerViewModel> weak = weak_from_this();
  platform::RunLoop::main().post([weak, onChange] {
    auto self = weak.lock();
    if (!self) return;
    // Reset before the handler runs, so that a change made from inside it posts a task of its own.
    self->changeScheduled_ = false;
    // Taken out whole, so the next turn starts with none. Each index holds for the list as it was
    // at that move: after 5 to 0 and then 3 to 0, the first `to` no longer names its row, which is
    // why several moves are not replayed.
    const auto moves = std::exchange(self->turnMoves_, {});
    ListChange change;
    if (std::exchange(self->changedAll_, false)) {
      // Replaces the list and sets the offset, so the moves collected beside it no longer count;
      // `change` stays without a `to` and the table reloads.
      self->fetchCustomerMessagesInCacheWithResponse(nullptr);
    } else if (!moves.empty()) {
      // As after a whole read: the next page starts after the stored conversations.
      self->offset_chat = static_cast<std::int64_t>(self->customerMessages.size());
      // The table follows a turn's one move; after several it shows the list again.
      if (moves.size() == 1) change = {false, moves.front().from, moves.front().to};
    }
    if (onChange) onChange(change);
  });
}

void MZCustomerViewModel::showChange(platform::TableView& table, const ListChange& change) const {
  // The waiting row may have just appeared above the conversations and shifted them, so moving
  // single rows would not do.
  if (change.waiting || !change.to) return table.reloadData();
  // List indexes become table rows here: with the notice and the links shown, `fixed` is 2 and a
  // move from 5 to 0 is row 7 to row 2.
  const long fixed = fixedRowsBefore();
  const platform::IndexPath to{0, fixed + static_cast<long>(*change.to)};
  if (!change.from) return table.insertRows({to});
  table.moveRow({0, fixed + static_cast<long>(*change.from)}, to);
}

void MZCustomerViewModel::exitReceiveWithIndex(std::int64_t row, PLResultCompletion<void> response) {
  // `row` counts table rows, fixed ones included. A fixed row or one past the end gives no
  // conversation, and the empty uid is then refused with an error.
  auto conversation = messageAtIndexPath({0, static_cast<long>(row)});
  exitReceiveWithUid(conversation ? conversation->uid : std::string(), std::move(response));
}

void MZCustomerViewModel::exitReceiveWithUid(const std::string& uid, PLResultCompletion<void> response) {
  const std::size_t found = customerMessages.find(uid);
  // `find` answers the list's size when the uid is not listed, so this must come before the
  // indexing below.
  if (uid.empty() || found == customerMessages.size()) return response(failure(kDefaultError));
  const auto conversation = customerMessages[found];
  std::weak_ptr<MZCustomerViewModel> weak = weak_from_this();
  // The order is back end, store, list. If the release fails, nothing local has changed and the
  // conversation stays listed.
  MZChatInfoService::releaseFansWithUid(
      conversation->uid, conversation->register_type, std::to_string(conversation->m_id),
      {[weak, uid, response](platform::Result<void> released) {
         if (!released) return response(failure(kDefaultError));
         CoreDataManager::sharedInstance()->deleteEntities(
             {{{"uid", uid}}}, kEntity, "uid", [weak, uid, response](platform::Result<void> deleted) {
               // The reception has already ended on the back end, so a failed delete is logged and
               // the caller still hears success.
               if (!deleted) platform::logError("delete user message failed: " + deleted.error().describe());
               // Erased by uid and not by the index found above, since the list may have been
               // reordered while the two calls ran.
               if (auto self = weak.lock()) self->customerMessages.erase(uid);
               response(platform::Result<void>());
             });
       },
       "quit reception"});
}

// ---- rows

long MZCustomerViewModel::fixedRowsBefore() const {
  // Has to count the same flags that `getCellTypeWithIndexPath` takes off; if the two differ,
  // table rows point at the wrong conversations.
  return (isWebOnline() ? 1 : 0) + (isHideCustomerSetCell ? 0 : 1) + (isHaveWait ? 1 : 0);
}

// Walks down the fixed rows in their order on screen, taking one off `r` for each one shown. With
// the notice on, the links hidden and somebody waiting, row 0 is the notice, row 1 the waiting row
// and row 2 the first conversation. A row past the end also counts as a conversation, so callers
// must check the range.
long MZCustomerViewModel::getCellTypeWithIndexPath(platform::IndexPath indexPath) const {
  long r = indexPath.row;
  if (isWebOnline()) {
    if (r == 0) return kCellWebOnline;
    --r;
  }
  if (!isHideCustomerSetCell) {
    if (r == 0) return kCellCustomSet;
    --r;
  }
  if (isHaveWait && r == 0) return kCellWait;
  return kCellCustomer;
}

// The 100 and 44 are repeated in `checkEmptyListInTableview`, and the 100 is also the height of
// the links container; they have to change together.
double MZCustomerViewModel::cellHeightAtIndexPath(platform::IndexPath indexPath) const {
  switch (getCellTypeWithIndexPath(indexPath)) {
    case kCellCustomSet:
      return 100;
    case kCellWebOnline:
      return 44;
    default:
      return 65;
  }
}

MZCustomerViewModel::Conversation MZCustomerViewModel::messageAtIndexPath(platform::IndexPath indexPath) const {
  if (getCellTypeWithIndexPath(indexPath) != kCellCustomer) return nullptr;
  const long index = indexPath.row - fixedRowsBefore();
  // Guards against a table that still asks for a row the list has lost.
  if (index < 0 || index >= static_cast<long>(customerMessages.size())) return nullptr;
  return customerMessages[static_cast<std::size_t>(index)];
}

long MZCustomerViewModel::numberOfRows(platform::TableView&, long) {
  return static_cast<long>(customerMessages.size()) + fixedRowsBefore();
}

std::string MZCustomerViewModel::webOnlineNotice() const {
  const bool on = MZPreferenceDataManager::sharedInstance().isOnFromUserInfoWithItem("11");
  return std::string("桌面客服已登录（") + (on ? "手机通知已开启" : "手机通知已关闭") + "）";
}

std::shared_ptr<platform::TableViewCell> MZCustomerViewModel::cellForRow(platform::TableView& table, platform::IndexPath indexPath) {
  switch (getCellTypeWithIndexPath(indexPath)) {
    case kCellWait: {
      auto cell = table.dequeueReusableCell(kWaitIdentifier, indexPath);
      for (long tag : {101L, 12344321L}) {
        if (auto part = cell->contentView()->viewWithTag(tag)) {
          part->layer().setCornerRadius(4);
          part->setClipsToBounds(true);
        }
      }
      cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
      return cell;
    }
    case kCellWebOnline: {
      auto cell = table.dequeueReusableCell(MZWebOnlineCell::kIdentifier, indexPath);
      cell->setSelectionStyle(platform::CellSelectionStyle::None);
      if (auto notice = std::dynamic_pointer_cast<MZWebOnlineCell>(cell)) notice->noticeLb->setText(webOnlineNotice());
      cell->layer().setBorderWidth(0.5);
      cell->layer().setBorderColor(platform::Color::rgb255(232, 233, 235));
      return cell;
    }
    case kCellCustomSet: {
      auto cell = table.dequeueReusableCell(kCustomSetIdentifier, indexPath);
      initCustomManagerCell(*cell);
      return cell;
    }
    default: {
      auto cell = table.dequeueReusableCell(MZCustomerMessageCell::kIdentifier, indexPath);
      if (auto row = std::dynamic_pointer_cast<MZCustomerMessageCell>(cell)) {
        row->swipeDelegate = std::static_pointer_cast<MZSwipeTableCellDelegate>(shared_from_this());
        // Set anew each time, because a dequeued cell may have served another row before.
        row->rightButtons = {MZSwipeButton{kQuitTitle, platform::Color::rgb255(255, 58, 49), 90, 65}};
        if (auto conversation = messageAtIndexPath(indexPath)) row->buildCellWithMessageModel(*conversation);
      }
      return cell;
    }
  }
}

std::vector<platform::TableViewRowAction> MZCustomerViewModel::swipeActionsForRow(platform::TableView& table,
                                                                                  platform::IndexPath indexPath) {
  if (getCellTypeWithIndexPath(indexPath) != kCellCustomer) return {};
  // `shared_from_this` gives a pointer to the base `View`, hence the cast back in the handler.
  // Held weakly, so the action does not keep the table alive.
  std::weak_ptr<platform::View> weakTable = table.shared_from_this();
  platform::TableViewRowAction quit;
  quit.style = platform::TableViewRowAction::Style::Normal;
  quit.title = kQuitTitle;
  quit.backgroundColor = platform::Color::rgb255(255, 58, 49);
  quit.handler = [weakTable](const platform::TableViewRowAction&, platform::IndexPath at) {
    auto table = std::dynamic_pointer_cast<platform::TableView>(weakTable.lock());
    if (!table) return;
    // Looks the cell up when the action is tapped and presses its first right button, the quit
    // button that `cellForRow` gives it, so both ways of swiping ask for the same thing.
    if (auto row = std::dynamic_pointer_cast<MZCustomerMessageCell>(table->cellForRow(at))) row->tapRightButton(0);
  };
  return {quit};
}

bool MZCustomerViewModel::swipeTableCellTappedButton(MZCustomerMessageCell& cell, long) {
  // Just publishes the request; the release itself is left to whoever listens to
  // `cellOperateSignal`.
  cellOperate_.set(CellOperate{kOperateQuit, cell.uid,
                               std::static_pointer_cast<platform::TableViewCell>(cell.shared_from_this())});
  return true;
}

void MZCustomerViewModel::checkEmptyListInTableview(const std::shared_ptr<platform::TableView>& table) {
  if (!table) return;
  // A waiting customer counts as content, while the notice and the links row do not.
  if (isHaveWait || !customerMessages.empty()) {
    MZViewControllerLoader::removeEmptyIndicatorFromView(table);
    // Either kind of empty hint may have been put up earlier, so both are taken away.
    if (auto label = table->viewWithTag(kEmptyLabelTag)) label->removeFromSuperview();
    return;
  }
  const auto screen = platform::Screen::main().bounds();
  const double notice = isWebOnline() ? 44 : 0;
  if (screen.height() == 480 && !isHideCustomerSetCell) {
    // The label is already up from an earlier call; a second one would lie on top of it.
    if (table->viewWithTag(kEmptyLabelTag)) return;
    // Centres the 20 high label in the space below the notice and 124 points more. For a table 400
    // high without the notice: (400 - 124) / 2 + 124 - 10 = 252, and the label's middle, 262, is
    // the middle of 124 to 400.
    const double c = table->frame().height() - notice;
    auto label = std::make_shared<platform::Label>(
        platform::Rect(screen.width() / 2 - 50, (c - 80 - 44) / 2 + (notice + 80 + 44) - 10, 120, 20));
    label->setTag(kEmptyLabelTag);
    label->setText(kEmptyLabel);
    label->setFont(platform::Font::system(14));
    label->setTextColor(platform::Color::white(180.0 / 255));
    table->addSubview(label);
    return;
  }
  // `c` is the height of the fixed rows, and the hint starts 70 above the middle of what is left.
  // With a 600 high table, the notice and the links: c = 144 and 144 + 456 / 2 - 70 = 302.
  const double c = notice + (isHideCustomerSetCell ? 0 : 100);
  MZViewControllerLoader::addEmptyIndicatorWithOriginY(c + (table->frame().height() - c) / 2 - 70, table, "消息哦～", "没有任何");
}

// ---- quick links

void MZCustomerViewModel::initCustomManagerCell(platform::TableViewCell& cell) {
  auto container = cell.contentView()->viewWithTag(kLinksContainerTag);
  if (!container) {
    container = std::make_shared<platform::View>(platform::Rect(0, 0, platform::Screen::main().bounds().width(), 100));
    container->setTag(kLinksContainerTag);
    cell.contentView()->addSubview(container);
  }
  // A reused cell still has its links; building again would stack a second set over the first.
  if (!container->subviews().empty()) return;
  const auto& permission = MZShopRights::shared().permission();
  const bool cards = permission && permission->membercard_permission;
  const bool points = permission && permission->point_permission;
  const double screenWidth = platform::Screen::main().bounds().width();
  // Three links share the width and `floor` keeps the margin on whole points: 320 gives 105 each
  // and a margin of 2, 375 gives 105 and 30, 414 gives 120 and 27.
  const long width = screenWidth > 375 ? 120 : 105;
  const double left = std::floor((screenWidth - 3.0 * static_cast<double>(width)) / 2);
  // A missing permission changes just the picture; the link is built the same way and still
  // reports its tap.
  const std::pair<std::string, std::string> links[] = {
      {cards ? "memberCard" : "memberCard_invalid", "会员卡"}, {"customerTag", "标签管理"}, {points ? "point" : "point_invalid", "积分管理"}};
  long index = 0;
  for (const auto& [image, text] : links) {
    auto link = createButtonWithWidth(width, image, text, index);
    auto frame = link->frame();
    // Side by side from the margin: on a width of 414 the links start at 27, 147 and 267.
    frame.origin.x = left + static_cast<double>(index * width);
    link->setFrame(frame);
    container->addSubview(link);
    ++index;
  }
}

std::shared_ptr<platform::View> MZCustomerViewModel::createButtonWithWidth(long width, const std::string& imageName,
                                                                          const std::string& text, long) {
  auto link = std::make_shared<platform::View>(platform::Rect(0, 10, static_cast<double>(width), 80));
  auto image = picture(imageName);
  const auto size = image->size();
  // The picture stands on the line y = 50, where the label begins, whatever its height: one 40
  // high starts at 10.
  auto imageView = std::make_shared<platform::ImageView>(
      platform::Rect((static_cast<double>(width) - size.width) / 2, 50 - size.height, size.width, size.height));
  imageView->setImage(image);
  auto label = std::make_shared<platform::Label>(platform::Rect(0, 50, static_cast<double>(width), 20));
  label->setText(text);
  label->setFont(platform::Font::system(12));
  label->setTextColor(platform::Color::white(80.0 / 255));
  label->setTextAlignment(platform::TextAlignment::Center);
  link->addSubview(imageView);
  link->addSubview(label);
  // The tag is what `cellJumpBlock` receives, and it is found by the visible text: a label changed
  // in `initCustomManagerCell` but not here would report 0.
  link->setTag(text == "会员卡" ? 1 : text == "标签管理" ? 2 : text == "积分管理" ? 3 : 0);
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  std::weak_ptr<MZCustomerViewModel> weak = weak_from_this();
  std::weak_ptr<platform::View> weakLink = link;
  // The link holds the recognizer and the recognizer this closure, so a strong pointer to the link
  // would keep the three alive in a ring.
  tap->addAction([weak, weakLink](platform::GestureRecognizer&) {
    auto self = weak.lock();
    auto view = weakLink.lock();
    // Read at the time of the tap, so the block may be set after the row was built; without one
    // the tap does nothing.
    if (self && view && self->cellJumpBlock) self->cellJumpBlock(view->tag());
  });
  link->addGestureRecognizer(tap);
  return link;
}
