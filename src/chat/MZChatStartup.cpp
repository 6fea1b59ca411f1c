#include "chat/MZChatStartup.h"

#include "account/MZShopStateResets.h"
#include "chat/MZChatStoreSupport.h"
#include "chat/MZMessageDataManager.h"

void MZChatStartup::configure() {
  MZChatStoreSupport::registerEntities();
  MZShopStateResets::registerReset(kShopResetOwner, [] { MZMessageDataManager::sharedInstance().clearData(); });
}
