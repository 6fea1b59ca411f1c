#include "account/screens/MZSigninFlow.h"

#include "account/screens/MZLoginViewModel.h"
#include "account/screens/MZTeamTableViewController.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "ui/PLAlertView.h"
#include "web/MZURLHelper.h"

void MZSigninFlow::showSystemAlert(const std::string& message) {
  auto alert = std::make_shared<platform::AlertView>("", message, std::string(kOkTitle));
  alert->show();
}

void MZSigninFlow::showLoginFailure(std::int64_t code, const std::string& message,
                                    std::function<void()> retrievePassword) {
  if (code == MZLoginViewModel::kWrongPasswordCode) {
    PLAlertView::showAlertViewWithTitle(kLoginFailedTitle, message, "知道了", {"找回密码"},
                                        [retrievePassword](const PLPlatformAlert&, long index) {
                                          if (index == 0 && retrievePassword) retrievePassword();
                                        });
  } else if (code == MZLoginViewModel::kUpdateRequiredCode) {
    PLAlertView::showAlertViewWithTitle(kLoginFailedTitle, message, "更新", {}, [](const PLPlatformAlert&, long) {
      platform::Application::shared().openURL(MZURLHelper::mzvAppStoreURL());
    });
  } else {
    PLAlertView::showAlertViewWithTitle(kLoginFailedTitle, message, "知道了", {}, nullptr);
  }
}

void MZSigninFlow::goToTeamList(platform::ViewController& from) {
  auto made = platform::ScreenRegistry::shared().instantiate(MZTeamTableViewController::kStoryboard,
                                                             MZTeamTableViewController::kListIdentifier);
  if (!made) {
    platform::logError("sign-in: shop list: " + made.error().describe());
    return;
  }
  if (auto list = std::dynamic_pointer_cast<MZTeamTableViewController>(*made)) list->isNewLogin = true;
  from.presentViewController(platform::NavigationController::make(*made), true);
}
