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
#include "shop/MZVerifierViewController.h"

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
