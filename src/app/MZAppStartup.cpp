#include "app/MZAppStartup.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "account/APNSManager.h"
#include "account/CompanyEntity.h"
#include "account/MZAccountStartup.h"
#include "account/MZKeyChainController.h"
#include "account/MZShopStateResets.h"
#include "account/MZTeamListCache.h"
#include "account/TeamEntity.h"
#include "account/screens/MZAdminListViewController.h"
#include "account/screens/MZProfileScreens.h"
#include "account/screens/MZSigninScreens.h"
#include "account/screens/MZSigninViewController.h"
#include "chat/MZChatStartup.h"
#include "chat/MZChatStoreSupport.h"
#include "chat/MZMessageDataManager.h"
#include "chat/UserMessage.h"
#include "goods/lists/MZProductDataManager.h"
#include "marketing/MZVoucherOptionManager.h"
#include "platform/media/AlbumSource.h"
#include "platform/media/CameraSource.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "service/CoreDataManager.h"
#include "service/MZServiceEnvironment.h"
#include "shop/TempletController.h"
#include "ui/MZBlockAlertView.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZQRBaseViewController.h"
#include "ui/MZQRCodeViewController.h"
#include "ui/UILabel+DyeingAddtion.h"
#include "ui/UITableViewCell+LeftInsetAddition.h"
#include "web/MZWebViewController.h"

namespace {

// The chat store's unread totals go to the push manager's flags and the tab bar.
class PushManagerBadge : public MZUnreadBadge {
 public:
  void setHasMessageNotification(bool hasMessage) override {
    APNSManager::sharedInstance().setHasMessageNotification(hasMessage);
  }
  void notifyUnreadChanges() override { APNSManager::sharedInstance().notifyUnreadChanges(); }
};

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

std::shared_ptr<platform::ViewController> firstWindowRoot() {
  auto windows = platform::Application::shared().windows();
  return windows.empty() || !windows.front() ? nullptr : windows.front()->rootViewController();
}

}  // namespace

platform::Result<void> MZAppStartup::configure(const MZServerConfig& config, const std::string& deviceId) {
  MZ_TRY_VOID(MZAccountStartup::configure(config, deviceId));
  MZ_TRY_VOID(registerEntities());
  registerScreens();
  registerShopStateResets();
  installHooks();
  return platform::success();
}

platform::Result<void> MZAppStartup::registerEntities() {
  MZ_TRY_VOID(MZTeamListCache::registerEntities());
  MZChatStoreSupport::registerEntities();
  return platform::success();
}

void MZAppStartup::registerScreens() {
  MZSigninScreens::registerScreens();
  registerProfileScreens();
  MZWebViewController::registerScreens();
  TempletController::registerScreens();
}

void MZAppStartup::registerShopStateResets() {
  MZChatStartup::configure();
  MZProductDataManager::registerShopStateReset();
  MZVoucherOptionManager::registerShopStateReset();
}

void MZAppStartup::installHooks() {
  MZKeyChainController::installInServiceEnvironment();
  MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
  MZMessageDataManager::sharedInstance().setBadge(std::make_shared<PushManagerBadge>());
  MZKeyChainController::setDeviceAccess({
      [] { return statusOf(platform::AlbumSource::shared()->authorization()); },
      [] { return statusOf(platform::CameraSource::shared()->authorization()); },
      [](const std::string& message, const std::string& button) { showAlert(message, button, nullptr); },
  });
  installDyeingAddtion();
  installLeftInsetAddition();
  MZQRCodeViewController::setShopLogoSource([] { return MZKeyChainController::sharedInstance()->fetchTeamLogo(); });
  MZQRBaseViewController::setPhotoPermissionCheck([] { return MZKeyChainController::checkPhotoPermission(); });

  auto& push = APNSManager::sharedInstance();
  push.setAlertPresenter(showAlert);
  push.setRootScreen({[] { return firstWindowRoot() != nullptr; },
                      [] {
                        if (auto root = firstWindowRoot()) root->dismissViewController(true);
                      }});
}

std::vector<std::string> MZAppStartup::missingHooks() {
  std::vector<std::string> missing;
  auto check = [&](bool installed, const char* name) {
    if (!installed) missing.emplace_back(name);
  };
  check(MZServiceEnvironment::session() != nullptr, "session");
  check(MZServiceEnvironment::hasSignedEntryBuilder(), "signed entry");
  check(MZServiceEnvironment::hasToast(), "toast");
  check(!std::dynamic_pointer_cast<MZDefaultUnreadBadge>(MZMessageDataManager::sharedInstance().badge()), "badge");
  check(MZKeyChainController::hasDeviceAccess(), "device access");
  check(platform::Label::hasMoveExtension(), "label extension");
  check(platform::TableViewCell::hasLayoutExtensions(), "cell extension");
  check(MZQRCodeViewController::hasShopLogoSource(), "QR logo source");
  check(MZQRBaseViewController::hasPhotoPermissionCheck(), "photo permission check");
  check(APNSManager::sharedInstance().hasAlertPresenter(), "forced-logout presenter");
  check(APNSManager::sharedInstance().hasRootScreen(), "forced-logout root screen");

  const auto& registry = platform::ScreenRegistry::shared();
  const std::pair<const char*, const char*> screens[] = {
      {MZSigninScreens::kSigninStoryboard, MZSigninViewController::kIdentifier},
      {MZAdminListViewController::kStoryboard, MZAdminListViewController::kIdentifier},
      {MZWebViewController::kStoryboard, MZWebViewController::kIdentifier},
      {TempletController::kStoryboard, TempletController::kIdentifier},
  };
  for (const auto& [storyboard, identifier] : screens) {
    if (!registry.hasScreen(storyboard, identifier))
      missing.push_back(std::string("screen ") + storyboard + "/" + identifier);
  }

  const auto model = platform::ManagedObjectModel::named(CoreDataManager::kModelName);
  for (const char* entity : {TeamEntity::kEntityName, CompanyEntity::kEntityName, UserMessage::kEntityName}) {
    if (!model.entity(entity)) missing.push_back(std::string("entity ") + entity);
  }

  const auto owners = MZShopStateResets::owners();
  for (const char* owner : {MZChatStartup::kShopResetOwner, MZProductDataManager::kShopResetOwner,
                            MZVoucherOptionManager::kShopResetOwner}) {
    if (std::find(owners.begin(), owners.end(), owner) == owners.end())
      missing.push_back(std::string("shop-switch reset ") + owner);
  }
  return missing;
}
