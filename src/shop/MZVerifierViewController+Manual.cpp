#include "shop/MZVerifierViewController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"

// The manual personal way: the manual screen, embedded in update mode, presented standing alone
// from the personal table's button otherwise.

void VerifierViewController::configureHumanVerifier(bool) {}

void VerifierViewController::resignHumanVerifier() {
  if (humanVerifierController && humanVerifierController->isViewLoaded()) humanVerifierController->view()->endEditing(true);
}

void VerifierViewController::humanVerifierAction() {
  if (connectNum.empty()) connectNum = phoneNum;
  auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kHumanIdentifier);
  if (!made) {
    platform::logError("certification: the manual screen is not registered: " + made.error().describe());
    return;
  }
  presentViewController(platform::NavigationController::make(*made), true);
}
