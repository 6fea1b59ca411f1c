/*
 * Takes the phone number, confirms it with the user, has the SMS code sent and pushes the code
 * screen. goToNextStep checks the field and asks; the alert's callback calls sendMeCode when the
 * user agrees. The number travels through MZKeyChainController's account name rather than as an
 * argument, and the code and password screens read it from there too. The code screen opens only
 * after a successful send, which is why it can start its countdown at once.
 */
#include "account/screens/MZRegisterPhoneViewController.h"

#include "account/MZKeyChainController.h"
#include "account/MZTalkingDataManager.h"
#include "account/screens/MZRegisterCodeViewController.h"
#include "account/MZSMSCodeCenter.h"
#include "account/screens/MZSigninFlow.h"
#include "account/screens/MZSigninScreens.h"
#include "platform/foundation/Log.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextInput.h"
#include "ui/MZFormRows.h"
#include "ui/MZNotificationManager.h"

void MZRegisterPhoneViewController::viewDidLoad() {
  // The fields start below the navigation bar, not under it.
  setExtendsUnderTopBars(false);
  setTitle("注册");
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  const double width = platform::Screen::main().bounds().size.width;
  auto phone = std::make_shared<platform::TextField>(platform::Rect(15, 20, width - 30, 44));
  phone->setPlaceholder("请输入手机号码");
  phone->setKeyboardType(platform::KeyboardType::NumberPad);
  auto next = MZSigninFlow::makeStepButton(platform::Rect(15, 84, width - 30, 44), "下一步");
  next->addAction(platform::kTouchUpInside, [weak = weak_from_this()](platform::Control& c) {
    if (auto self = std::static_pointer_cast<MZRegisterPhoneViewController>(weak.lock()))
      self->goToNextStep(static_cast<platform::Button&>(c));
  });
  view()->addSubview(MZFormRows::make(20, width, 1));
  view()->addSubview(phone);
  view()->addSubview(next);
  phoneTF = phone;
  nextBtn = next;
  // The code screen is built through the registry when the segue needs it, not now.
  addSegue(kNextSegue, platform::SegueKind::Push, []() -> std::shared_ptr<platform::ViewController> {
    auto made = platform::ScreenRegistry::shared().instantiate(MZSigninScreens::kSigninStoryboard,
                                                               MZRegisterCodeViewController::kIdentifier);
    return made ? *made : nullptr;
  });
}

void MZRegisterPhoneViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  if (auto phone = phoneTF.lock()) phone->becomeFirstResponder();
}

void MZRegisterPhoneViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  if (auto phone = phoneTF.lock()) phone->resignFirstResponder();
}

void MZRegisterPhoneViewController::goToNextStep(platform::Button&) {
  auto phone = phoneTF.lock();
  if (!phone) return;
  const std::string number = phone->text();
  // Has to come before sendMeCode, which asks for accountName and does not read the field. An
  // empty field leaves the stored name as it is.
  if (!number.empty()) MZKeyChainController::putAccountWithName(number);
  // Looks at the minimum length and the first character: "12345678901" has 11 units and passes,
  // "1234567890" is one short, and "23456789012" is refused for its first digit.
  if (platform::TextInput::utf16Length(number) < 11 || number[0] != '1') {
    MZSigninFlow::showSystemAlert("请输入正确的手机号码");
    return;
  }
  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  MZSigninFlow::showAlert("", "将发送验证码短信到手机：\n(" + number + ")", "取消", std::string("好的"),
                          [weakSelf](bool other) {
                            auto self = std::static_pointer_cast<MZRegisterPhoneViewController>(weakSelf.lock());
                            if (!other || !self) return;
                            // The alert is answered later, so the button is looked up again; if it
                            // is gone, no message is sent.
                            if (auto next = self->nextBtn.lock()) self->sendMeCode(*next);
                          });
}

void MZRegisterPhoneViewController::sendMeCode(platform::Button& sender) {
  // One request at a time: a second tap would send another message. The callback enables the
  // button on success and failure alike.
  sender.setEnabled(false);
  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  MZSMSCodeCenter::sendMeCode(MZKeyChainController::sharedInstance()->accountName().value_or(""),
                              MZSMSCodeCenter::kRegisterBiz,
                              {[weakSelf](const platform::Result<void>& sent) {
                                auto self = std::static_pointer_cast<MZRegisterPhoneViewController>(weakSelf.lock());
                                // The screen may have closed meanwhile; the event and the
                                // notification below still go out, but the button and the segue
                                // need it.
                                if (self) {
                                  if (auto next = self->nextBtn.lock()) next->setEnabled(true);
                                }
                                if (!sent) {
                                  const std::string text = sent.error().message;
                                  MZTalkingDataManager::sendEvent("send_sms_code_register_failure", text);
                                  MZNotificationManager::showNotificationwith(text);
                                  return;
                                }
                                MZTalkingDataManager::sendEvent("send_sms_code_register_success");
                                if (self) {
                                  if (auto shown = self->performSegue(kNextSegue); !shown) {
                                    platform::logError("registration: " + shown.error().describe());
                                  }
                                }
                              }, "registration code sent"});
}
