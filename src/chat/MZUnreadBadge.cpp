#include "chat/MZUnreadBadge.h"

#include "platform/foundation/NotificationCenter.h"

void MZDefaultUnreadBadge::notifyUnreadChanges() {
  platform::NotificationCenter::defaultCenter().post(kUnreadNotification, this);
}
