#include "chat/MZUnreadBadge.h"

#include "account/APNSManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

void MZDefaultUnreadBadge::notifyUnreadChanges() {
  platform::NotificationCenter::defaultCenter().post(APNSManager::kUnreadNotification, this,
                                                     {{APNSManager::kChatOnlyKey, true}});
}

void MZPushManagerBadge::notifyUnreadChanges() {
  if (state_->held) {
    state_->told = false;
    return;
  }
  tell(state_);
}

void MZPushManagerBadge::tell(const std::shared_ptr<State>& state) {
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
