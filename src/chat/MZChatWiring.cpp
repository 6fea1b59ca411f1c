#include "chat/MZChatWiring.h"

#include <memory>

#include "account/MZShopStateResets.h"
#include "chat/MZChatStartup.h"
#include "chat/MZMessageDataManager.h"
#include "chat/MZUnreadBadge.h"

namespace {

// The check of the start-up reports the reset when this wiring no longer registers it.
const MZShopStateResets::DeclaredOwner declaredReset(MZChatStartup::kShopResetOwner);

}  // namespace

void MZChatWiring::wire() {
  MZChatStartup::configure();
  MZMessageDataManager::sharedInstance().setBadge(std::make_shared<MZPushManagerBadge>());
}
