#include "chat/MZChatStartup.h"

#include "account/MZShopSwitch.h"
#include "account/MZSignOut.h"
#include "chat/MZChatStoreSupport.h"
#include "chat/MZMessageDataManager.h"
#include "chat/MZSocketManager.h"
#include "chat/UserMessage.h"
#include "service/CoreDataManager.h"

namespace {

// The lists, totals and badge, and the stored conversations: the old shop's or the old account's.
void dropConversations() {
  MZMessageDataManager::sharedInstance().clearData();
  CoreDataManager::sharedInstance()->deleteAllEntitiesWithEntityName(UserMessage::kEntityName);
}

}  // namespace

void MZChatStartup::configure() {
  MZChatStoreSupport::registerEntities();
  MZShopSwitch::follow(kShopSwitchFollower, [](const MZShopChoice&) { dropConversations(); });
  MZSignOut::follow(kSignOutFollower, [] {
    // A connection left open would keep beating and routing the signed-out account's pushes. Without
    // a dispatcher there is none; making one here would open it with the token that is ending.
    if (auto dispatcher = MZSocketManager::existingInstance()) dispatcher->disconnectSocket();
    dropConversations();
  });
}
