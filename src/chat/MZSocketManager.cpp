#include "chat/MZSocketManager.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "account/MZKeyChainController.h"
#include "account/MZTalkingDataManager.h"
#include "chat/MZChatLine.h"
#include "chat/MZChatService.h"
#include "chat/MZChatStoreSupport.h"
#include "chat/MZCountedLines.h"
#include "chat/MZIMMobFX.h"
#include "chat/MZMessageDataManager.h"
#include "chat/UserMessage.h"
#include "platform/foundation/FreedWhereMade.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/store/FetchRequest.h"
#include "platform/ui/ApplicationNotifications.h"
#include "service/CoreDataManager.h"
#include "service/MZErrorToast.h"
#include "service/MZPreferenceDataManager.h"
#include "service/MZServiceEnvironment.h"
#include "service/PLServiceError.h"

using namespace MZChatStoreSupport;
using nlohmann::json;

namespace {

std::shared_ptr<MZSocketManager>& instanceSlot() {
  static std::shared_ptr<MZSocketManager> instance;
  return instance;
}

std::int64_t integerIn(const json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end()) return 0;
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  return MZChatLine::messageIdOf(*it).value_or(0);
}

std::string textIn(const json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_string()) return std::string();
  return it->get<std::string>();
}

// `content`.`key` of a notice.
std::string contentText(const json& body, const char* key) {
  auto it = body.find("content");
  if (it == body.end() || !it->is_object()) return std::string();
  return textIn(*it, key);
}

bool truthOf(const json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) {
    const auto& t = value.get_ref<const std::string&>();
    return t == "1" || t == "true" || t == "yes" || t == "YES" || t == "True" || t == "TRUE";
  }
  return false;
}

// Whether a message is newer than the last one its stored conversation holds: by message id where
// the row holds one (a notice written last leaves none), else by time. A line no newer is an older
// line re-sent or one the store has already.
bool newerThanStored(const MZUserMessageModel& message, const platform::ManagedObject& stored) {
  const auto storedId = integerOf(stored, "m_id");
  if (storedId > 0 && message.m_id > 0) return message.m_id > storedId;
  return message.created_time >= int32Of(stored, "created_time");
}

// The message id a notice leaves on a stored row. A notice is no message: the row keeps the id of
// its newest message, so a line re-sent after the notice is still judged by id; a row without one
// (made by a notice, or by a version that wrote the notice's id over it) is judged by time.
std::int64_t noticeMessageId(const platform::ManagedObject& stored) {
  const auto storedId = integerOf(stored, "m_id");
  return storedId > 0 ? storedId : MZSocketManager::kNoticeMessageId;
}

bool logged(const platform::Result<void>& set) {
  if (!set) platform::logError("Error is " + set.error().describe());
  return static_cast<bool>(set);
}
bool setAll(platform::ManagedObject& row, const platform::StoreDictionary& values) { return logged(row.setValues(values)); }
bool setAll(platform::ManagedObject& row, const platform::ManagedObject::PlacedValues& values) {
  return logged(row.setValuesAt(values));
}

}  // namespace

// The conversation rows a batch of events works on, read with one fetch for all of them before the
// first event runs instead of one fetch per event. Every event of a batch finds its row by uid or
// inserts it, and none deletes one, so the rows read up front and those the batch inserts are all
// the rows any of its events can find. Rows kept from the batches before (`kept`) are taken as
// they are and only the others are read.
class MZSocketManager::Conversations {
 public:
  using Rows = std::unordered_map<std::string, std::shared_ptr<platform::ManagedObject>>;
  Conversations(platform::ManagedObjectContext& context, std::vector<std::string> uids, Rows& kept)
      : context_(context), rows_(kept) {
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    std::erase_if(uids, [&](const std::string& uid) { return rows_.count(uid) != 0; });
    if (uids.empty()) return;
    // One IN over the uid index: a look-up per uid, in one statement.
    std::vector<platform::StoreValue> values(std::make_move_iterator(uids.begin()), std::make_move_iterator(uids.end()));
    auto predicate = platform::Predicate::in("uid", std::move(values));
    auto rows = fetchRows(context, {UserMessage::kEntityName, std::move(predicate), {}, std::nullopt});
    if (!rows) {
      // Each event then reads its own row, as it did before batches read them together.
      platform::logError("Error is " + rows.error().describe());
      readEach_ = true;
      return;
    }
    // The first row of a uid is the one a fetch of that uid alone would give.
    for (auto& row : *rows) rows_.try_emplace(textOf(*row, "uid"), std::move(row));
  }
  std::shared_ptr<platform::ManagedObject> row(const std::string& uid) const {
    if (readEach_) {
      auto rows = fetch(context_, {UserMessage::kEntityName, platform::Predicate::equal("uid", uid), {}, 1});
      return rows.empty() ? nullptr : rows.front();
    }
    auto it = rows_.find(uid);
    return it == rows_.end() ? nullptr : it->second;
  }
  platform::Result<std::shared_ptr<platform::ManagedObject>> insert(const std::string& uid) {
    MZ_TRY(auto object, context_.insertNewObject(UserMessage::kEntityName));
    rows_[uid] = object;
    return object;
  }
  // Whether the rows are all there were to find (none read one by one), so they may be kept.
  bool complete() const { return !readEach_; }

  // What the stored conversation has counted; null where neither its record nor its message id can
  // tell. Its record is read from the row once a batch and held here as the batch's events take
  // lines into it (`taken`), then written into the row once, before the save (`writeCounted`): a
  // busy conversation's record (up to 2 KB) is not read and written again for each of its lines.
  MZCountedLines* counted(const std::shared_ptr<platform::ManagedObject>& stored) {
    auto [it, first] = counted_.try_emplace(stored.get());
    auto& held = it->second;
    if (first) {
      held.row = stored;
      const auto* blob = std::get_if<platform::Blob>(&stored->value(UserMessage::kCounted));
      if (blob) held.record = MZCountedLines::decode(blob->bytes);
    }
    // As the row's record would read now: its message id may have changed since.
    held.record = MZCountedLines::ofRecord(std::move(held.record), integerOf(*stored, "m_id"));
    return held.record ? &*held.record : nullptr;
  }
  // The row's record is now `lines` (what `counted` answered, taken into, or a new one).
  void taken(const std::shared_ptr<platform::ManagedObject>& row, const MZCountedLines& lines) {
    auto& held = counted_[row.get()];
    held.row = row;
    if (!held.record || &*held.record != &lines) held.record = lines;
    held.written = true;
  }
  bool writeCounted() {
    for (auto& [object, held] : counted_) {
      if (held.written && !logged(held.row->setValue(UserMessage::kCounted, platform::Blob{held.record->encode()}))) return false;
    }
    return true;
  }

 private:
  platform::ManagedObjectContext& context_;
  Rows& rows_;
  bool readEach_ = false;
  struct Held {
    std::shared_ptr<platform::ManagedObject> row;
    std::optional<MZCountedLines> record;
    bool written = false;
  };
  std::unordered_map<const platform::ManagedObject*, Held> counted_;
};

std::shared_ptr<MZSocketManager> MZSocketManager::sharedInstance() {
  static const bool registered = [] {
    platform::registerResetHook([] { instanceSlot().reset(); });
    return true;
  }();
  (void)registered;
  auto& slot = instanceSlot();
  if (!slot) {
    slot = std::make_shared<MZSocketManager>();
    slot->initSocket();
  }
  return slot;
}

std::shared_ptr<MZSocketManager> MZSocketManager::existingInstance() { return instanceSlot(); }

MZSocketManager::MZSocketManager()
    : backlog_(std::make_shared<StoreBacklog>()),
      // The rows a burst's batches make on the queue's thread for the main loop go back to be freed
      // there: freed on the main loop they had it wait on that thread's allocator lock, block by block.
      queue_(std::make_unique<platform::DispatchQueue>("chat.socket-manager", platform::DispatchQueue::MadeHere::FreedHere)),
      sound_(std::make_shared<MZRecordedAlertSound>()) {
  // The application leaves the front and closes the connection: what it pushes meanwhile is missed.
  resignObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      platform::kApplicationWillResignActiveNotification,
      [follows = storeFollowsServer_](const platform::Notification&) { *follows = false; });
}

std::int64_t MZSocketManager::me() const { return MZKeyChainController::sharedInstance()->adminId().value_or(0); }

void MZSocketManager::initSocket() {
  auto client = MZIMMobFX::sharedInstance();
  client->initSocketWithToken(MZKeyChainController::sharedInstance()->token(), kChannel);
  client->setDelegate(weak_from_this());
}

void MZSocketManager::disconnectSocket() {
  connectionEnded();
  MZIMMobFX::sharedInstance()->disconnectSocket();
}

void MZSocketManager::socketResultMsg(const std::string&) {}

void MZSocketManager::connectionEnded() { *storeFollowsServer_ = false; }

void MZSocketManager::inboxAskedServer() { *storeFollowsServer_ = true; }

void MZSocketManager::inboxReadFailed() { *storeFollowsServer_ = false; }

void MZSocketManager::keepInvitation(const std::string& uid, const std::string& text) {
  invitations_.push_back(json{{"uid", uid}, {"content", text}});
}

std::vector<json> MZSocketManager::takeInvitations(const std::string& uid) {
  const auto mine = [&uid](const json& notice) {
    return notice.is_object() && notice.contains("uid") && notice["uid"].is_string() && notice["uid"].get<std::string>() == uid;
  };
  std::vector<json> taken;
  std::copy_if(invitations_.begin(), invitations_.end(), std::back_inserter(taken), mine);
  invitations_.erase(std::remove_if(invitations_.begin(), invitations_.end(), mine), invitations_.end());
  return taken;
}

void MZSocketManager::receiveMessage(const json& body) {
  if (!body.is_object()) return;
  const auto infoType = textIn(body, "info_type");
  if (infoType == "message" || infoType == "fenxiao_message") {
    auto message = platform::fromJson<MZSKMessageReceiveModel>(body);
    if (!message) {
      platform::logWarning("chat: dropped a message that does not build: " + message.error().describe());
      return;
    }
    handleReceiveMessage(std::make_shared<MZSKMessageReceiveModel>(std::move(*message)));
  } else if (infoType == "release_own_fans_notice") {
    handleReleaseNotice(body);
  } else if (infoType == "del_wait_notice") {
    auto all = body.find("delete_all");
    if (all != body.end() && truthOf(*all)) {
      deleteWaitNotice(true, "");
    } else {
      deleteWaitNotice(false, textIn(body, "uid"));
    }
  } else if (infoType == "change_preferences") {
    const auto name = textIn(body, "name");
    const json content = body.value("content", json());
    if (name == "online") {
      MZPreferenceDataManager::sharedInstance().setStatusWithStatus(content.is_string() ? content.get<std::string>()
                                                                     : content.is_null() ? std::string()
                                                                                         : content.dump());
      onlineNotice.send(content);
    } else if (name == "mobile_notice") {
      MZPreferenceDataManager::sharedInstance().setUserInfoWithItem("11", truthOf(content));
      platform::NotificationCenter::defaultCenter().post(kReceiveChangeNotifyKey, this, body);
    }
  } else if (infoType == "logout_notice") {
    // The forced logout comes through the push road.
  } else if ((infoType == "web_login" || infoType == "web_logout") && textIn(body, "use_for") == "mobile") {
    webOnline.send(textIn(body, "content") == "web login");
  } else if (infoType == "receive_fans_notice") {
    handleReceiveFansNotice(body);
  }
}

// What receiveMessage does with a message body once its model is built.
void MZSocketManager::receiveChatMessage(const std::shared_ptr<MZSKMessageReceiveModel>& message, const std::string&) {
  handleReceiveMessage(message);
}

std::function<void()> MZSocketManager::showScreen(std::optional<std::string> uid) {
  const auto id = ++shown_->next;
  shown_->screens.emplace_back(id, std::move(uid));
  return [weak = std::weak_ptr<ShownScreens>(shown_), id] {
    if (auto shown = weak.lock()) std::erase_if(shown->screens, [id](const auto& screen) { return screen.first == id; });
  };
}

std::string MZSocketManager::openConversation() const {
  const auto& screens = shown_->screens;
  const auto last = std::find_if(screens.rbegin(), screens.rend(), [](const auto& screen) { return screen.second.has_value(); });
  return last == screens.rend() ? std::string() : *last->second;
}

bool MZSocketManager::inboxShown() const {
  return std::any_of(shown_->screens.begin(), shown_->screens.end(), [](const auto& screen) { return !screen.second; });
}

void MZSocketManager::handleReceiveMessage(const std::shared_ptr<MZSKMessageReceiveModel>& message) {
  MZTalkingDataManager::sendEvent(kNewMessageEvent);
  const auto open = openConversation();
  const bool isOpen = message->uid == open;
  // The preferences a message asks for, read once: the alert and its vibration and sound, and the
  // banner for a waiting customer's.
  const auto on = MZPreferenceDataManager::sharedInstance().onMaskFromUserInfo({"11", "5", "1", "10"});
  if (isOpen) {
    MZChatService::markReadMessageWithUid(message->uid, message->register_type, {[](platform::Result<void> marked) {
      if (!marked && !PLServiceError::isServerResponseError(marked.error())) {
        MZErrorToast::show(marked.error(), std::string(PLServiceError::kServerRequestErrorText));
      }
    }, "mark read"});
    playAlert(on);
    messageReceived.send(message);
  } else {
    playAlert(on);
    if (message->manager_id != me() && ((on & kWaitBannerOn) != 0 || message->type.value_or("") != "wait")) {
      const auto text = message->transmit == "in"
                            ? message->nickname + " 发来了一条新消息"
                            : message->manager_nickname.value_or("") + " 给 " + message->nickname + " 发了一条新消息";
      if (!open.empty()) MZServiceEnvironment::showToast(text);
    }
    if (inboxShown()) {
      messageReceived.send(message);
    } else if (open.empty()) {
      platform::NotificationCenter::defaultCenter().post(kUnreadMessage, this);
    }
  }

  auto row = MZUserMessageModel::instanceFromReceiveModel(*message);
  if (row->type == "wait") {
    MZMessageDataManager::sharedInstance().messageChatReceive(row);
    conversationChanged.send({row, true});
    return;
  }
  storeMessageRow(std::move(row), message->admin_id, isOpen);
}

void MZSocketManager::storeMessageRow(Row row, std::int32_t messageAdminId, bool isOpen) {
  // The row is the store work's alone (the router lets it go), so it is not copied: a replayed
  // batch starts again from the values the push brought (`brought`), the only ones the work changes.
  const bool byMe = messageAdminId == me();
  // What the commit tells: the conversation as saved and its unread count before. The count is
  // kept here alone; the unread lists and the inbox take it from the event.
  auto saved = std::make_shared<Row>();
  auto unreadBefore = std::make_shared<std::int32_t>(0);
  // The values the store work changes on the row, as the push brought them.
  struct Brought {
    std::string comment;
    std::optional<bool> is_new;
    std::int32_t message_unread_count;
    std::int32_t admin_id;
    std::string type;
  };
  std::weak_ptr<MZSocketManager> weak = weak_from_this();
  storeWork(
      row->uid,
      [row, saved, unreadBefore, brought = Brought{row->comment, row->is_new, row->message_unread_count, row->admin_id, row->type},
       byMe, isOpen](Conversations& conversations) {
        // A replayed batch runs this again: start from the values the event brought.
        row->comment = brought.comment;
        row->is_new = brought.is_new;
        row->message_unread_count = brought.message_unread_count;
        row->admin_id = brought.admin_id;
        row->type = brought.type;
        *unreadBefore = 0;
        auto stored = conversations.row(row->uid);
        // Counted once by the message's own id, whatever order lines come in; the row's text is its
        // newest message's. No row yet counts as a record of nothing.
        std::optional<MZCountedLines> fresh;
        MZCountedLines* lines = stored ? conversations.counted(stored) : &fresh.emplace();
        if (lines && row->m_id > 0) {
          if (!lines->take(row->m_id)) return StoreStep::Unchanged;
        } else if (stored && !newerThanStored(*row, *stored)) {
          // No id to judge by (a line without one, or a row a notice made): its time decides.
          return StoreStep::Unchanged;
        } else if (row->m_id > 0) {
          lines = &fresh.emplace();
          lines->take(row->m_id);
        }
        if (stored && !newerThanStored(*row, *stored)) {
          // A line older than the row's newest that it had not counted: one more unread, unless it
          // is mine or of the open conversation, and the row keeps its newest message.
          const auto count = MZUserMessageModel::unreadCount(int32Of(*stored, "message_unread_count"));
          *unreadBefore = count;
          const auto after = byMe || isOpen ? count : MZUserMessageModel::oneMoreUnread(count);
          if (!logged(stored->setValue("message_unread_count", std::int64_t{after}))) return StoreStep::Failed;
          conversations.taken(stored, *lines);
          auto now = UserMessage::convertMZUserMessageModel(*stored);
          if (!now) {
            platform::logError("Error is " + now.error().describe());
            return StoreStep::Failed;
          }
          *saved = std::move(*now);
          return StoreStep::Changed;
        }
        if (stored) {
          const auto comment = textOf(*stored, "comment");
          row->comment = comment.empty() ? std::string() : comment;
          row->is_new = optionalBoolOf(*stored, "is_new");
          // The conversation's admin and kind are the stored ones: a message does not change them.
          row->admin_id = int32Of(*stored, "admin_id");
          row->type = textOf(*stored, "type");
          const auto count = MZUserMessageModel::unreadCount(int32Of(*stored, "message_unread_count"));
          *unreadBefore = count;
          row->message_unread_count = byMe ? 0 : isOpen ? count : MZUserMessageModel::oneMoreUnread(count);
        }
        // As a keyed update: values the row does not have leave the stored ones alone, and values it
        // already holds are not written again (the update then writes only what changed).
        const auto& record = UserMessage::record();
        auto values = stored ? record.changedValues(*row, *stored) : record.presentValues(*row);
        if (!stored) {
          auto inserted = conversations.insert(row->uid);
          if (!inserted) {
            platform::logError("Error is " + inserted.error().describe());
            return StoreStep::Failed;
          }
          stored = *inserted;
        }
        if (!setAll(*stored, values)) return StoreStep::Failed;
        if (lines) conversations.taken(stored, *lines);
        // The whole conversation as it is now stored, so nobody reads it back: the event's values,
        // and the stored ones where it brought none. Made on the store's thread and let go on the
        // main loop, it goes back to be freed where it was made (`makeFreedWhereMade`).
        auto now = platform::makeFreedWhereMade<MZUserMessageModel>(*row);
        if (record.readAbsent(*stored, *now)) {
          *saved = std::move(now);
        } else {
          *saved = platform::makeFreedWhereMade<MZUserMessageModel>(*row);
        }
        return StoreStep::Changed;
      },
      [weak, saved, unreadBefore] {
        auto self = weak.lock();
        if (!self) return;
        MZMessageDataManager::sharedInstance().takeStoredCount(*saved, *unreadBefore);
        self->conversationChanged.send({*saved, false});
      });
}

struct MZSocketManager::StoreBacklog {
  struct Entry {
    std::shared_ptr<CoreDataManager> store;
    std::string uid;
    StoreTask work;
    std::function<void()> done;
  };
  // Events waiting for the store, oldest first, taken from the front by place. The main loop makes
  // their room and the store's thread takes them: a queue whose blocks the store's thread freed as
  // it took each event had it wait on the main loop's allocator lock block by block. This one's
  // room stays and is used again; what was taken is dropped from the front once it is as much as
  // what waits (or all of it), moving what waits and freeing nothing.
  class Waiting {
   public:
    std::size_t size() const { return events_.size() - taken_; }
    bool empty() const { return size() == 0; }
    const Entry& front() const { return events_[taken_]; }
    void push_back(Entry entry) { events_.push_back(std::move(entry)); }
    Entry take() {
      Entry entry = std::move(events_[taken_++]);
      if (taken_ >= size()) {
        events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(taken_));
        taken_ = 0;
      }
      return entry;
    }

   private:
    std::vector<Entry> events_;
    std::size_t taken_ = 0;
  };
  std::mutex mutex;
  std::condition_variable room;
  bool full = false;  // the main loop waits for room
  Waiting entries;
  bool draining = false;
  std::size_t limit = kStoreBatchLimit;
  // The socket's resume, while it waits for room.
  std::function<void()> resume;
  // The store work queued in this turn of the main loop, read and written on the main loop alone. It
  // is handed to the backlog at the turn's end, under one lock and with at most one wake of the
  // store's thread for all of the turn's events (a socket read holds many lines): a hand-over for
  // each line made the two threads take the lock and wake each other line by line, and the woken
  // thread, placed on the main loop's CPU, stopped the main loop while it stored a line or two.
  std::vector<Entry> turn;
  bool handOverPosted = false;

  // Moves the turn's events into the backlog, in order, waiting for room as a burst the store
  // cannot keep up with must, and starts a drain unless one is under way.
  static void handOver(const std::shared_ptr<StoreBacklog>& backlog, platform::DispatchQueue& queue) {
    backlog->handOverPosted = false;
    if (backlog->turn.empty()) return;
    const bool lone = backlog->turn.size() == 1;
    // The main loop waits for the batch's save (the inbox follows it): it watches for it briefly.
    auto start = [&] {
      if (!std::exchange(backlog->draining, true)) queue.asyncForAnswer([backlog] { backlog->drain(); });
    };
    bool idle = false;
    {
      // Whenever events wait, a drain is under way and makes room. Once full, it waits until half
      // has gone, so that it does not wake for every batch.
      std::unique_lock lock(backlog->mutex);
      for (auto& entry : backlog->turn) {
        if (backlog->entries.size() >= kStoreBacklogLimit) {
          start();
          backlog->full = true;
          backlog->room.wait(lock, [&] { return backlog->entries.size() <= kStoreBacklogLimit / 2; });
          backlog->full = false;
        }
        backlog->entries.push_back(std::move(entry));
      }
      idle = !std::exchange(backlog->draining, true);
    }
    backlog->turn.clear();
    if (!idle) return;
    // A lone event (a push while the program is at rest) is stored here, on the main loop, when the
    // store's queue is idle, and its screens hear of it in the loop's next turn: a wake of the
    // store's thread and then one of the main loop for the answer cost more than its store work.
    // A turn of many events (a burst) is stored on the queue's thread while the loop reads on.
    if (lone && queue.runHereIfIdle([&backlog] { backlog->drain(); })) return;
    queue.asyncForAnswer([backlog] { backlog->drain(); });
  }

  // Runs on the serial queue until nothing waits.
  void drain() {
    for (;;) {
      std::vector<Entry> batch;
      {
        std::lock_guard lock(mutex);
        if (entries.empty()) {
          draining = false;
          return;
        }
        // Only events of one store share a context (a shop switch may come between).
        const auto store = entries.front().store;
        while (!entries.empty() && batch.size() < limit && entries.front().store == store) batch.push_back(entries.take());
        if (full && entries.size() <= kStoreBacklogLimit / 2) room.notify_one();
        if (resume && entries.size() <= kStoreBacklogLimit / 4) platform::RunLoop::main().post(std::exchange(resume, nullptr));
      }
      for (const auto& entry : batch) recurrence.note(entry.uid);
      run(batch);
      // A burst is one long drain: what the main loop let go of meanwhile is freed between batches.
      platform::freeHandedBack();
    }
  }

  // The conversation rows of the batches before, on the context that read and saved them. They are
  // what the store holds as long as nothing else wrote since that context's last save: any other
  // write (a row marked read, a list saved, a shop switch's delete, the store set aside after damage)
  // moves the store's change count past the one kept, and they are read again. A failed batch drops
  // them too. A burst over many customers so reads each conversation once, not once a batch.
  struct Kept {
    std::shared_ptr<CoreDataManager> store;
    std::shared_ptr<platform::ManagedObjectContext> context;
    Conversations::Rows rows;
    std::uint64_t generation = 0;
  };
  Kept kept;
  // What became of each batch's rows (MZSocketManager::KeptRowCounts), read from the main loop.
  std::atomic<std::size_t> keptBatches{0}, unpaidBatches{0}, staleBatches{0};

  // Whether keeping rows pays (kKeptRows, kKeptRowsJudgedEvery): it does while conversations come
  // again within the last kKeptRows looked up (a burst over some customers, a few busy ones).
  // Pushes that walk many more conversations than that never meet a kept row, and thousands of rows held only make each new
  // one slower to read and register (a fresh context's objects reuse memory just freed), so then
  // each batch reads its own rows and keeps none. The uids are remembered by hash: a collision
  // only sways the choice.
  class Recurrence {
   public:
    void note(const std::string& uid) {
      const auto hash = std::hash<std::string>{}(uid);
      if (recent_.count(hash) != 0) {
        ++again_;
      } else {
        recent_.insert(hash);
        order_.push_back(hash);
        if (order_.size() > kKeptRows) {
          recent_.erase(order_.front());
          order_.pop_front();
        }
      }
      // Judged again every window of look-ups: keep while at least half came again.
      if (++looked_ < kKeptRowsJudgedEvery) return;
      pays_ = again_ * 2 >= looked_;
      looked_ = again_ = 0;
    }
    bool pays() const { return pays_; }

   private:
    std::unordered_set<std::size_t> recent_;
    std::deque<std::size_t> order_;
    std::size_t looked_ = 0, again_ = 0;
    bool pays_ = true;
  };
  Recurrence recurrence;

  // One context and one save for the batch; each event finds the rows as the events before it left
  // them (the same objects, or the ones they inserted), so it reads what every earlier one wrote. Should one event fail or the
  // save be refused, the batch is dropped and replayed an event at a time, as each alone would have
  // been, so the others still land.
  void run(std::vector<Entry>& batch) {
    const bool alone = batch.size() == 1;
    // The events whose screens hear of the save, by place in the batch.
    std::vector<std::size_t> saved;
    bool failed = false;
    const auto& store = batch.front().store;
    const auto generation = store->persistentStoreCoordinator()->generation();
    if (kept.store != store || !kept.context || kept.generation != generation || kept.rows.size() > kKeptRows) {
      kept = Kept{store, store->backgroundManagedObjectContext(), {}, generation};
    }
    auto context = kept.context;
    bool keep = false;
    context->performAndWait([&] {
      std::vector<std::string> uids;
      uids.reserve(batch.size());
      for (const auto& entry : batch) uids.push_back(entry.uid);
      Conversations conversations(*context, std::move(uids), kept.rows);
      for (std::size_t i = 0; i < batch.size(); ++i) {
        const auto step = batch[i].work(conversations);
        if (step == StoreStep::Failed) {
          failed = true;
          break;
        }
        if (step == StoreStep::Changed && batch[i].done) saved.push_back(i);
      }
      if (!failed) failed = !conversations.writeCounted();
      const auto before = context->savedGeneration();
      if (!failed) failed = alone ? !saveOrLog(*context) : (context->hasChanges() && !context->save());
      if (failed) context->rollback();
      // The rows stay what the store holds when this batch's save, if it wrote, was the only write
      // since they were read or last saved.
      const auto after = context->savedGeneration();
      keep = !failed && conversations.complete() && (after == before || after == kept.generation + 1);
      if (keep) kept.generation = after == before ? kept.generation : after;
    });
    (!keep ? staleBatches : recurrence.pays() ? keptBatches : unpaidBatches).fetch_add(1, std::memory_order_relaxed);
    if (!keep || !recurrence.pays()) kept = Kept{};
    if (!failed) {
      // The screens hear of the batch in one turn of the main loop, its events in order: one
      // hand-over for the batch, not one for each event.
      // The events, made on the main loop, go back with it and are freed there: each thread freeing
      // what the other made had it wait on the other's allocator lock, block by block.
      if (saved.empty()) return;
      platform::RunLoop::main().post([spent = std::move(batch), saved = std::move(saved)] {
        for (const auto i : saved) spent[i].done();
      });
      return;
    }
    if (alone) return;
    for (const auto& entry : batch) {
      std::vector<Entry> one{entry};
      run(one);
    }
  }
};

MZSocketManager::~MZSocketManager() {
  // Store work still queued, this turn's too, finishes before the queue goes.
  StoreBacklog::handOver(backlog_, *queue_);
  queue_.reset();
}

void MZSocketManager::setStoreBatchLimit(std::size_t limit) {
  std::lock_guard lock(backlog_->mutex);
  backlog_->limit = std::max<std::size_t>(limit, 1);
}

bool MZSocketManager::readyForLines(std::function<void()> resume) {
  std::lock_guard lock(backlog_->mutex);
  if (backlog_->entries.size() + backlog_->turn.size() < kStoreReadPause) return true;
  backlog_->resume = std::move(resume);
  return false;
}

MZSocketManager::KeptRowCounts MZSocketManager::keptRowCounts() const {
  return {backlog_->keptBatches.load(std::memory_order_relaxed), backlog_->unpaidBatches.load(std::memory_order_relaxed),
          backlog_->staleBatches.load(std::memory_order_relaxed)};
}

std::size_t MZSocketManager::storeBacklog() const {
  std::lock_guard lock(backlog_->mutex);
  return backlog_->entries.size() + backlog_->turn.size();
}

void MZSocketManager::storeWork(std::string uid, StoreTask work, std::function<void()> done) {
  // No context is made before the work runs: a burst of events must not hold a context (and its
  // thread) each while it waits.
  auto& turn = backlog_->turn;
  turn.push_back({CoreDataManager::sharedInstance(), std::move(uid), std::move(work), std::move(done)});
  // A caller that routes many events in one turn (a test, a benchmark) hands them over a batch at a
  // time, so the turn's list stays bounded.
  if (turn.size() >= kStoreBatchLimit) {
    StoreBacklog::handOver(backlog_, *queue_);
    return;
  }
  if (std::exchange(backlog_->handOverPosted, true)) return;
  platform::RunLoop::main().post([weak = weak_from_this()] {
    if (auto self = weak.lock()) StoreBacklog::handOver(self->backlog_, *self->queue_);
  });
}

void MZSocketManager::playAlert() { playAlert(MZPreferenceDataManager::sharedInstance().onMaskFromUserInfo({"11", "5", "1"})); }

void MZSocketManager::playAlert(std::uint32_t on) {
  if (!sound_ || (on & kAlertOn) == 0) return;
  if ((on & kVibrateOn) != 0) sound_->playSystemSound(MZChatAlertSound::kVibrate);
  if ((on & kSoundOn) != 0) sound_->playSystemSound(MZChatAlertSound::kNewMessageSound);
}

void MZSocketManager::deleteWaitNotice(bool all, const std::string& uid) {
  MZMessageDataManager::sharedInstance().deleteWaitFans(all, uid);
}

void MZSocketManager::handleReleaseNotice(const json& body) {
  const auto operated = integerIn(body, "operated_admin_id");
  const auto released = integerIn(body, "release_admin_id");
  const auto myId = me();
  if (operated == released && released == myId) return;
  const bool own = operated == 0 && released == myId;
  const auto text = contentText(body, own ? "own" : "other");
  const auto uid = textIn(body, "uid");
  if (!uid.empty() && openConversation() == uid) MZServiceEnvironment::showToast(text);

  std::weak_ptr<MZSocketManager> weak = weak_from_this();
  storeWork(
      uid,
      [uid, text, own](Conversations& conversations) {
        auto stored = conversations.row(uid);
        if (!stored) return StoreStep::Unchanged;
        const auto count = int32Of(*stored, "message_unread_count");
        const auto isNew = optionalBoolOf(*stored, "is_new").value_or(false);
        return setAll(*stored, {{"content", text},
                                {"m_id", noticeMessageId(*stored)},
                                {"message_unread_count", std::int64_t{own ? 0 : MZUserMessageModel::oneMoreUnread(count)}},
                                {"is_new", own ? false : isNew}})
                   ? StoreStep::Changed
                   : StoreStep::Failed;
      },
      [weak, uid, text, released] {
        auto self = weak.lock();
        if (!self) return;
        self->conversationChanged.send({nullptr, false});
        if (uid == self->openConversation()) {
          self->messageReceived.send(
              json{{"uid", uid}, {"release_admin_id", released}, {"content", text}, {"info_type", "release_own_fans_notice"}});
        }
      });
}

void MZSocketManager::handleReceiveFansNotice(const json& body) {
  const auto useFor = textIn(body, "use_for");
  if (useFor != "all" && useFor != "mobile") return;
  const auto operated = integerIn(body, "operated_admin_id");
  const auto myId = me();
  std::vector<std::int64_t> receivers;
  if (auto it = body.find("receive_admin_id"); it != body.end()) {
    if (it->is_array()) {
      for (const auto& id : *it) {
        if (auto n = MZChatLine::messageIdOf(id)) receivers.push_back(*n);
      }
    } else if (auto n = MZChatLine::messageIdOf(*it)) {
      receivers.push_back(*n);
    }
  }
  auto contains = [&](std::int64_t id) { return std::find(receivers.begin(), receivers.end(), id) != receivers.end(); };
  const auto uid = textIn(body, "uid");

  std::string text;
  if (operated != 0 && !contains(operated)) {
    if (operated == myId) return;
    if (contains(myId)) {
      text = contentText(body, "be_invited");
      keepInvitation(uid, text);
    } else {
      text = contentText(body, "other");
    }
  } else if (contains(myId)) {
    if (operated != 0) return;
    text = "";
  } else {
    text = contentText(body, "receive_other");
  }
  waitReceived.send({text, uid});

  // The row a customer new to the store gets.
  auto fresh = std::make_shared<MZUserMessageModel>();
  fresh->m_id = kNoticeMessageId;
  fresh->content = text;
  fresh->uid = uid;
  fresh->fans_id = static_cast<std::int32_t>(integerIn(body, "fans_id"));
  fresh->external_id = static_cast<std::int32_t>(integerIn(body, "external_id"));
  if (auto it = body.find("fans_avatar"); it != body.end() && it->is_string()) fresh->avatar = it->get<std::string>();
  fresh->nickname = textIn(body, "fans_nickname");
  fresh->message_unread_count = operated != 0 && operated != myId ? 1 : 0;
  fresh->type = "own";
  const auto registerType = body.find("register_type");
  const bool hasRegisterType = registerType != body.end() && registerType->is_string();
  const auto kind = hasRegisterType ? registerType->get<std::string>() : std::string();
  if (kind == "pelora" || (!hasRegisterType && fresh->fans_id < 0)) {
    fresh->register_type = "pelora";
  } else if (kind == "weixin") {
    fresh->register_type = "weixin";
    fresh->fans_type = 1;
  } else {
    fresh->register_type = "fenxiao";
    fresh->fans_type = 7;
  }
  fresh->message_type = "text";
  fresh->is_new = body.contains("is_new") && truthOf(body["is_new"]);
  fresh->comment = "";
  fresh->created_time = static_cast<std::int32_t>(integerIn(body, "receive_time"));

  auto inserted = std::make_shared<bool>(false);
  std::weak_ptr<MZSocketManager> weak = weak_from_this();
  storeWork(
      uid,
      [uid, text, fresh, inserted](Conversations& conversations) {
        auto stored = conversations.row(uid);
        *inserted = !stored;  // a replayed batch runs this again
        if (stored) {
          const auto count = int32Of(*stored, "message_unread_count");
          return setAll(*stored, {{"content", text},
                                  {"message_unread_count", std::int64_t{MZUserMessageModel::oneMoreUnread(count)}},
                                  {"m_id", noticeMessageId(*stored)}})
                     ? StoreStep::Changed
                     : StoreStep::Failed;
        }
        auto object = conversations.insert(uid);
        if (!object) return StoreStep::Failed;
        return setAll(**object, UserMessage::presentValuesOf(*fresh)) ? StoreStep::Changed : StoreStep::Failed;
      },
      [weak, uid, text, fresh, inserted] {
        auto self = weak.lock();
        if (!self) return;
        if (*inserted) {
          // New to the store: nothing was counted for it, so the total stays.
          MZMessageDataManager::sharedInstance().takeStoredCount(fresh, fresh->message_unread_count);
          self->conversationChanged.send({fresh, false});
          return;
        }
        self->conversationChanged.send({nullptr, false});
        if (uid == self->openConversation()) self->messageReceived.send(json{{"uid", uid}, {"content", text}});
      });
}
