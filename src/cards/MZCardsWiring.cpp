#include "cards/MZCardsWiring.h"

#include "cards/MZAutoVerifyCardViewController.h"
#include "cards/MZCustomerMemberController.h"
#include "cards/MZMemberCardScreens.h"
#include "customers/screens/MZCreateTagController.h"

void MZCardsWiring::wire() {
  MZAutoVerifyCardViewController::registerScreens();
  MZMemberCardScreens::registerScreens();
  // The customers' tag editor lists a tag's members with the card screens' member list.
  MZCreateTagController::setTagMembersScreen(MZCustomerMemberController::carryingTag);
}
