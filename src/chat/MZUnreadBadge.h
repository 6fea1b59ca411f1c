#pragma once

#include <memory>

// Where the unread totals of chat go: the push and badge manager of the app shell, which marks the
// tab and keeps the unread flags. The shell installs its own; the default only posts
// "UnreadNotification" and remembers the flag.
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
