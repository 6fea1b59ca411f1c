#include "cards/MZMemberCardScreens.h"

#include "platform/ui/ScreenRegistry.h"

void MZMemberCardsController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::whiteColor());
  setTitle(kTitle);
}

void MZCustomerMemberController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::whiteColor());
  setTitle(theTitle_);
}

void MZMemberCardScreens::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  registry.registerScreen(MZMemberCardsController::kStoryboard, MZMemberCardsController::kIdentifier,
                          [] { return std::make_shared<MZMemberCardsController>(); });
  registry.registerScreen(MZCustomerMemberController::kStoryboard, MZCustomerMemberController::kIdentifier,
                          [] { return std::make_shared<MZCustomerMemberController>(); });
}
