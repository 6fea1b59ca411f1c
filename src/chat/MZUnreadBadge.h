#pragma once

#include <memory>

// Where the unread totals of chat go. The chat wiring (`MZChatWiring`) installs the program's, which
// hands them to the push manager (its unread flags, which mark the customers tab) at most once a
// main-loop turn; the default only posts "UnreadNotification" (as the chat's alone,
// `APNSManager::kChatOnlyKey`) and remembers the flag.
class MZUnreadBadge {
 public:
  static constexpr const char* kUnreadNotification = "UnreadNotification";

  virtual ~MZUnreadBadge() = default;
  virtual void setHasMessageNotification(bool hasMessage) = 0;
  virtual void notifyUnreadChanges() = 0;
};

class MZDefaultUnreadBadge : public MZUnreadBadge {
 public:
  void setHasMessageNotification(bool hasMessage) override { hasMessage_ = hasMessage; }
  void notifyUnreadChanges() override;
  bool hasMessage() const { return hasMessage_; }

 private:
  bool hasMessage_ = false;
};
