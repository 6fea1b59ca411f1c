#include "shell/MZShellWiring.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "account/APNSManager.h"
#include "account/MZKeyChainController.h"
#include "platform/media/AlbumSource.h"
#include "platform/media/CameraSource.h"
#include "shell/MZMainViewController.h"
#include "shell/PLLifeCycle.h"
#include "ui/MZBlockAlertView.h"

namespace {

MZKeyChainController::AuthorizationStatus statusOf(platform::MediaAuthorization authorization) {
  using Status = MZKeyChainController::AuthorizationStatus;
  switch (authorization) {
    case platform::MediaAuthorization::NotDetermined:
      return Status::NotDetermined;
    case platform::MediaAuthorization::Restricted:
      return Status::Restricted;
    case platform::MediaAuthorization::Denied:
      return Status::Denied;
    case platform::MediaAuthorization::Authorized:
      return Status::Authorized;
  }
  return Status::NotDetermined;
}

// A system alert with an empty title, the message and one button.
void showAlert(const std::string& message, const std::string& button, std::function<void()> onTap) {
  auto alert = MZBlockAlertView::initWithTitle(
      "", message,
      [onTap = std::move(onTap)](long) {
        if (onTap) onTap();
      },
      button, std::nullopt);
  alert->show();
}

}  // namespace

void MZShellWiring::wire() {
  PLLifeCycle::load();
  MZMainViewController::registerScreens();
  MZKeyChainController::setDeviceAccess({
      [] { return statusOf(platform::AlbumSource::shared()->authorization()); },
      [] { return statusOf(platform::CameraSource::shared()->authorization()); },
      [](const std::string& message, const std::string& button) { showAlert(message, button, nullptr); },
  });
  auto& push = APNSManager::sharedInstance();
  push.setAlertPresenter(showAlert);
}
