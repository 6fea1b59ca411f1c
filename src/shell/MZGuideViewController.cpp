#include "shell/MZGuideViewController.h"

#include "account/MZKeyChainController.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"

void MZGuideViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  checkCredentials();
}

void MZGuideViewController::removeSwitchSnapshot() {
  auto window = platform::Application::shared().keyWindow();
  if (!window) return;
  // Only a direct subview of the window is the snapshot; a screen's own view may use the tag.
  const auto subviews = window->subviews();
  for (const auto& subview : subviews) {
    if (subview->tag() == kSwitchSnapshotTag) subview->removeFromSuperview();
  }
}

void MZGuideViewController::checkCredentials() {
  auto session = MZKeyChainController::sharedInstance();
  if (!session->checkTeamIfValid()) {
    session->isChooseTeam = false;
    removeSwitchSnapshot();
    return;
  }
  auto main = platform::ScreenRegistry::shared().instantiate(kMainStoryboard, kMainIdentifier);
  if (!main) {
    platform::logError("guide: main interface: " + main.error().describe());
    removeSwitchSnapshot();
    return;
  }
  presentViewController(*main, false, [] { removeSwitchSnapshot(); });
}
