#include "shop/MZCertificateScreens.h"
#include "shop/MZUpdateShopInfoController.h"

#include "account/MZKeyChainController.h"
#include "account/MZShopStateResets.h"
#include "account/MZTeamService.h"
#include "chat/MZSocketManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"
#include "service/MZService.h"
#include "service/MZSimpleDataManager.h"
#include "service/PLServiceError.h"
#include "shop/MZVerifierService.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

namespace {

void addLine(platform::ViewController& screen, double y, const std::string& text) {
  auto label = std::make_shared<platform::Label>(platform::Rect(15, y, 290, 30));
  label->setText(text);
  screen.view()->addSubview(label);
}

}  // namespace

void MZFailedReasonController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("认证结果");
  addLine(*this, 80, "店铺认证未通过");
  addLine(*this, 120, "联系手机 " + connectNum_);
  // The re-application starts by confirming the shop's information.
  auto again = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 170, 290, 44));
  again->setTitle(std::string(kReapplyTitle));
  std::weak_ptr<MZFailedReasonController> weak = std::static_pointer_cast<MZFailedReasonController>(shared_from_this());
  again->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    auto self = weak.lock();
    auto navigation = self ? self->navigationController() : nullptr;
    if (!navigation) return;
    auto made = platform::ScreenRegistry::shared().instantiate(MZUpdateShopInfoController::kStoryboard,
                                                               MZUpdateShopInfoController::kIdentifier);
    auto confirm = made ? std::dynamic_pointer_cast<MZUpdateShopInfoController>(*made) : nullptr;
    if (!confirm) return;
    confirm->connectNum = self->connectNum_;
    navigation->pushViewController(confirm, true);
  });
  view()->addSubview(again);
}

void VerifierViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("店铺认证");
  addLine(*this, 80, teamName.value_or(""));
  addLine(*this, 120, companyName.value_or(""));
  addLine(*this, 160, "验证码将发送至 " + connectNum);
  skipButton = std::make_shared<platform::Button>();
  skipButton->setFrame(platform::Rect(15, 210, 290, 44));
  skipButton->setTitle(std::string(kSkipTitle));
  std::weak_ptr<VerifierViewController> weak = std::static_pointer_cast<VerifierViewController>(shared_from_this());
  skipButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->skipVerify();
  });
  view()->addSubview(skipButton);
}

std::shared_ptr<platform::NavigationController> VerifierViewController::navigation() {
  if (auto own = navigationController()) return own;
  return naviController.lock();
}

void VerifierViewController::skipVerify() {
  std::weak_ptr<VerifierViewController> weak = std::static_pointer_cast<VerifierViewController>(shared_from_this());
  PLAlertView::showAlertViewWithTitle("", kSkipMessage, "取消", {kSkipTitle}, [weak](const PLPlatformAlert&, long index) {
    auto self = weak.lock();
    if (!self || index != 0) return;  // 0: the first further button
    MZViewControllerLoader::showBaseLoadingWithSuperView(self->view());
    MZVerifierService::skipVerifyWithTeamId(
        self->teamId, {[weak](platform::Result<bool> skipped) {
                         MZViewControllerLoader::dismiss();
                         auto self = weak.lock();
                         if (!self) return;
                         if (!skipped) {
                           MZService::showNotificationwithError(skipped.error(),
                                                                std::string(PLServiceError::kServerRequestErrorText));
                           return;
                         }
                         if (!*skipped) return MZNotificationManager::showNotificationwith(kSkipFailed);
                         MZKeyChainController::sharedInstance()->setIsJumpVerify(true);
                         self->goToShop();
                       },
                       "certification skip"});
  });
}

void VerifierViewController::goToShop() {
  auto session = MZKeyChainController::sharedInstance();
  if (isLater) {
    session->setIsJumpVerify(false);
    if (auto nav = navigation()) nav->popViewController(true);
    return;
  }
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<VerifierViewController> weak = std::static_pointer_cast<VerifierViewController>(shared_from_this());
  const std::string shop = teamId ? std::to_string(*teamId) : std::string();
  MZTeamService::chooseTeam(shop, {[weak](platform::Result<bool> chosen) {
                                     MZViewControllerLoader::dismissWithoutAnimation();
                                     auto self = weak.lock();
                                     if (!self) return;
                                     if (!chosen) {
                                       MZService::showNotificationwithError(
                                           chosen.error(), std::string(PLServiceError::kServerRequestErrorText));
                                       return;
                                     }
                                     if (!*chosen) {
                                       // The platform did not take the shop: nothing was switched.
                                       MZNotificationManager::showNotificationwith(PLServiceError::kServerRequestErrorText);
                                       return;
                                     }
                                     // Only an open chat is closed: asking for the manager would open one.
                                     if (auto chat = MZSocketManager::existingInstance()) chat->disconnectSocket();
                                     auto session = MZKeyChainController::sharedInstance();
                                     session->saveUserAvatar(std::nullopt);
                                     session->saveTeamLogo(std::nullopt);
                                     MZShopStateResets::resetAll();
                                     MZSimpleDataManager::sharedInstance().notice_list = std::nullopt;
                                     MZNotificationManager::showNotificationwith("切换到店铺：" +
                                                                                 self->teamName.value_or(""));
                                     session->isChooseTeam = true;
                                     auto windows = platform::Application::shared().windows();
                                     auto root = windows.empty() ? nullptr : windows.front()->rootViewController();
                                     if (root) root->dismissViewController(true);
                                   },
                                   "shop choice after certification"});
}

void VerifierViewController::popControllers() {
  if (teamModel && !teamModel->team_name.empty()) MZKeyChainController::sharedInstance()->teamname = teamModel->team_name;
  auto nav = navigation();
  if (!nav) return;
  const auto stack = nav->viewControllers();
  if (stack.size() < 4) {
    nav->popToRootViewController(true);
    return;
  }
  nav->popToViewController(stack[stack.size() - 4], true);
}

void MZCertifiedResultController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("认证结果");
  addLine(*this, 80, type == 1 ? "企业认证已通过" : "认证审核中");
}

void MZUpgradeVerifyController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle(isNetCertification ? "网店认证升级" : "个人认证升级");
  addLine(*this, 80, "验证码将发送至 " + connectNum);
}

void MZShopCertificateScreens::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  registry.registerScreen(MZFailedReasonController::kStoryboard, MZFailedReasonController::kIdentifier,
                          [] { return std::make_shared<MZFailedReasonController>(); });
  registry.registerScreen(VerifierViewController::kStoryboard, VerifierViewController::kIdentifier,
                          [] { return std::make_shared<VerifierViewController>(); });
  registry.registerScreen(MZCertifiedResultController::kStoryboard, MZCertifiedResultController::kIdentifier,
                          [] { return std::make_shared<MZCertifiedResultController>(); });
  registry.registerScreen(MZUpgradeVerifyController::kStoryboard, MZUpgradeVerifyController::kIdentifier,
                          [] { return std::make_shared<MZUpgradeVerifyController>(); });
  MZUpdateShopInfoController::registerScreens();
}
