#include "shop/MZVerifierViewController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"

// The manual personal way: the manual screen, embedded in update mode, presented standing alone
// from the personal table's button otherwise.

namespace {

std::shared_ptr<HumanVerifierViewController> makeHumanVerifier() {
  auto made = platform::ScreenRegistry::shared().instantiate(VerifierViewController::kStoryboard,
                                                             VerifierViewController::kHumanIdentifier);
  if (!made) {
    platform::logError("certification: the manual screen is not registered: " + made.error().describe());
    return nullptr;
  }
  auto screen = std::dynamic_pointer_cast<HumanVerifierViewController>(*made);
  if (!screen) platform::logError("certification: \"humanVerifier\" is not the manual screen");
  return screen;
}

}  // namespace

void VerifierViewController::configureHumanVerifier(HumanVerifierViewController& human, bool embedded) {
  human.teamId = teamId;
  human.delegate = std::static_pointer_cast<FinishHumanVerifierDelegate>(self());
  human.shopMobile = connectNum;
  human.updateType = static_cast<std::int32_t>(updateType);
  human.teamModel = teamModel;
  human.companyModel = companyModel;
  if (!embedded) return;
  if (auto host = hostView.lock()) {
    human.hostView = host;
  } else {
    human.hostView = view();
  }
  human.certificateResult = certificateResult;
  human.naviController = navigation();
}

void VerifierViewController::resignHumanVerifier() {
  if (humanVerifierController->isViewLoaded()) humanVerifierController->resignTextField();
}

void VerifierViewController::humanVerifierAction() {
  if (connectNum.empty()) connectNum = phoneNum;
  auto screen = makeHumanVerifier();
  if (!screen) return;
  // Standing alone it is not kept here: its own navigation holds it while it is shown.
  configureHumanVerifier(*screen, false);
  presentViewController(platform::NavigationController::make(screen), true);
}
