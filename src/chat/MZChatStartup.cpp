#include "chat/MZChatStartup.h"

#include "account/APNSManager.h"
#include "account/MZShopSwitch.h"
#include "chat/MZChatStoreSupport.h"
#include "chat/MZMessageDataManager.h"
#include "chat/MZSocketManager.h"
#include "chat/UserMessage.h"
#include "service/CoreDataManager.h"

void MZChatStartup::configure() {
  MZChatStoreSupport::registerEntities();
  MZShopSwitch::follow(kShopSwitchFollower, [](const MZShopChoice&) {
    MZMessageDataManager::sharedInstance().clearData();
    // The stored conversations belong to the old shop.
    CoreDataManager::sharedInstance()->deleteAllEntitiesWithEntityName(UserMessage::kEntityName);
  });
  APNSManager::sharedInstance().setChatCloser([] {
    // Without a dispatcher there is no connection; making one here would open it with the revoked token.
    auto dispatcher = MZSocketManager::existingInstance();
    if (!dispatcher) return;
    dispatcher->disconnectSocket();
  });
}
