/*
 * Checks the SMS code for the account name held by MZKeyChainController and, when it is accepted,
 * pushes the password screen. The countdown label doubles as the re-send control: its text decides
 * whether a tap counts. A tap runs regetCode, then sendMeCode, and a successful send calls
 * startCountDown again. Timer and request callbacks hold the screen weakly, so they do not keep it
 * alive after it is closed.
 */
#include "account/screens/MZRegisterCodeViewController.h"

#include <chrono>

#include "account/MZKeyChainController.h"
#include "account/MZTalkingDataManager.h"
#include "account/screens/MZRegisterAccountViewController.h"
#include "account/MZSMSCodeCenter.h"
#include "account/screens/MZSigninFlow.h"
#include "account/screens/MZSigninScreens.h"
#include "platform/foundation/Log.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/MZFormRows.h"
#include "ui/MZNotificationManager.h"

void MZRegisterCodeViewController::viewDidLoad() {
  // The fields start below the navigation bar, not under it.
  setExtendsUnderTopBars(false);
  setTitle("验证码");
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  const double width = platform::Screen::main().bounds().size.width;
  // On a 375-point screen the code field spans 15 to 260 and the label 260 to 360, leaving 15
  // points at the right edge.
  auto code = std::make_shared<platform::TextField>(platform::Rect(15, 20, width - 130, 44));
  code->setPlaceholder("请输入验证码");
  code->setKeyboardType(platform::KeyboardType::NumberPad);
  auto resend = std::make_shared<platform::Label>(platform::Rect(width - 115, 20, 100, 44));
  resend->setUserInteractionEnabled(true);
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  tap->addAction([weak = weak_from_this()](platform::GestureRecognizer&) {
    if (auto self = std::static_pointer_cast<MZRegisterCodeViewController>(weak.lock())) self->regetCode();
  });
  resend->addGestureRecognizer(tap);
  auto next = MZSigninFlow::makeStepButton(platform::Rect(15, 84, width - 30, 44), "下一步");
  next->addAction(platform::kTouchUpInside, [weak = weak_from_this()](platform::Control& c) {
    if (auto self = std::static_pointer_cast<MZRegisterCodeViewController>(weak.lock()))
      self->goToNextStep(static_cast<platform::Button&>(c));
  });
  view()->addSubview(MZFormRows::make(20, width, 1));
  view()->addSubview(code);
  view()->addSubview(resend);
  view()->addSubview(next);
  // Must be set before the countdown starts below: startCountDown writes its first text through
  // resendLb, and without it the label would stay blank until the first tick.
  codeTxt = code;
  resendLb = resend;
  nextBtn = next;
  addSegue(kNextSegue, platform::SegueKind::Push, []() -> std::shared_ptr<platform::ViewController> {
    auto made = platform::ScreenRegistry::shared().instantiate(MZSigninScreens::kSigninStoryboard,
                                                               MZRegisterAccountViewController::kIdentifier);
    return made ? *made : nullptr;
  });
  // The code was sent just before this screen opened.
  startCountDown();
}

void MZRegisterCodeViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  if (auto code = codeTxt.lock()) code->becomeFirstResponder();
}

void MZRegisterCodeViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  if (auto code = codeTxt.lock()) code->resignFirstResponder();
}

void MZRegisterCodeViewController::startCountDown() {
  // Ends a countdown still running; otherwise two timers could lower the same counter and cut the
  // wait short.
  timer_.invalidate();
  counter_ = kCountDownSeconds;
  // Counting from the start, so a tap before the first tick cannot send a second code at once.
  if (auto label = resendLb.lock()) label->setText(std::string(kResendText) + "(" + std::to_string(counter_) + ")");
  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  timer_ = platform::RunLoop::main().schedule(
      std::chrono::seconds(1),
      [weakSelf] {
        auto self = std::static_pointer_cast<MZRegisterCodeViewController>(weakSelf.lock());
        if (!self) return;
        auto label = self->resendLb.lock();
        // The text is written before the counter drops, so the first tick shows 60 again and the
        // second 59. The 60th tick writes 1, lowers the counter to 0 and at once puts the plain
        // text back, which opens the re-send after 60 seconds.
        if (label) label->setText(std::string(kResendText) + "(" + std::to_string(self->counter_) + ")");
        --self->counter_;
        if (self->counter_ <= 0) {
          self->timer_.invalidate();
          if (label) label->setText(kResendText);
        }
      },
      true);
}

void MZRegisterCodeViewController::regetCode() {
  auto label = resendLb.lock();
  // The label's text is the gate: at "重新发送(37)" the tap is ignored, and the plain text returns
  // when the countdown ends. A change to the label's format has to keep this comparison in step.
  if (!label || label->text() != kResendText) return;
  if (auto code = codeTxt.lock()) code->setText("");
  sendMeCode();
}

// A failed send shows the error and leaves the label as it was, so the user can tap again; the
// countdown starts only once the send has succeeded.
void MZRegisterCodeViewController::sendMeCode() {
  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  MZSMSCodeCenter::sendMeCode(
      MZKeyChainController::sharedInstance()->accountName().value_or(""), MZSMSCodeCenter::kRegisterBiz,
      {[weakSelf](const platform::Result<void>& sent) {
        if (!sent) {
          const std::string text = sent.error().message;
          MZTalkingDataManager::sendEvent("send_sms_code_register_failure", text);
          MZNotificationManager::showNotificationwith(text);
          return;
        }
        MZTalkingDataManager::sendEvent("send_sms_code_register_success");
        if (auto self = std::static_pointer_cast<MZRegisterCodeViewController>(weakSelf.lock())) {
          self->startCountDown();
        }
      }, "registration code sent"});
}

void MZRegisterCodeViewController::goToNextStep(platform::Button& sender) {
  auto code = codeTxt.lock();
  if (!code) return;
  if (code->text().empty()) {
    MZSigninFlow::showSystemAlert("请输入正确的验证码");
    return;
  }
  // Keeps a second tap from checking the same code twice; the callback enables the button before
  // it looks at the result, so each outcome leaves it usable.
  sender.setEnabled(false);
  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  MZSMSCodeCenter::verifySMSCode(
      MZKeyChainController::sharedInstance()->accountName().value_or(""), code->text(), MZSMSCodeCenter::kRegisterBiz,
      {[weakSelf](const platform::Result<bool>& result) {
        auto self = std::static_pointer_cast<MZRegisterCodeViewController>(weakSelf.lock());
        if (self) {
          if (auto next = self->nextBtn.lock()) next->setEnabled(true);
        }
        // There are three outcomes: the check itself failed, the code was accepted, or the check
        // worked and the code was wrong. The last has no error object, so its text is set here.
        if (!result) {
          const std::string text = result.error().message;
          MZNotificationManager::showNotificationwith(text);
          MZTalkingDataManager::sendEvent("test_sms_code_register_failure", text);
          return;
        }
        if (*result) {
          MZTalkingDataManager::sendEvent("test_sms_code_register_success");
          if (!self) return;
          // Coming back from the next screen finds an empty field, not the used code.
          if (auto field = self->codeTxt.lock()) field->setText("");
          if (auto shown = self->performSegue(kNextSegue); !shown) {
            platform::logError("registration: " + shown.error().describe());
          }
          return;
        }
        const std::string refused = "验证码错误，请输入正确的验证码";
        MZNotificationManager::showNotificationwith(refused);
        MZTalkingDataManager::sendEvent("test_sms_code_register_failure", refused);
      }, "registration code checked"});
}
