#include "chat/MZChatWiring.h"

#include <memory>

#include "account/APNSManager.h"
#include "account/MZShopStateResets.h"
#include "chat/MZChatStartup.h"
#include "chat/MZMessageDataManager.h"
#include "platform/foundation/RunLoop.h"

namespace {

// The check of the start-up reports the reset when this wiring no longer registers it.
const MZShopStateResets::DeclaredOwner declaredReset(MZChatStartup::kShopResetOwner);

// The chat store's unread totals go to the push manager's flags and the tab bar. A burst of pushes
// changes the totals with every stored line, and each change told would write the stored flags: the
// push manager hears at most one change a main-loop turn, the first at once and the later ones of
// the turn together at the next. It tells them as the chat's alone, which ask the server nothing.
class PushManagerBadge : public MZUnreadBadge {
 public:
  void setHasMessageNotification(bool hasMessage) override { state_->hasMessage = hasMessage; }
  void notifyUnreadChanges() override {
    if (state_->held) {
      state_->told = false;
      return;
    }
    tell(state_);
  }

 private:
  struct State {
    bool hasMessage = false;
    bool held = false;  // a change was told this turn
    bool told = true;   // the push manager has the latest change
  };

  static void tell(const std::shared_ptr<State>& state) {
    state->held = true;
    state->told = true;
    auto& push = APNSManager::sharedInstance();
    push.setHasMessageNotification(state->hasMessage);
    push.notifyChatUnreadChanges();
    platform::RunLoop::main().post([weak = std::weak_ptr<State>(state)] {
      auto held = weak.lock();
      if (!held) return;
      held->held = false;
      if (!held->told) tell(held);
    });
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace

void MZChatWiring::wire() {
  MZChatStartup::configure();
  MZMessageDataManager::sharedInstance().setBadge(std::make_shared<PushManagerBadge>());
}
