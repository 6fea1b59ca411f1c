#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/MZConversationList.h"
#include "chat/MZUnreadBadge.h"
#include "chat/MZUserMessageModel.h"

struct MZSocketMessageModel;

// The conversations in reception and the waiting customers, newest first, with their unread totals,
// as the customers tab shows them. Main loop only. Each change of a total goes to the badge.
class MZMessageDataManager {
 public:
  using Row = std::shared_ptr<MZUserMessageModel>;
  using Rows = std::vector<Row>;

  static MZMessageDataManager& sharedInstance();

  // A pushed message: a waiting customer's row is counted here (it is not stored); a conversation
  // the inbox lists brings its remark, admin, kind and unread count into `row`, which the
  // dispatcher then stores.
  void messageChatReceive(const Row& row);
  // The dispatcher saved conversation `stored`, whose unread count was `unreadBefore`: the stored row
  // takes its place by time in the inbox's list and the unread total takes the stored count, so a
  // push changes the inbox once, by the store's commit. Where the row went; none without an inbox.
  std::optional<MZConversationList::Move> conversationStored(const Row& stored, std::int32_t unreadBefore);
  void messageUpdateContent(const MZSocketMessageModel& message);
  void messageAddEmptyFromUser(const MZUserMessageModel& row);
  void deleteWaitFans(bool all, const std::string& uid);
  // Forgets the lists and totals (a shop switch) and tells the badge that nothing is unread. The
  // inbox's list stays the inbox's, emptied.
  void clearData();

  // The inbox's conversations: the list the inbox model owns and hands here when it is made. Absent
  // until then (and once it is gone); the operations on it do nothing meanwhile.
  std::weak_ptr<MZConversationList> messages_chat;
  // Absent until a screen sets it; the operations that insert rows do nothing meanwhile.
  std::optional<Rows> messages_wait;
  const std::optional<std::int64_t>& messages_unread_chat() const { return unreadChat_; }
  const std::optional<std::int64_t>& messages_unread_wait() const { return unreadWait_; }
  void setMessages_unread_chat(std::optional<std::int64_t> total);
  void setMessages_unread_wait(std::optional<std::int64_t> total);

  void setBadge(std::shared_ptr<MZUnreadBadge> badge) { badge_ = std::move(badge); }
  const std::shared_ptr<MZUnreadBadge>& badge() const { return badge_; }

 private:
  void reportTotals();

  std::optional<std::int64_t> unreadChat_;
  std::optional<std::int64_t> unreadWait_;
  std::shared_ptr<MZUnreadBadge> badge_ = std::make_shared<MZDefaultUnreadBadge>();
};
