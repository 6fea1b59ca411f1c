/*
 * Fills the shared ScreenRegistry with factories for the sign-in, registration and shop list
 * screens. It has to run before code that instantiates them by storyboard and identifier, such as
 * MZSigninFlow::goToTeamList. Each factory builds a new controller per call, so no screen state
 * carries over between two openings.
 */
#include "account/screens/MZSigninScreens.h"

#include "account/screens/MZEmptyTeamView.h"
#include "account/screens/MZRegisterAccountViewController.h"
#include "account/screens/MZRegisterCodeViewController.h"
#include "account/screens/MZRegisterPhoneViewController.h"
#include "account/screens/MZSigninViewController.h"
#include "account/screens/MZTeamTableViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"

void MZSigninScreens::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  registry.registerScreen(kSigninStoryboard, MZSigninViewController::kIdentifier,
                          [] { return std::make_shared<MZSigninViewController>(); });
  registry.registerScreen(kSigninStoryboard, MZRegisterPhoneViewController::kIdentifier,
                          [] { return std::make_shared<MZRegisterPhoneViewController>(); });
  registry.registerScreen(kSigninStoryboard, MZRegisterCodeViewController::kIdentifier,
                          [] { return std::make_shared<MZRegisterCodeViewController>(); });
  registry.registerScreen(kSigninStoryboard, MZRegisterAccountViewController::kIdentifier,
                          [] { return std::make_shared<MZRegisterAccountViewController>(); });
  registry.registerScreen(MZTeamTableViewController::kStoryboard, MZTeamTableViewController::kListIdentifier,
                          [] { return std::make_shared<MZTeamTableViewController>(); });
  // The entry identifier yields the list already inside a navigation controller; the list
  // identifier above yields it bare, and goToTeamList does the wrapping itself. The list needs
  // that controller to push the shop creation screen.
  registry.registerScreen(MZTeamTableViewController::kStoryboard, MZTeamTableViewController::kEntryIdentifier, [] {
    return platform::NavigationController::make(std::make_shared<MZTeamTableViewController>());
  });
  // addEmptyTeamView in the shop list loads this card from the registry by its nib name.
  MZEmptyTeamView::registerNib();
}
