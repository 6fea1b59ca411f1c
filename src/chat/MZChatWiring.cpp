#include "chat/MZChatWiring.h"

#include <memory>

#include "account/MZShopSwitch.h"
#include "account/MZSignOut.h"
#include "chat/MZChatStartup.h"
#include "chat/MZMessageDataManager.h"
#include "chat/MZUnreadBadge.h"

namespace {

// The check of the start-up reports the reset when this wiring no longer registers it.
const MZShopSwitch::DeclaredFollower declaredFollower(MZChatStartup::kShopSwitchFollower);
const MZSignOut::DeclaredFollower declaredSignOutFollower(MZChatStartup::kSignOutFollower);

}  // namespace

void MZChatWiring::wire() {
  MZChatStartup::configure();
  MZMessageDataManager::sharedInstance().setBadge(std::make_shared<MZPushManagerBadge>());
}
