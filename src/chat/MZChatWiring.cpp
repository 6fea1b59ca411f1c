#include "chat/MZChatWiring.h"

#include <memory>

#include "account/APNSManager.h"
#include "account/MZShopStateResets.h"
#include "chat/MZChatStartup.h"
#include "chat/MZMessageDataManager.h"

namespace {

// The check of the start-up reports the reset when this wiring no longer registers it.
const MZShopStateResets::DeclaredOwner declaredReset(MZChatStartup::kShopResetOwner);

// The chat store's unread totals go to the push manager's flags and the tab bar.
class PushManagerBadge : public MZUnreadBadge {
 public:
  void setHasMessageNotification(bool hasMessage) override {
    APNSManager::sharedInstance().setHasMessageNotification(hasMessage);
  }
  void notifyUnreadChanges() override { APNSManager::sharedInstance().notifyUnreadChanges(); }
};

}  // namespace

void MZChatWiring::wire() {
  MZChatStartup::configure();
  MZMessageDataManager::sharedInstance().setBadge(std::make_shared<PushManagerBadge>());
}
