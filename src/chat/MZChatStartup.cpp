#include "chat/MZChatStartup.h"

#include "account/MZShopStateResets.h"
#include "chat/MZChatStoreSupport.h"
#include "chat/MZMessageDataManager.h"
#include "chat/UserMessage.h"
#include "service/CoreDataManager.h"

void MZChatStartup::configure() {
  MZChatStoreSupport::registerEntities();
  MZShopStateResets::registerReset(kShopResetOwner, [] {
    MZMessageDataManager::sharedInstance().clearData();
    // The stored conversations belong to the old shop.
    CoreDataManager::sharedInstance()->deleteAllEntitiesWithEntityName(UserMessage::kEntityName);
  });
}
