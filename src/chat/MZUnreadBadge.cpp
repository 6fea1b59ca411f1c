#include "chat/MZUnreadBadge.h"

#include "account/APNSManager.h"
#include "platform/foundation/NotificationCenter.h"

void MZDefaultUnreadBadge::notifyUnreadChanges() {
  platform::NotificationCenter::defaultCenter().post(kUnreadNotification, this, {{APNSManager::kChatOnlyKey, true}});
}
