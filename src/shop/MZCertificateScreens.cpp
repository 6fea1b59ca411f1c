#include "shop/MZCertificateScreens.h"
#include "shop/MZUpdateShopInfoController.h"

#include "account/MZKeyChainController.h"
#include "account/MZShopStateResets.h"
#include "account/MZTeamService.h"
#include "chat/MZSocketManager.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"
#include "service/MZService.h"
#include "service/MZSimpleDataManager.h"
#include "service/PLServiceError.h"
#include "shop/MZVerifierService.h"
#include "account/MZSMSCodeCenter.h"
#include "platform/kits/ShareKits.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

// Without blanks at either end: spaces, tabs, the no-break and the ideographic space.
std::string trimmedOfBlanks(const std::string& text) {
  auto blankAt = [&](std::size_t at, bool front) -> std::size_t {
    for (const std::string_view blank : {std::string_view(" "), std::string_view("\t"), std::string_view("\u00a0"),
                                         std::string_view("\u3000")}) {
      if (front ? text.compare(at, blank.size(), blank) == 0
                : at >= blank.size() && text.compare(at - blank.size(), blank.size(), blank) == 0)
        return blank.size();
    }
    return 0;
  };
  std::size_t begin = 0, end = text.size();
  while (begin < end) {
    const auto n = blankAt(begin, true);
    if (!n) break;
    begin += n;
  }
  while (end > begin) {
    const auto n = blankAt(end, false);
    if (!n) break;
    end -= n;
  }
  return text.substr(begin, end - begin);
}

// Characters, not bytes: a number typed in full-width digits counts as many as in plain ones.
std::size_t characterCount(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

std::string replacingPlaceholder(std::string format, const std::string& value) {
  if (auto at = format.find("%@"); at != std::string::npos) format.replace(at, 2, value);
  return format;
}

void addLine(platform::ViewController& screen, double y, const std::string& text) {
  auto label = std::make_shared<platform::Label>(platform::Rect(15, y, 290, 30));
  label->setText(text);
  screen.view()->addSubview(label);
}

}  // namespace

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
           MZService::showNotificationwithError(result.error(), std::string(PLServiceError::kServerRequestErrorText));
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

  // The quick personal way.
  auto field = [&](double y, const char* placeholder) {
    auto made = std::make_shared<platform::TextField>(platform::Rect(15, y, 290, 40));
    made->setPlaceholder(placeholder);
    view()->addSubview(made);
    return made;
  };
  nameField = field(270, "请输入证件上的名字");
  idField = field(315, "请输入身份证号码");
  personCodeField = field(360, "输入短信验证码");
  personCodeField->setFrame(platform::Rect(15, 360, 180, 40));
  personCodeButton = std::make_shared<platform::Button>();
  personCodeButton->setFrame(platform::Rect(200, 360, 105, 40));
  personCodeButton->setTitle(std::string("获取验证码"));
  personCodeButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->sendMeCodeAction();
  });
  view()->addSubview(personCodeButton);
  wxPayButton = std::make_shared<platform::Button>();
  wxPayButton->setFrame(platform::Rect(15, 410, 290, 44));
  wxPayButton->setTitle(std::string("微信支付认证"));
  wxPayButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->wxPayAction();
  });
  view()->addSubview(wxPayButton);
}

void VerifierViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  std::weak_ptr<VerifierViewController> weak = std::static_pointer_cast<VerifierViewController>(shared_from_this());
  payObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      "WXPayResultNotification", [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->getWXPayResult();
      });
}

void VerifierViewController::viewDidDisappear(bool animated) {
  ViewController::viewDidDisappear(animated);
  payObserver_ = {};
}

void VerifierViewController::sendMeCodeAction() {
  auto session = MZKeyChainController::sharedInstance();
  const std::string phone = connectNum.empty() ? session->username.value_or("") : connectNum;
  std::weak_ptr<VerifierViewController> weak = std::static_pointer_cast<VerifierViewController>(shared_from_this());
  PLAlertView::showAlertViewWithTitle("", replacingPlaceholder(kCodeQuestion, phone), "取消", {"好"},
                                      [weak, phone](const PLPlatformAlert&, long index) {
    auto self = weak.lock();
    if (!self || index != 0) return;
    self->personCodeButton->setEnabled(false);
    MZSMSCodeCenter::sendMeCode(phone, kCodeBiz, [weak](const platform::Result<void>& sent) {
      auto self = weak.lock();
      if (!self) return;
      if (!sent) {
        self->personCodeButton->setEnabled(true);
        MZNotificationManager::showNotificationwith(sent.error().message);
        return;
      }
      self->personCodeCount_ = kCodeSeconds;
      self->personCodeTimer_.invalidate();
      self->personCodeTimer_ = platform::RunLoop::main().schedule(std::chrono::seconds(1), [weak] {
        if (auto self = weak.lock()) self->personCodeTick();
      }, true);
    });
  });
}

void VerifierViewController::personCodeTick() {
  if (personCodeCount_ <= 0) {
    personCodeTimer_.invalidate();
    personCodeTime = "发送验证码";
    personCodeButton->setTitle(personCodeTime);
    personCodeButton->setEnabled(true);
    return;
  }
  personCodeTime = "发送验证码(" + std::to_string(personCodeCount_) + ")";
  personCodeButton->setTitle(personCodeTime);
  --personCodeCount_;
}

void VerifierViewController::wxPayAction() {
  view()->endEditing(true);
  verifyerName = nameField->text();
  verifyerId = idField->text();
  personCodeStr = personCodeField->text();
  if (!verifierBeforeUpload()) return;
  std::weak_ptr<VerifierViewController> weak = std::static_pointer_cast<VerifierViewController>(shared_from_this());
  verifierCodeNum(wxPayButton, [weak] {
    if (auto self = weak.lock()) self->showPayNotice();
  });
}

bool VerifierViewController::verifierBeforeUpload() {
  verifyerId = trimmedOfBlanks(verifyerId);
  verifyerName = trimmedOfBlanks(verifyerName);
  const char* problem = nullptr;
  if (verifyerName.empty()) {
    problem = "请填写你证件上的名字";
  } else if (personCodeStr.empty()) {
    problem = "请填写验证码";
  } else if (const auto length = characterCount(verifyerId); length != 15 && length != 18) {
    problem = "请填写正确的身份证号";
  }
  if (!problem) return true;
  PLAlertView::showAlertViewWithTitle("", problem, "知道了", {}, nullptr);
  return false;
}

void VerifierViewController::verifierCodeNum(const std::shared_ptr<platform::Button>& sender,
                                             std::function<void()> accepted) {
  auto session = MZKeyChainController::sharedInstance();
  const std::string phone = connectNum.empty() ? session->username.value_or("") : connectNum;
  sender->setEnabled(false);
  std::weak_ptr<platform::Button> button = sender;
  MZSMSCodeCenter::verifySMSCode(
      phone, personCodeStr, kCodeBiz,
      [button, accepted = std::move(accepted)](const platform::Result<bool>& result) {
        if (auto b = button.lock()) b->setEnabled(true);
        if (!result) return MZNotificationManager::showNotificationwith(result.error().message);
        if (!*result) return MZNotificationManager::showNotificationwith(kWrongCode);
        accepted();
      });
}

void VerifierViewController::showPayNotice() {
  std::weak_ptr<VerifierViewController> weak = std::static_pointer_cast<VerifierViewController>(shared_from_this());
  PLAlertView::showAlertViewWithTitle(
      "注意事项",
      replacingPlaceholder("请务必使用“%@”卡支付，验证你的真实姓名和证件号码，如出现“个人信息与付款人不一致”，请核对证件与银行卡信息",
                           verifyerName),
      "去微信支付", {}, [weak](const PLPlatformAlert&, long) {
        if (auto self = weak.lock()) self->jumpToWeChatPay();
      });
}

void VerifierViewController::jumpToWeChatPay() {
  wxPayButton->setEnabled(false);
  auto model = std::make_shared<MZVerifierUpdateModel>();
  model->updateType = static_cast<std::int32_t>(updateType);
  model->type = 4;
  model->teamId = teamId;
  if (updateType == 1) {
    model->companyName = companyName;
    model->companyId = companyId;
    model->companyModel = companyModel;
    model->teamModel = teamModel;
  }
  model->verifyerName = verifyerName;
  model->verifyerId = verifyerId;
  model->idType = 1;  // the mainland identity card, whatever the identity list shows
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<VerifierViewController> weak = std::static_pointer_cast<VerifierViewController>(shared_from_this());
  auto task = MZVerifierService::updateVerifyWithParamModel(
      model, {[weak](platform::Result<nlohmann::json> reply) {
                MZViewControllerLoader::dismissWithoutAnimation();
                auto self = weak.lock();
                if (!self) return;
                self->wxPayButton->setEnabled(true);
                if (!reply) {
                  MZService::showNotificationwithError(reply.error(), std::string(PLServiceError::kServerRequestErrorText));
                  return;
                }
                auto request = MZVerifierService::payRequestFrom(*reply);
                if (!request) {
                  MZService::showNotificationwithError(request.error(), std::string(PLServiceError::kServerRequestErrorText));
                  return;
                }
                self->payRequest = *request;
                // A new payment: its result has not been asked yet.
                self->payPassed_ = false;
                platform::ShareKits::shared()->sendWechatPay(*request);
                self->showPayAlert();
              },
              "quick certification"});
  (void)task;
}

void VerifierViewController::showPayAlert() {
  std::weak_ptr<VerifierViewController> weak = std::static_pointer_cast<VerifierViewController>(shared_from_this());
  auto shown = PLAlertView::showAlertViewWithTitle(kPayAlertTitle, "", "取消", {"已完成支付"},
                                                  [weak](const PLPlatformAlert&, long) {
                                                    if (auto self = weak.lock()) self->getWXPayResult();
                                                  });
  payAlert_.reset();
  if (shown) {
    if (auto* alert = std::get_if<std::shared_ptr<platform::AlertController>>(&shown->plAlert())) payAlert_ = *alert;
  }
}

void VerifierViewController::closePayAlert() {
  // WeChat's answer may come while the payment alert still asks: the outcome takes its place.
  auto alert = payAlert_.lock();
  payAlert_.reset();
  if (alert && alert->presentingViewController()) alert->dismissViewController(false);
}

void VerifierViewController::getWXPayResult() {
  if (payQueryRunning_ || payPassed_) return;
  payQueryRunning_ = true;
  wxPayButton->setEnabled(false);
  std::weak_ptr<VerifierViewController> weak = std::static_pointer_cast<VerifierViewController>(shared_from_this());
  MZVerifierService::payToVerifyWithTeamId(
      teamId, {[weak](platform::Result<std::int64_t> paid) {
                auto self = weak.lock();
                if (!self) return;
                self->payQueryRunning_ = false;
                self->wxPayButton->setEnabled(true);
                self->closePayAlert();
                if (!paid) {
                  MZService::showNotificationwithError(paid.error(), std::string(PLServiceError::kServerRequestErrorText));
                  return;
                }
                if (*paid == 1) {
                  self->payPassed_ = true;
                  PLAlertView::showAlertViewWithTitle(kPassedTitle, "", "确定", {}, [weak](const PLPlatformAlert&, long) {
                    auto self = weak.lock();
                    if (!self) return;
                    if (self->updateType == 1) return self->popControllers();
                    if (auto nav = self->navigation()) nav->popViewController(true);
                  });
                  return;
                }
                PLAlertView::showAlertViewWithTitle(
                    kNotPassedTitle,
                    replacingPlaceholder("您的店铺未通过支付验证，请使用“%@”的银行卡支付1分钱，完成快速认证。如出现“个人信息与付款人不一致”问题，请修改认证信息后继续支付。",
                                         self->verifyerName),
                    "修改认证信息", {"继续支付认证"}, [weak](const PLPlatformAlert&, long index) {
                      auto self = weak.lock();
                      if (!self || index != 0 || !self->payRequest) return;
                      platform::ShareKits::shared()->sendWechatPay(*self->payRequest);
                      self->showPayAlert();
                    });
              },
              "quick certification payment"});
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

void MZCertifiedResultViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("店铺认证");
  const double width = view()->bounds().width();
  resultImg = std::make_shared<platform::ImageView>(platform::Rect(width / 2 - 40, 100, 80, 80));
  if (auto ok = platform::ImageCodec::named("ok")) resultImg->setImage(*ok);
  view()->addSubview(resultImg);
  resultMsg = std::make_shared<platform::Label>(platform::Rect(15, 200, width - 30, 30));
  noticeMsg1 = std::make_shared<platform::Label>(platform::Rect(15, 240, width - 30, 20));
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
  verifierController->teamName = session->teamname;
  verifierController->teamId = session->team_id;
  verifierController->companyName = session->companyname;
  verifierController->companyId = session->company_id;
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
