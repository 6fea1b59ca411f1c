#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "account/TeamModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MarkupLabel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "shop/MZCertificateService.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "shop/MZCompanyInfoModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include <nlohmann/json.hpp>
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

// A certification that was not passed: the reviewer's note, the reasons item by item, the kind,
// and the next step towards applying again. The state is fetched on every load.
class MZFailedReasonController : public platform::ViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "ShopCertificate";
  static constexpr const char* kIdentifier = "failedReason";
  static constexpr const char* kNextIdentifier = "updateShopInfo";
  static constexpr const char* kReasonCell = "failureDetailCell";
  static constexpr const char* kReasonsHeader = "具体原因";
  static constexpr const char* kReapplyTitle = "重新认证";
  void setConnectNum(std::string number) { connectNum_ = std::move(number); }
  const std::string& connectNum() const { return connectNum_; }

  std::optional<MZCertificateResultModel> certificateResult;
  // The tab the certification screen opens on: 0 company, 1 by hand, 2 quick.
  std::int32_t verifyType = 0;
  std::vector<std::string> reasonArray;
  std::shared_ptr<platform::Label> noticeLabel;
  std::shared_ptr<platform::Label> certificationTypeLabel;
  std::shared_ptr<platform::TableView> reasonTableVew;
  std::shared_ptr<platform::View> nextStepView;
  std::shared_ptr<platform::Button> nextStepButton;

  // The label of a kind and the tab it hands on; other kinds: no label, tab 0.
  static std::pair<std::string, std::int32_t> kindOf(std::int64_t type);
  // The texts of the flagged items with a text, in the items' fixed order.
  static std::vector<std::string> reasonsOf(const MZCertificateCheckResultModel& checks);


  void viewDidLoad() override;
  // The confirming of shop and company ("ShopCertificate"/"updateShopInfo") with the phone, the
  // tab and the state.
  void nextStepAction();

  long numberOfSections(platform::TableView&) override { return reasonArray.empty() ? 0 : 1; }
  long numberOfRows(platform::TableView&, long) override { return static_cast<long>(reasonArray.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 44.0; }
  std::optional<double> heightForHeader(platform::TableView&, long) override { return 30.0; }
  std::shared_ptr<platform::View> viewForHeader(platform::TableView& table, long section) override;

 private:
  void fetchState();
  void show(const MZCertificateResultModel& result);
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
  // The host's view when hosted; prompts go over it rather than over this screen's view.
  std::weak_ptr<platform::View> hostView;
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

  // ---- The quick personal way: the name and number on the identity card and the SMS code sent
  // to the shop's phone, then 1 fen paid through WeChat Pay proves the name.
  static constexpr const char* kCodeBiz = "certificate_team_captcha";
  static constexpr const char* kCodeQuestion = "我们将发送验证码短信到店铺绑定的手机号上：+86 %@";
  static constexpr const char* kWrongCode = "验证码错误，请填写正确的验证码";
  static constexpr const char* kPayAlertTitle = "在微信中支付1分钱，完成认证";
  static constexpr const char* kPassedTitle = "您的店铺已完成认证";
  static constexpr const char* kNotPassedTitle = "未通过验证";
  static constexpr int kCodeSeconds = 60;
  std::string verifyerName;
  std::string verifyerId;
  std::string personCodeStr;
  // The personal code button's caption while its countdown runs; empty before the first send.
  std::string personCodeTime;
  std::shared_ptr<platform::TextField> nameField;
  std::shared_ptr<platform::TextField> idField;
  std::shared_ptr<platform::TextField> personCodeField;
  std::shared_ptr<platform::Button> personCodeButton;
  std::shared_ptr<platform::Button> wxPayButton;
  // The payment request of the last quick submission, sent again by "继续支付认证".
  std::optional<nlohmann::json> payRequest;

  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  // Asks, then sends a code to the shop's phone and counts down on the personal code button.
  void sendMeCodeAction();
  void wxPayAction();
  // The quick way's checks on the trimmed name and number and the typed code; an alert for the
  // first that fails.
  bool verifierBeforeUpload();
  // Checks the typed code with the platform; `accepted` goes on with the submission.
  void verifierCodeNum(const std::shared_ptr<platform::Button>& sender, std::function<void()> accepted);
  void jumpToWeChatPay();
  // Asks whether the payment passed. One query at a time, and none once one answered that it
  // passed: the buttons and the notification may all ask for the same payment.
  void getWXPayResult();

 private:
  void showPayNotice();
  void showPayAlert();
  void closePayAlert();
  void personCodeTick();
  std::weak_ptr<platform::ViewController> payAlert_;
  platform::Timer personCodeTimer_;
  int personCodeCount_ = 0;
  platform::ObserverToken payObserver_;
  bool payQueryRunning_ = false;
  bool payPassed_ = false;
};

// A certification that passed (type 1) or awaits review (type 0), with the way to the merchant
// community.
class MZCertifiedResultViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "CertifiedResult";
  static constexpr const char* kIdentifier = "CertifiedResult";
  static constexpr const char* kNoticeMarkup = "访问<community>商家社区</community>寻求帮助！";
  std::int64_t type = 0;
  std::shared_ptr<platform::ImageView> resultImg;
  std::shared_ptr<platform::Label> resultMsg;
  std::shared_ptr<platform::Label> noticeMsg1;
  std::shared_ptr<platform::MarkupLabel> noticeMsg2;
  void viewDidLoad() override;
  void openCommunity();
};
// The hub and the finance screens name it by its older name.
using MZCertifiedResultController = MZCertifiedResultViewController;

// Upgrading an online-shop or personal certification: the certification screen embedded in
// later mode, filling the host view on every layout pass.
class MZUpgradeVerifyController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "ShopCertificate";
  static constexpr const char* kIdentifier = "upgradeVerify";
  static constexpr const char* kNetHint = "当前是网店认证，提交以下资料可升级认证";
  static constexpr const char* kPersonHint = "提交以下资料可升级为企业认证";
  std::string connectNum;
  bool isNetCertification = false;
  std::shared_ptr<VerifierViewController> verifierController;
  std::shared_ptr<platform::View> upgradeHostVew;
  std::shared_ptr<platform::Label> hintLabel;
  // The space above the host view: 68 with the online-shop hint, 28 without.
  double topSpaceConstraint = 0;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
};

namespace MZShopCertificateScreens {
void registerScreens();
}
