/*
 * Builds a customer's profile screen from a user model and pushes it. MZCustomerAddressing decides
 * which ids identify the customer, while the picture, the name and the full JSON come straight
 * from the user.
 */
#include "customers/screens/MZCustomerProfileOpener.h"

#include "customers/MZCustomerAddressing.h"
#include "customers/screens/MZContactInfoController.h"
#include "platform/ui/ScreenRegistry.h"

namespace MZCustomerProfileOpener {

std::shared_ptr<MZContactInfoController> profileFor(const MZUserModel& user) {
  auto made = platform::ScreenRegistry::shared().instantiate(MZContactInfoController::kStoryboard, MZContactInfoController::kIdentifier);
  auto profile = made ? std::dynamic_pointer_cast<MZContactInfoController>(*made) : nullptr;
  // Reached when the registry makes no screen or one of another type, so the caller never gets
  // null.
  if (!profile) profile = std::make_shared<MZContactInfoController>();
  const auto address = MZCustomerAddressing::address(MZCustomerAddressing::fromUser(user), MZCustomerAddressing::Purpose::Profile);
  // Ids the address does not hold are not set, so the profile keeps its own initial values for
  // them.
  if (address.buyer_id) profile->setBuyer_id(*address.buyer_id);
  if (address.fans_id) profile->setFans_id(*address.fans_id);
  profile->uid = address.uid;
  if (address.register_type) profile->setRegister_type(*address.register_type);
  profile->setExternal_id(address.external_id);
  profile->setFans_type(address.fans_type);
  profile->fans_avatar = user.avatar.value_or("");
  profile->setFans_name(user.nickname);
  profile->user = MZUserModel::jsonModel().toJson(user);
  return profile;
}

void open(const MZUserModel& user, const std::shared_ptr<platform::NavigationController>& navigation) {
  // Without a navigation controller no profile is built.
  if (!navigation) return;
  navigation->pushViewController(profileFor(user), true);
}

}  // namespace MZCustomerProfileOpener
