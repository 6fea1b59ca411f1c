#include "chat/MZMessageDataManager.h"

#include <algorithm>

#include "chat/MZSocketMessageModel.h"
#include "platform/foundation/Hook.h"
#include "platform/foundation/Singletons.h"

namespace {

MZMessageDataManager::Rows::iterator findUid(MZMessageDataManager::Rows& rows, const std::string& uid) {
  return std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r && r->uid == uid; });
}

// The start-up check: the chat wiring's badge is installed. The default only posts "UnreadNotification"
// and keeps the flag to itself, so the push manager's flags would never change.
const platform::HookDeclaration badgeHook("badge", [] {
  return !std::dynamic_pointer_cast<MZDefaultUnreadBadge>(MZMessageDataManager::sharedInstance().badge());
});

}  // namespace

MZMessageDataManager& MZMessageDataManager::sharedInstance() {
  static MZMessageDataManager* instance = [] {
    auto* created = new MZMessageDataManager;
    platform::registerResetHook([created] { *created = MZMessageDataManager(); });
    return created;
  }();
  return *instance;
}

void MZMessageDataManager::setMessages_unread_chat(std::optional<std::int64_t> total) {
  unreadChat_ = total;
  reportTotals();
}

void MZMessageDataManager::setMessages_unread_wait(std::optional<std::int64_t> total) {
  unreadWait_ = total;
  reportTotals();
}

void MZMessageDataManager::reportTotals() {
  if (!badge_) return;
  badge_->setHasMessageNotification(unreadChat_.value_or(0) + unreadWait_.value_or(0) > 0);
  badge_->notifyUnreadChanges();
}

void MZMessageDataManager::messageChatReceive(const Row& row) {
  if (!row) return;
  if (row->type == "wait") {
    if (waiting_) {
      auto& rows = *waiting_;
      if (auto it = findUid(rows, row->uid); it != rows.end()) {
        const auto& old = *it;
        row->comment = old->comment;
        row->admin_id = old->admin_id;
        row->type = old->type;
        row->message_unread_count = MZUserMessageModel::oneMoreUnread(old->message_unread_count);
        rows.erase(it);
      }
      rows.insert(rows.begin(), row);
    }
    setMessages_unread_wait(unreadWait_.value_or(0) + 1);
  }
}

void MZMessageDataManager::takeStoredCount(const Row& stored, std::int32_t unreadBefore) {
  if (!stored) return;
  const std::int64_t change = std::int64_t{stored->message_unread_count} - unreadBefore;
  if (change != 0) setMessages_unread_chat(std::max<std::int64_t>(0, unreadChat_.value_or(0) + change));
}

void MZMessageDataManager::messageUpdateContent(const MZSocketMessageModel& message) {
  if (message.uid.empty()) return;
  auto row = MZUserMessageModel::instanceFromMessageModel(message);
  const auto chat = inbox();
  if (const std::size_t at = chat ? chat->find(message.uid) : 0; chat && at < chat->size()) {
    const auto& old = (*chat)[at];
    row->type = old->type;
    row->comment = old->comment;
    row->avatar = old->avatar;
    row->nickname = old->nickname;
    row->admin_id = old->admin_id;
    row->uid = old->uid;
    row->external_id = old->external_id;
    row->fans_id = old->fans_id;
  }
  listedConversationChanged.send(row);
}

void MZMessageDataManager::messageAddEmptyFromUser(const MZUserMessageModel& opened) {
  const auto chat = inbox();
  if (!chat) return;
  const std::size_t at = chat->find(opened.uid);
  if (at == chat->size() || !(*chat)[at]) return;
  // A copy: the listed row is the inbox model's, which takes the read one when it hears of it.
  auto read = std::make_shared<MZUserMessageModel>(*(*chat)[at]);
  const auto count = MZUserMessageModel::unreadCount(read->message_unread_count);
  read->message_unread_count = 0;
  setMessages_unread_chat(unreadChat_.value_or(0) - count);
  listedConversationChanged.send(read);
}

void MZMessageDataManager::deleteWaitFans(bool all, const std::string& uid) {
  if (all) {
    if (waiting_) waiting_->clear();
    setMessages_unread_wait(0);
    return;
  }
  if (!waiting_) return;
  auto& rows = *waiting_;
  auto it = findUid(rows, uid);
  if (it == rows.end()) return;
  const auto count = MZUserMessageModel::unreadCount((*it)->message_unread_count);
  (*it)->type = "other";
  rows.erase(it);
  setMessages_unread_wait(unreadWait_.value_or(0) - count);
}

void MZMessageDataManager::waitingCustomerDeleted(const Row& row) {
  if (waiting_) std::erase(*waiting_, row);
}

void MZMessageDataManager::clearData() {
  waiting_.reset();
  unreadChat_.reset();
  unreadWait_.reset();
  // The badge would otherwise keep the old shop's unread mark.
  reportTotals();
  cleared.send({});
}
