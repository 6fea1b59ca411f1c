#pragma once

#include <memory>

#include "chat/MZUserModel.h"
#include "platform/ui/NavigationController.h"

class MZContactInfoController;

// Opens the customer profile for a customer of a chat list (the search, the served customers,
// the lists by source), addressed as MZCustomerAddressing says for a profile.
namespace MZCustomerProfileOpener {

// The profile made and filled, not pushed.
std::shared_ptr<MZContactInfoController> profileFor(const MZUserModel& user);
// Made, filled and pushed (animated) on `navigation`; nothing without one.
void open(const MZUserModel& user, const std::shared_ptr<platform::NavigationController>& navigation);

}  // namespace MZCustomerProfileOpener
