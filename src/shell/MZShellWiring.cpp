/*
 * Connects the shell to the rest of the program at start-up: first the life-cycle hooks, then the
 * screens' registration, then the function through which the push manager puts up its alerts.
 */
#include "shell/MZShellWiring.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "account/APNSManager.h"
#include "shell/MZMainViewController.h"
#include "shell/PLLifeCycle.h"
#include "ui/MZBlockAlertView.h"

namespace {

// A system alert with an empty title, the message and one button.
void showAlert(const std::string& message, const std::string& button, std::function<void()> onTap) {
  auto alert = MZBlockAlertView::initWithTitle(
      "", message,
      [onTap = std::move(onTap)](long) {
        // An empty std::function throws when called, so a missing handler is skipped.
        if (onTap) onTap();
      },
      button, std::nullopt);
  alert->show();
}

}  // namespace

void MZShellWiring::wire() {
  PLLifeCycle::load();
  MZMainViewController::registerScreens();
  auto& push = APNSManager::sharedInstance();
  push.setAlertPresenter(showAlert);
}
