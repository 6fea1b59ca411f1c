/*
 * Connects the marketing screens to the rest of the app at start-up. Besides registering them, it
 * gives the customers' voucher screen a function that builds the voucher list on demand, fills its
 * fields and hands it back for the caller to show.
 */
#include "marketing/screens/MZMarketingScreensWiring.h"

#include <functional>
#include <memory>
#include <string>

#include "account/MZShopSwitch.h"
#include "customers/screens/MZContactVoucherScreens.h"
#include "marketing/screens/MZMarketCollectionController.h"
#include "marketing/screens/MZMarketScreens.h"
#include "marketing/screens/MZVoucherController.h"
#include "platform/ui/ScreenRegistry.h"

namespace {
// The check of the start-up reports the reset when this wiring no longer registers it.
const MZShopSwitch::DeclaredFollower declaredFollower(MZMarketCollectionController::kShopSwitchFollower);
}  // namespace

void MZMarketingScreensWiring::wire() {
  MZMarketScreens::registerScreens();
  MZMarketCollectionController::followShopSwitch();
  MZContactVoucherController::setSendMoreScreen(
      [](const MZUserModel& user, const std::string& registerType, const std::string& uid) -> std::shared_ptr<platform::ViewController> {
        auto made = platform::ScreenRegistry::shared().instantiate(MZVoucherController::kStoryboard, MZVoucherController::kIdentifier);
        auto list = made ? std::dynamic_pointer_cast<MZVoucherController>(*made) : nullptr;
        // Null tells the caller that the registry gave no screen, or one of another type.
        if (!list) return nullptr;
        list->voucherViewType = 2;
        // The list gets its own copy of the customer, so it does not depend on how long the
        // caller's reference lives.
        list->user = std::make_shared<MZUserModel>(user);
        list->register_type = registerType;
        list->uid = uid;
        return list;
      });
}
