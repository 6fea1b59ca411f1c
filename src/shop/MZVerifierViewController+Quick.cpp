/*
 * Takes the name and card number through a one-fen WeChat payment, step by step. A tap ends
 * editing, the typed values are checked, and the SMS code is verified; after a notice the details
 * go to the server, whose reply yields the payment request. That request is kept and handed to
 * WeChat, while an alert waits for the user to come back. The result is asked for from that alert
 * or on WeChat's notification, and two flags keep these from asking twice at once or again after a
 * pass.
 */
#include "shop/MZVerifierViewController.h"

#include "platform/kits/ShareKits.h"
#include "service/MZErrorToast.h"
#include "service/PLServiceError.h"
#include "shop/MZVerifierService.h"
#include "shop/MZVerifierText.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

// The quick personal way: the name and number on the identity card and the SMS code, then 1 fen
// paid through WeChat Pay proves the name.

using verifiertext::characterCount;
using verifiertext::replacingPlaceholder;
using verifiertext::trimmedOfBlanks;

void VerifierViewController::wxPayAction() {
  // What was typed is stored as editing ends, before it is checked.
  resignTextField();
  // A refused form stops here, so no code check is sent for it. The check answers later; a right
  // code leads on to showPayNotice when verifyType is 2.
  if (!verifierBeforeUpload()) return;
  verifierCodeNum(wxPayButton);
}

// Trims the stored number and name in place, so the update request later sends the trimmed text.
// The first failing check picks the message: name, then code, then number, which must have 15 or
// 18 characters; one of 17 is refused.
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

// The button stays disabled until the reply, so a second tap cannot start a second request
// meanwhile.
void VerifierViewController::jumpToWeChatPay() {
  wxPayButton->setEnabled(false);
  auto model = std::make_shared<MZVerifierUpdateModel>();
  model->updateType = static_cast<std::int32_t>(updateType);
  model->type = 4;
  model->teamId = teamId;
  // The company's values go along only when updateType is 1; otherwise those fields keep the
  // model's defaults.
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
                // Dismissed before the screen is looked up, so the loading view goes away even if
                // the screen is already gone.
                MZViewControllerLoader::dismissWithoutAnimation();
                auto self = weak.lock();
                if (!self) return;
                self->wxPayButton->setEnabled(true);
                if (!reply) {
                  MZErrorToast::show(reply.error(), std::string(PLServiceError::kServerRequestErrorText));
                  return;
                }
                auto request = MZVerifierService::payRequestFrom(*reply);
                // A reply that succeeded may still yield no payment request; WeChat is not opened
                // then.
                if (!request) {
                  MZErrorToast::show(request.error(), std::string(PLServiceError::kServerRequestErrorText));
                  return;
                }
                // Kept so that a payment that did not pass can be sent again without another
                // update request.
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
  // The handler does not look at the button's index: however the alert is answered, the result is
  // asked for.
  auto shown = PLAlertView::showAlertViewWithTitle(kPayAlertTitle, "", "取消", {"已完成支付"},
                                                  [weak](const PLPlatformAlert&, long) {
                                                    if (auto self = weak.lock()) self->getWXPayResult();
                                                  });
  // Emptied first, so that payAlert_ never points at an earlier alert when none is shown or it is
  // of another kind.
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
  // The alert and WeChat's notification can both lead here for one payment; the second call is
  // dropped while the first runs or once the payment has passed.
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
                  MZErrorToast::show(paid.error(), std::string(PLServiceError::kServerRequestErrorText));
                  return;
                }
                // 1 alone means passed; another number leads to the alert below, which offers to
                // pay again.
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
                      // 0 is the first further button, to go on paying; the other one just closes
                      // the alert, leaving the form open for corrections.
                      if (!self || index != 0 || !self->payRequest) return;
                      platform::ShareKits::shared()->sendWechatPay(*self->payRequest);
                      self->showPayAlert();
                    });
              },
              "quick certification payment"});
}
