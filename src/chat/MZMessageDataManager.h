#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/MZConversationList.h"
#include "chat/MZUnreadBadge.h"
#include "chat/MZUserMessageModel.h"
#include "platform/foundation/Observable.h"

struct MZSocketMessageModel;

// The conversations in reception and the waiting customers, newest first, with their unread totals,
// as the customers tab shows them. Main loop only. Each change of a total goes to the badge.
class MZMessageDataManager {
 public:
  using Row = std::shared_ptr<MZUserMessageModel>;
  using Rows = std::vector<Row>;

  static MZMessageDataManager& sharedInstance();

  // A waiting customer's pushed message: its row is counted here (it is not stored) and takes the
  // listed row's remark, admin, kind and count. Other rows are left alone: the dispatcher's store
  // fills them from the stored conversation, whatever the inbox holds.
  void messageChatReceive(const Row& row);
  // The dispatcher saved conversation `stored`, whose unread count was `unreadBefore`: the unread
  // total takes the stored count. The inbox's model places the row itself when it hears the event.
  void takeStoredCount(const Row& stored, std::int32_t unreadBefore);
  // A message was sent, or the conversation shown ends with a new one: the conversation, with its
  // listed remark, admin, kind and person, goes out as `listedConversationChanged`.
  void messageUpdateContent(const MZSocketMessageModel& message);
  // A conversation is opened: the unread total loses its count, and the conversation as listed,
  // read, goes out as `listedConversationChanged`.
  void messageAddEmptyFromUser(const MZUserMessageModel& row);
  // A conversation of the inbox as it now stands, a copy: the inbox's model places it in its list as
  // it places one the dispatcher stored. The list is the model's to change.
  platform::Signal<Row> listedConversationChanged;
  void deleteWaitFans(bool all, const std::string& uid);
  // Forgets the waiting rows and the totals (a shop switch), tells the badge that nothing is unread,
  // and sends `cleared`: the inbox's model empties its own list when it hears it.
  void clearData();
  struct Cleared {};
  platform::Signal<Cleared> cleared;

  // The inbox's conversations: the list the inbox model owns and hands here when it is made, read
  // (never changed) for the listed values of a sent or opened conversation and by the
  // send-to-customer chooser. Absent until then (and once it is gone).
  void setInbox(std::weak_ptr<MZConversationList> list) { inbox_ = std::move(list); }
  std::shared_ptr<const MZConversationList> inbox() const { return inbox_.lock(); }
  // The waiting customers: the first page the waiting screen last read, with the pushes since.
  // Absent until it read one, and a pushed waiting customer is not listed meanwhile. Changed here
  // alone: the screen tells what it read and what it deleted.
  const std::optional<Rows>& waitingRows() const { return waiting_; }
  // The waiting screen read the first page of waiting customers: they replace the waiting rows.
  void waitingPageRead(Rows rows) { waiting_ = std::move(rows); }
  // The waiting screen deleted the customer of `row` on the server: that row leaves the list (the
  // unread totals are the server's to tell).
  void waitingCustomerDeleted(const Row& row);
  const std::optional<std::int64_t>& messages_unread_chat() const { return unreadChat_; }
  const std::optional<std::int64_t>& messages_unread_wait() const { return unreadWait_; }
  void setMessages_unread_chat(std::optional<std::int64_t> total);
  void setMessages_unread_wait(std::optional<std::int64_t> total);

  void setBadge(std::shared_ptr<MZUnreadBadge> badge) { badge_ = std::move(badge); }
  const std::shared_ptr<MZUnreadBadge>& badge() const { return badge_; }

 private:
  void reportTotals();

  std::weak_ptr<MZConversationList> inbox_;
  std::optional<Rows> waiting_;
  std::optional<std::int64_t> unreadChat_;
  std::optional<std::int64_t> unreadWait_;
  std::shared_ptr<MZUnreadBadge> badge_ = std::make_shared<MZDefaultUnreadBadge>();
};
