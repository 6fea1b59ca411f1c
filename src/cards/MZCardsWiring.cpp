#include "cards/MZCardsWiring.h"

#include <memory>

#include "cards/MZAutoVerifyCardViewController.h"
#include "cards/MZCustomerMemberController.h"
#include "cards/MZMemberCardScreens.h"
#include "customers/screens/MZCreateTagController.h"
#include "customers/screens/MZContactInfoController.h"
#include "customers/screens/MZCustomerProfileOpener.h"

void MZCardsWiring::wire() {
  MZAutoVerifyCardViewController::registerScreens();
  MZMemberCardScreens::registerScreens();
  // The card screens open a customer's profile as the customer screens do, with the ids they know.
  MZCustomerMemberController::setProfileMaker([](const MZCardCustomer& customer) -> std::shared_ptr<platform::ViewController> {
    MZUserModel user;
    user.fans_id = customer.fans_id.value_or(0);
    user.buyer_id = customer.buyer_id.value_or(0);
    user.fans_type = customer.fans_type;
    user.avatar = customer.avatar;
    user.nickname = customer.name;
    auto profile = MZCustomerProfileOpener::profileFor(user);
    if (customer.fans_id) profile->setFans_id(*customer.fans_id);
    if (customer.buyer_id) profile->setBuyer_id(*customer.buyer_id);
    profile->setFans_type(customer.fans_type);
    return profile;
  });
  // The customers' tag editor lists a tag's members with the card screens' member list.
  MZCreateTagController::setTagMembersScreen(MZCustomerMemberController::carryingTag);
}
