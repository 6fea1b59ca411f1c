#include "shop/MZCertificateScreens.h"
#include "service/MZErrorToast.h"
#include "shop/MZUpdateShopInfoController.h"

#include "account/MZKeyChainController.h"
#include "account/MZSMSCodeCenter.h"
#include "account/MZTeamService.h"
#include "chat/MZSocketManager.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/kits/ShareKits.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"
#include "service/PLServiceError.h"
#include "shop/MZVerifierService.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

std::pair<std::string, std::int32_t> MZFailedReasonController::kindOf(std::int64_t type) {
  switch (type) {
    case 2: return {"认证方式: 企业认证", 0};
    case 3: return {"认证方式: 个人认证", 1};
    case 4: return {"认证方式: 快速个人认证", 2};
    default: return {"", 0};
  }
}

std::vector<std::string> MZFailedReasonController::reasonsOf(const MZCertificateCheckResultModel& checks) {
  std::vector<std::string> reasons;
  for (const auto& item : checks.items) {
    if (item.check.value_or(false) && item.text && !item.text->empty()) reasons.push_back(*item.text);
  }
  return reasons;
}

void MZFailedReasonController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("认证结果");
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  const double width = view()->bounds().width();
  const double height = view()->bounds().height();
  const auto grey = platform::Color::rgb255(243, 244, 245);
  noticeLabel = std::make_shared<platform::Label>(platform::Rect(15, 74, width - 30, 40));
  view()->addSubview(noticeLabel);
  certificationTypeLabel = std::make_shared<platform::Label>(platform::Rect(15, 114, width - 30, 30));
  view()->addSubview(certificationTypeLabel);
  reasonTableVew = std::make_shared<platform::TableView>(platform::Rect(0, 150, width, height - 150 - 74));
  reasonTableVew->setBackgroundColor(grey);
  reasonTableVew->setSeparatorInset(platform::EdgeInsets{0, 15, 0, 0});
  reasonTableVew->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(
      std::static_pointer_cast<MZFailedReasonController>(shared_from_this())));
  reasonTableVew->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(
      std::static_pointer_cast<MZFailedReasonController>(shared_from_this())));
  view()->addSubview(reasonTableVew);
  nextStepView = std::make_shared<platform::View>(platform::Rect(0, height - 74, width, 74));
  nextStepView->setBackgroundColor(grey);
  nextStepButton = std::make_shared<platform::Button>();
  nextStepButton->setFrame(platform::Rect(15, 15, width - 30, 44));
  nextStepButton->setTitle(std::string(kReapplyTitle));
  nextStepButton->setBackgroundColor(platform::Color::rgb255(25, 181, 7));
  nextStepButton->layer().setCornerRadius(4);
  nextStepButton->setClipsToBounds(true);
  std::weak_ptr<MZFailedReasonController> weak = std::static_pointer_cast<MZFailedReasonController>(shared_from_this());
  nextStepButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->nextStepAction();
  });
  nextStepView->addSubview(nextStepButton);
  view()->addSubview(nextStepView);
  reasonArray.clear();
  fetchState();
}

void MZFailedReasonController::fetchState() {
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  nextStepButton->setEnabled(false);
  std::weak_ptr<MZFailedReasonController> weak = std::static_pointer_cast<MZFailedReasonController>(shared_from_this());
  MZCertificateService::getTeamCertficateDataWithBlock(
      {[weak](platform::Result<MZCertificateResultModel> result) {
         platform::Application::shared().setNetworkActivityIndicatorVisible(false);
         auto self = weak.lock();
         if (!self) return;
         if (!result) {
           MZErrorToast::show(result.error(), std::string(PLServiceError::kServerRequestErrorText));
           return;
         }
         self->show(*result);
       },
       "certification state for its reasons"});
}

void MZFailedReasonController::show(const MZCertificateResultModel& result) {
  certificateResult = result;
  if (result.type == 1) return;
  if (result.status == 0 || result.status == 2) {
    // Passed or under review meanwhile: there is nothing to apply for again.
    if (auto nav = navigationController()) nav->popViewController(true);
    return;
  }
  if (result.status != -1) return;
  noticeLabel->setText(result.notice.value_or(""));
  reasonArray = reasonsOf(result.check_result);
  reasonTableVew->reloadData();
  auto [label, tab] = kindOf(result.type);
  certificationTypeLabel->setText(label);
  verifyType = tab;
  nextStepButton->setEnabled(true);
}

void MZFailedReasonController::nextStepAction() {
  auto nav = navigationController();
  if (!nav) return;
  auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kNextIdentifier);
  auto confirm = made ? std::dynamic_pointer_cast<MZUpdateShopInfoController>(*made) : nullptr;
  if (!confirm) {
    platform::logError("certification: the confirming screen is not registered");
    return;
  }
  confirm->connectNum = connectNum_;
  confirm->verifyType = verifyType;
  confirm->certificateResult = certificateResult;
  nav->pushViewController(confirm, true);
}

std::shared_ptr<platform::TableViewCell> MZFailedReasonController::cellForRow(platform::TableView& table,
                                                                              platform::IndexPath path) {
  auto cell = table.dequeueReusableCell(kReasonCell);
  if (!cell) {
    cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, kReasonCell);
    auto label = std::make_shared<platform::Label>(platform::Rect(15, 0, table.bounds().width() - 30, 44));
    label->setTag(1);
    cell->contentView()->addSubview(label);
  }
  if (auto label = std::dynamic_pointer_cast<platform::Label>(cell->contentView()->viewWithTag(1)))
    label->setText(reasonArray.at(static_cast<std::size_t>(path.row)));
  return cell;
}

std::shared_ptr<platform::View> MZFailedReasonController::viewForHeader(platform::TableView& table, long) {
  auto header = std::make_shared<platform::View>(platform::Rect(0, 0, table.bounds().width(), 30));
  header->setBackgroundColor(platform::Color::clear());
  auto label = std::make_shared<platform::Label>(platform::Rect(16, 3, 100, 27));
  label->setText(kReasonsHeader);
  label->setFont(platform::Font::system(13));
  label->setTextColor(platform::Color::rgb255(102, 102, 102));
  header->addSubview(label);
  return header;
}

void MZCertifiedResultViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("店铺认证");
  const double width = view()->bounds().width();
  resultImg = std::make_shared<platform::ImageView>(platform::Rect(width / 2 - 40, 100, 80, 80));
  if (auto ok = platform::ImageCodec::named("ok")) resultImg->setImage(*ok);
  view()->addSubview(resultImg);
  // The result under its mark, and the two notices one centred sentence in the community link's
  // 12 points, so each is read whole.
  resultMsg = std::make_shared<platform::Label>(platform::Rect(15, 200, width - 30, 30));
  resultMsg->setTextAlignment(platform::TextAlignment::Center);
  noticeMsg1 = std::make_shared<platform::Label>(platform::Rect(15, 240, width - 30, 20));
  noticeMsg1->setFont(platform::Font::system(12));
  noticeMsg1->setTextAlignment(platform::TextAlignment::Center);
  if (type == 1) {
    resultMsg->setText("认证成功");
    noticeMsg1->setText("您的店铺已完成全部认证，如有问题可");
  } else {
    resultMsg->setText("认证信息已提交");
    noticeMsg1->setText("我们会在3个工作日内审核完成，您也可");
  }
  view()->addSubview(resultMsg);
  view()->addSubview(noticeMsg1);
  noticeMsg2 = std::make_shared<platform::MarkupLabel>(platform::Rect(15, 262, width - 30, 20));
  std::weak_ptr<MZCertifiedResultViewController> weak =
      std::static_pointer_cast<MZCertifiedResultViewController>(shared_from_this());
  noticeMsg2->setStyles(
      {{"body", {platform::Font::system(12), std::nullopt, std::nullopt, nullptr}},
       {"community", {std::nullopt, std::nullopt, "link", [weak](const std::string&) {
                        if (auto self = weak.lock()) self->openCommunity();
                      }}},
       {"link", {std::nullopt, platform::Color::rgb255(51, 102, 255), std::nullopt, nullptr}}});
  noticeMsg2->setTextAlignment(platform::TextAlignment::Center);
  noticeMsg2->setMarkup(kNoticeMarkup);
  view()->addSubview(noticeMsg2);
}

void MZCertifiedResultViewController::openCommunity() {
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  auto page = MZWebViewController::webViewWithUrl(MZURLHelper::certificateForumURL());
  auto nav = navigationController();
  if (page && nav) nav->pushViewController(page, true);
}

void MZUpgradeVerifyController::viewDidLoad() {
  ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  setTitle("升级认证");
  const double width = view()->bounds().width();
  hintLabel = std::make_shared<platform::Label>(platform::Rect(15, 64, width - 30, 30));
  hintLabel->setText(isNetCertification ? kNetHint : kPersonHint);
  view()->addSubview(hintLabel);
  topSpaceConstraint = isNetCertification ? 68 : 28;
  upgradeHostVew = std::make_shared<platform::View>(
      platform::Rect(0, 64 + topSpaceConstraint, width, view()->bounds().height() - 64 - topSpaceConstraint));
  view()->addSubview(upgradeHostVew);

  verifierController = std::make_shared<VerifierViewController>();
  auto session = MZKeyChainController::sharedInstance();
  verifierController->teamName = session->shopName();
  verifierController->teamId = session->shopId();
  verifierController->companyName = session->companyName();
  verifierController->companyId = session->companyId();
  verifierController->connectNum = connectNum;
  verifierController->isLater = true;
  verifierController->isToUpdate = 2;
  verifierController->isHostInView = true;
  verifierController->naviController = navigationController();
  verifierController->hostView = view();
  upgradeHostVew->addSubview(verifierController->view());
}

void MZUpgradeVerifyController::viewDidLayoutSubviews() {
  ViewController::viewDidLayoutSubviews();
  // The space above the host is the layout's, set again on every pass; the embedded screen
  // fills the host.
  auto frame = upgradeHostVew->frame();
  upgradeHostVew->setFrame(platform::Rect(frame.x(), 64 + topSpaceConstraint, frame.width(), frame.height()));
  const auto host = upgradeHostVew->bounds();
  verifierController->view()->setFrame(platform::Rect(0, 0, host.width(), host.height()));
}

void MZShopCertificateScreens::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  registry.registerScreen(MZFailedReasonController::kStoryboard, MZFailedReasonController::kIdentifier,
                          [] { return std::make_shared<MZFailedReasonController>(); });
  registry.registerScreen(VerifierViewController::kStoryboard, VerifierViewController::kIdentifier,
                          [] { return std::make_shared<VerifierViewController>(); });
  registry.registerScreen(MZCertifiedResultController::kStoryboard, MZCertifiedResultController::kIdentifier,
                          [] { return std::make_shared<MZCertifiedResultViewController>(); });
  registry.registerScreen(MZUpgradeVerifyController::kStoryboard, MZUpgradeVerifyController::kIdentifier,
                          [] { return std::make_shared<MZUpgradeVerifyController>(); });
  MZUpdateShopInfoController::registerScreens();
}
