#include "shop/MZCertificateScreens.h"

#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"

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
}

void VerifierViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("店铺认证");
  addLine(*this, 80, teamName.value_or(""));
  addLine(*this, 120, companyName.value_or(""));
  addLine(*this, 160, "验证码将发送至 " + connectNum);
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
}
