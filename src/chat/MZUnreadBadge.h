#pragma once

#include <memory>

// Where the unread totals of chat go. The chat wiring (`MZChatWiring`) installs the program's,
// `MZPushManagerBadge`; the default only posts `APNSManager::kUnreadNotification` (as the chat's
// alone, `APNSManager::kChatOnlyKey`) and remembers the flag.
class MZUnreadBadge {
 public:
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

// The program's badge: the totals go to the push manager's flags and the tab bar. A burst of pushes
// changes the totals with every stored line, and each change told would write the stored flags: the
// push manager hears at most one change a main-loop turn, the first at once and the later ones of
// the turn together at the next. It tells them as the chat's alone, which ask the server nothing.
class MZPushManagerBadge : public MZUnreadBadge {
 public:
  void setHasMessageNotification(bool hasMessage) override { state_->hasMessage = hasMessage; }
  void notifyUnreadChanges() override;

 private:
  struct State {
    bool hasMessage = false;
    bool held = false;  // a change was told this turn
    bool told = true;   // the push manager has the latest change
  };
  static void tell(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_ = std::make_shared<State>();
};
