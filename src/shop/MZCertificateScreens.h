#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "account/TeamModel.h"
#include "shop/MZCertificateService.h"
#include "shop/MZCompanyInfoModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

// The certification's result with the refusal reasons. Least form: the title and the phone that
// will receive the code.
class MZFailedReasonController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "ShopCertificate";
  static constexpr const char* kIdentifier = "failedReason";
  static constexpr const char* kReapplyTitle = "重新认证";
  void setConnectNum(std::string number) { connectNum_ = std::move(number); }
  const std::string& connectNum() const { return connectNum_; }
  void viewDidLoad() override;

 private:
  std::string connectNum_;
};

// The certification form: what it was given, the skip and the ways of leaving after a
// certification. The ways of certifying come later.
class VerifierViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "Company";
  static constexpr const char* kIdentifier = "VerifierVC";
  static constexpr const char* kSkipTitle = "跳过认证";
  static constexpr const char* kSkipMessage = "未认证的店铺上架商品将无法正常售卖，可在店铺设置里重新提交认证。";
  static constexpr const char* kSkipFailed = "跳过验证失败，请稍候再试";
  std::optional<std::string> teamName;
  std::optional<std::int64_t> teamId;
  std::optional<std::string> companyName;
  std::optional<std::int64_t> companyId;
  std::string connectNum;
  std::int64_t updateType = 0;
  bool isLater = false;
  std::int32_t isToUpdate = 0;
  bool isHostInView = false;
  std::shared_ptr<TeamModel> teamModel;
  // A re-application's confirmed address and company, the tab it opens on and the rejected
  // certification.
  std::shared_ptr<CompanyModel> companyModel;
  std::int32_t verifyType = 0;
  std::optional<MZCertificateResultModel> certificateResult;
  // The navigation to use when the screen has none of its own (hosted in another screen's view).
  std::weak_ptr<platform::NavigationController> naviController;
  std::shared_ptr<platform::Button> skipButton;

  void viewDidLoad() override;
  std::shared_ptr<platform::NavigationController> navigation();
  // Asks, then skips certification on the platform and leaves by goToShop.
  void skipVerify();
  // Later mode: back to the opener. First certification: choose the shop, then drop the old
  // shop's state and go back to the main screens. The chat socket is closed only once the choice
  // succeeded, so a failed choice leaves the chat of the current shop running.
  void goToShop();
  // After a re-certification: to the screen three places below this one (the root when the
  // stack is shorter), with the confirmed shop name in the session.
  void popControllers();
};

// The certification's result (kind 1 company, 0 under review). Least form: its title and kind.
class MZCertifiedResultController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "CertifiedResult";
  static constexpr const char* kIdentifier = "CertifiedResult";
  std::int64_t type = 0;
  void viewDidLoad() override;
};

// Upgrading a personal or online-shop certification. Least form: the phone the code goes to.
class MZUpgradeVerifyController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "ShopCertificate";
  static constexpr const char* kIdentifier = "upgradeVerify";
  std::string connectNum;
  bool isNetCertification = false;
  void viewDidLoad() override;
};

namespace MZShopCertificateScreens {
void registerScreens();
}
