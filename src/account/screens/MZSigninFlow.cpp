/*
 * Gives the sign-in screens their shared alerts, their step button and the jump to the shop list.
 * showLoginFailure maps an error code to button titles and a follow-up action and leaves the
 * display to showAlert. goToTeamList takes the list from ScreenRegistry, so the screens must be
 * registered before it runs.
 */
#include "account/screens/MZSigninFlow.h"

#include "account/screens/MZLoginViewModel.h"
#include "account/screens/MZTeamTableViewController.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "ui/MZBlockAlertView.h"
#include "web/MZURLHelper.h"

void MZSigninFlow::showSystemAlert(const std::string& message) {
  auto alert = std::make_shared<platform::AlertView>("", message, std::string(kOkTitle));
  alert->show();
}

void MZSigninFlow::showAlert(const std::string& title, const std::string& message, const std::string& cancelTitle,
                             const std::optional<std::string>& otherTitle, std::function<void(bool other)> handler) {
  auto alert = MZBlockAlertView::initWithTitle(
      title, message,
      [handler = std::move(handler)](long index) {
        // Index 1 is the other button; a different index, cancel included, reports false. The
        // check lets callers pass a null handler.
        if (handler) handler(index == 1);
      },
      cancelTitle, otherTitle);
  alert->show();
}

void MZSigninFlow::showLoginFailure(std::int64_t code, const std::string& message,
                                    std::function<void()> retrievePassword) {
  if (code == MZLoginViewModel::kWrongPasswordCode) {
    showAlert(kLoginFailedTitle, message, "知道了", std::string("找回密码"), [retrievePassword](bool other) {
      if (other && retrievePassword) retrievePassword();
    });
  } else if (code == MZLoginViewModel::kUpdateRequiredCode) {
    // With a single button there is nothing to tell apart, so the handler ignores its flag and
    // opens the store page however the alert is closed.
    showAlert(kLoginFailedTitle, message, "更新", std::nullopt,
              [](bool) { platform::Application::shared().openURL(MZURLHelper::mzvAppStoreURL()); });
  } else {
    showAlert(kLoginFailedTitle, message, "知道了", std::nullopt, nullptr);
  }
}

std::shared_ptr<platform::Button> MZSigninFlow::makeStepButton(const platform::Rect& frame, const std::string& title) {
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, frame);
  button->setTitle(title);
  button->setBackgroundColor(platform::Color::rgb255(255, 80, 80));
  return button;
}

void MZSigninFlow::goToTeamList(platform::ViewController& from) {
  auto made = platform::ScreenRegistry::shared().instantiate(MZTeamTableViewController::kStoryboard,
                                                             MZTeamTableViewController::kListIdentifier);
  // A screen that cannot be made is only logged, and the user stays on the current one.
  if (!made) {
    platform::logError("sign-in: shop list: " + made.error().describe());
    return;
  }
  // Must be set before the list is presented: its viewDidLoad reads the flag to choose between the
  // sign-in data and the cache.
  if (auto list = std::dynamic_pointer_cast<MZTeamTableViewController>(*made)) list->isNewLogin = true;
  from.presentViewController(platform::NavigationController::make(*made), true);
}
