/*
 * Joins the customer screens to the rest of the program at start-up: it fills the screen registry
 * and hands the chat and its info screen a function that builds a customer's profile. That
 * function asks the registry each time it is called, so the profile must be registered by then.
 */
#include "customers/screens/MZCustomerScreensWiring.h"

#include <memory>

#include "chat/screens/MZChatInfoController.h"
#include "chat/screens/MZChatScreens.h"
#include "customers/screens/MZContactInfoController.h"
#include "customers/screens/MZCustomerProfileOpener.h"
#include "customers/screens/MZCustomerScreens.h"
#include "customers/screens/MZCustomerViewController.h"
#include "platform/ui/ScreenRegistry.h"

namespace {

// What the chat and its info screen know of a customer opens the customer's profile.
template <class Of>
std::shared_ptr<platform::ViewController> customerProfileOf(const Of& p) {
  // An unregistered screen and one of another class both end as null.
  auto made = platform::ScreenRegistry::shared().instantiate(MZContactInfoController::kStoryboard, MZContactInfoController::kIdentifier);
  auto profile = made ? std::dynamic_pointer_cast<MZContactInfoController>(*made) : nullptr;
  if (!profile) return nullptr;
  // Absent optional values are skipped, so the profile keeps its own defaults for them.
  if (p.fans_id) profile->setFans_id(*p.fans_id);
  if (p.buyer_id) profile->setBuyer_id(*p.buyer_id);
  if (p.fans_type) profile->setFans_type(*p.fans_type);
  if (!p.register_type.empty()) profile->setRegister_type(p.register_type);
  profile->uid = p.uid;
  profile->setExternal_id(p.external_id);
  profile->fans_avatar = p.fans_avatar;
  profile->setFans_name(p.fans_name);
  if (p.user) profile->user = platform::toJson(*p.user);
  return profile;
}

}  // namespace

void MZCustomerScreensWiring::wire() {
  MZContactInfoController::registerScreens();
  MZCustomerScreens::registerScreens();
  MZCustomerViewController::registerScreens();
  MZChatViewController::setProfileScreen(customerProfileOf<MZChatViewController::ProfileOf>);
  MZChatInfoController::setProfileScreen(customerProfileOf<MZChatInfoController::ProfileOf>);
}
