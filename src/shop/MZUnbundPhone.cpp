/*
 * Walks a merchant through replacing the shop's contact phone on three screens pushed one over
 * another. Each screen hands overBlock to the next before pushing it, and the last one calls it
 * with the new number once the server has accepted the change. Steps 2 and 3 work alike: a tapped
 * label sends a code and starts a countdown that blocks another send, and a button has the typed
 * code checked before the flow moves on. Screens come from the registry, so registerScreens has to
 * run before step 1 can open step 2. Callbacks hold their screen weakly and leave it alone once it
 * is gone.
 */
#include "shop/MZUnbundPhone.h"

#include "account/MZKeyChainController.h"
#include "account/MZSMSCodeCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "service/MZErrorToast.h"
#include "service/PLServiceError.h"
#include "shop/MZShopService.h"
#include "ui/MZColorManager.h"
#include "ui/MZFormRows.h"
#include "ui/MZNotificationManager.h"

namespace {

constexpr const char* kWrongCode = "验证码错误，请填写正确的验证码";

// The caller adds the action and puts the button into the view. The margins are 15 points a side,
// so a 375-point view gets a 345-point button.
std::shared_ptr<platform::Button> redButton(const std::string& title, double y, double width) {
  auto button = std::make_shared<platform::Button>();
  button->setFrame(platform::Rect(15, y, width - 30, 44));
  button->setTitle(title);
  button->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(255, 80, 80)));
  return button;
}

std::shared_ptr<platform::Label> label(const std::string& text, platform::Rect frame) {
  auto l = std::make_shared<platform::Label>(frame);
  l->setText(text);
  return l;
}

// A label that answers a tap.
std::shared_ptr<platform::Label> tappableLabel(platform::Rect frame, std::function<void()> action) {
  auto l = label(MZCodeCountdown::kIdleText, frame);
  l->setUserInteractionEnabled(true);
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  // The label keeps the recognizer and the recognizer keeps the action, so an action that held its
  // screen strongly would form a cycle; both callers capture a weak pointer.
  tap->addAction([action](platform::GestureRecognizer&) { action(); });
  l->addGestureRecognizer(tap);
  return l;
}

// Steps 1 and 2 call this because they push another screen; step 3 pushes none.
void untitledBack(platform::ViewController& screen) {
  screen.navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
}

// Looks the screen up under step 1's storyboard name, which all three share. The result is null
// both when the registry fails and when the screen has another type, so callers test it before
// use.
template <class Screen>
std::shared_ptr<Screen> made(const char* identifier) {
  auto screen = platform::ScreenRegistry::shared().instantiate(MZUnbundPhoneController::kStoryboard, identifier);
  return screen ? std::dynamic_pointer_cast<Screen>(*screen) : nullptr;
}

// Sends a code for the phone change; a sent code moves the focus to the code field and counts down.
template <class Screen>
void sendCode(const std::shared_ptr<Screen>& screen, const std::string& phone) {
  // Steps 2 and 3 have no common base with these fields, hence the template: Screen must have
  // smsCodeTF and countdown members.
  std::weak_ptr<Screen> weak = screen;
  MZSMSCodeCenter::sendMeCode(phone, kPhoneChangeBiz, {[weak](const platform::Result<void>& sent) {
    // A failed send leaves the countdown idle, so the label can be tapped again.
    if (!sent) return MZNotificationManager::showNotificationwith(sent.error().message);
    MZNotificationManager::showNotificationwith("验证码已发送");
    auto s = weak.lock();
    if (!s) return;
    s->smsCodeTF->becomeFirstResponder();
    s->countdown->startCount();
  }, "old phone code sent"});
}

}  // namespace

// ---- countdown ----

void MZCodeCountdown::startCount() {
  // The clock is not set here: a new object holds 60 and resetSendState puts 60 back at the end of
  // a run.
  isCountingOn = true;
  // A former timer still running beside the new one would take two off the clock each second. The
  // object must be owned by a shared_ptr, or the weak pointer below is empty and no tick arrives.
  timer.invalidate();
  // The countdown runs on when its screen is covered and stops itself at the end; it goes with its screen.
  std::weak_ptr<MZCodeCountdown> weak = weak_from_this();
  timer = platform::RunLoop::main().schedule(std::chrono::seconds(1), [weak] {
    if (auto s = weak.lock()) s->timeDown();
  }, true);
}

void MZCodeCountdown::timeDown() {
  // Testing before subtracting keeps 0 off the label: the first tick turns 60 into 59, the 59th
  // shows 1 and the 60th resets, a minute after the start.
  if (time == 1) return resetSendState();
  --time;
  if (auto l = label_.lock()) l->setText("发送验证码" + std::to_string(time));
}

// Leaves what the next run needs: no timer, a full clock, and isCountingOn cleared so that getCode
// sends again.
void MZCodeCountdown::resetSendState() {
  timer.invalidate();
  time = kSeconds;
  if (auto l = label_.lock()) l->setText(kIdleText);
  isCountingOn = false;
}

// ---- step 1 ----

void MZUnbundPhoneController::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  registry.registerScreen(kStoryboard, kIdentifier, [] { return std::make_shared<MZUnbundPhoneController>(); });
  registry.registerScreen(kStoryboard, MZUnbundCodeController::kIdentifier,
                          [] { return std::make_shared<MZUnbundCodeController>(); });
  registry.registerScreen(kStoryboard, MZBundNewPhoneController::kIdentifier,
                          [] { return std::make_shared<MZBundNewPhoneController>(); });
}

void MZUnbundPhoneController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("更换手机号");
  const double width = view()->bounds().width();
  // The caption over the phone's row.
  view()->addSubview(label("当前绑定的手机号", platform::Rect(15, 79, width - 30, 20)));
  // A row is 44 points high, here 104 to 148. The 24-point label at 114 sits in its middle, and
  // the button at 168 leaves a gap of 20.
  view()->addSubview(MZFormRows::make(104, width, 1));
  phoneLB = label(phone, platform::Rect(15, 114, width - 30, 24));
  view()->addSubview(phoneLB);
  untitledBack(*this);
  bundBtn = redButton("更换手机号", 168, width);
  std::weak_ptr<MZUnbundPhoneController> weak = std::static_pointer_cast<MZUnbundPhoneController>(shared_from_this());
  bundBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto s = weak.lock()) s->gotoNextAction();
  });
  view()->addSubview(bundBtn);
}

void MZUnbundPhoneController::gotoNextAction() {
  auto next = made<MZUnbundCodeController>(MZUnbundCodeController::kIdentifier);
  if (!next) return;
  // Both values go in before the push, because the next screen's viewDidLoad builds its label from
  // phone.
  next->overBlock = overBlock;
  next->phone = phone;
  if (auto nav = navigationController()) nav->pushViewController(next, true);
}

// ---- step 2 ----

void MZUnbundCodeController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("验证原手机号");
  const double width = view()->bounds().width();
  std::weak_ptr<MZUnbundCodeController> weak = std::static_pointer_cast<MZUnbundCodeController>(shared_from_this());
  // The phone's row under a 15-point header, the section's 34-point footer, then the code's row.
  view()->addSubview(MZFormRows::make(79, width, 1));
  view()->addSubview(MZFormRows::make(157, width, 1));
  phoneLB = label(phone, platform::Rect(15, 89, width - 30, 24));
  view()->addSubview(phoneLB);
  smsCodeTF = std::make_shared<platform::TextField>();
  // On a 375-point view the field runs from 15 to 250 and the code label from 255 to 360, so they
  // do not overlap.
  smsCodeTF->setFrame(platform::Rect(15, 157, width - 140, 44));
  smsCodeTF->setPlaceholder("请输入验证码");
  smsCodeTF->setKeyboardType(platform::KeyboardType::NumberPad);
  view()->addSubview(smsCodeTF);
  getCodeLB = tappableLabel(platform::Rect(width - 120, 169, 105, 20), [weak] {
    if (auto s = weak.lock()) s->getCode();
  });
  view()->addSubview(getCodeLB);
  countdown = std::make_shared<MZCodeCountdown>(getCodeLB);
  untitledBack(*this);
  unbundBtn = redButton("下一步", 221, width);
  unbundBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto s = weak.lock()) s->unbundAction();
  });
  view()->addSubview(unbundBtn);
}

void MZUnbundCodeController::getCode() {
  if (countdown->isCountingOn) return;
  sendCode(std::static_pointer_cast<MZUnbundCodeController>(shared_from_this()), phoneLB->text());
}

void MZUnbundCodeController::unbundAction() {
  if (smsCodeTF->text().empty()) return MZNotificationManager::showNotificationwith("验证码不能为空");
  // The button stays off during the check, so a second tap cannot start another one and push step
  // 3 twice. The callback turns it on again before it looks at the outcome.
  unbundBtn->setEnabled(false);
  std::weak_ptr<MZUnbundCodeController> weak = std::static_pointer_cast<MZUnbundCodeController>(shared_from_this());
  MZSMSCodeCenter::verifySMSCode(
      phoneLB->text(), smsCodeTF->text(), kPhoneChangeBiz,
      {[weak](const platform::Result<bool>& valid) {
        auto s = weak.lock();
        if (!s) return;
        s->unbundBtn->setEnabled(true);
        // An error means the check itself failed and brings its own message; a false value means
        // the check ran and the code did not match.
        if (!valid) return MZNotificationManager::showNotificationwith(valid.error().message);
        if (!*valid) return MZNotificationManager::showNotificationwith(kWrongCode);
        auto next = made<MZBundNewPhoneController>(MZBundNewPhoneController::kIdentifier);
        if (!next) return;
        next->overBlock = s->overBlock;
        if (auto nav = s->navigationController()) nav->pushViewController(next, true);
      }, "old phone code checked"});
}

// ---- step 3 ----

void MZBundNewPhoneController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("绑定新手机号");
  const double width = view()->bounds().width();
  std::weak_ptr<MZBundNewPhoneController> weak = std::static_pointer_cast<MZBundNewPhoneController>(shared_from_this());
  // Two rows of 44 points: the phone from 74, the code from 118, ending at 162.
  view()->addSubview(MZFormRows::make(74, width, 2));
  PhoneTF = std::make_shared<platform::TextField>();
  PhoneTF->setFrame(platform::Rect(15, 74, width - 30, 44));
  PhoneTF->setPlaceholder("请输入新手机号");
  PhoneTF->setKeyboardType(platform::KeyboardType::PhonePad);
  view()->addSubview(PhoneTF);
  smsCodeTF = std::make_shared<platform::TextField>();
  smsCodeTF->setFrame(platform::Rect(15, 118, width - 140, 44));
  smsCodeTF->setPlaceholder("请输入验证码");
  smsCodeTF->setKeyboardType(platform::KeyboardType::NumberPad);
  view()->addSubview(smsCodeTF);
  getCodeLB = tappableLabel(platform::Rect(width - 120, 130, 105, 20), [weak] {
    if (auto s = weak.lock()) s->getCode();
  });
  view()->addSubview(getCodeLB);
  countdown = std::make_shared<MZCodeCountdown>(getCodeLB);
  okBtn = redButton("确定", 190, width);
  okBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto s = weak.lock()) s->okAction();
  });
  view()->addSubview(okBtn);
}

void MZBundNewPhoneController::getCode() {
  // During a countdown a tap is dropped without a message, even if the phone field has been
  // emptied.
  if (countdown->isCountingOn) return;
  if (PhoneTF->text().empty()) return MZNotificationManager::showNotificationwith("手机号不能为空");
  sendCode(std::static_pointer_cast<MZBundNewPhoneController>(shared_from_this()), PhoneTF->text());
}

void MZBundNewPhoneController::okAction() {
  std::weak_ptr<MZBundNewPhoneController> weak = std::static_pointer_cast<MZBundNewPhoneController>(shared_from_this());
  MZSMSCodeCenter::verifySMSCode(
      PhoneTF->text(), smsCodeTF->text(), kPhoneChangeBiz,
      {[weak](const platform::Result<bool>& valid) {
        auto s = weak.lock();
        if (!s) return;
        if (!valid) return MZNotificationManager::showNotificationwith(valid.error().message);
        if (!*valid) return MZNotificationManager::showNotificationwith(kWrongCode);
        s->updateShopTel();
      }, "new phone code checked"});
}

void MZBundNewPhoneController::updateShopTel() {
  // Read once and captured by value, so overBlock gets the very number that was sent to the server
  // even if the field is edited meanwhile.
  const std::string phone = PhoneTF->text();
  std::weak_ptr<MZBundNewPhoneController> weak = std::static_pointer_cast<MZBundNewPhoneController>(shared_from_this());
  MZShopService::updateShopInfoWithShopId(
      MZKeyChainController::sharedInstance()->shopId().value_or(0), {{"contact_mobile", phone}},
      {[weak, phone](platform::Result<bool> done) {
         if (!done) {
           return MZErrorToast::show(done.error(), std::string(PLServiceError::kServerRequestErrorText));
         }
         if (!*done) return MZNotificationManager::showNotificationwith("更换失败");
         MZNotificationManager::showNotificationwith("更换成功");
         // The messages above appear even if this screen has gone; overBlock and the way back need
         // it alive.
         auto s = weak.lock();
         if (!s) return;
         // Runs before the pop, so the opening screen has the new number by the time it is shown
         // again.
         if (s->overBlock) s->overBlock(phone);
         // Back past the three steps to the screen that opened them.
         auto nav = s->navigationController();
         if (!nav) return;
         const auto stack = nav->viewControllers();
         // With six screens on the stack the opener is at index 6 - 4 = 2, below steps 1, 2 and 3.
         // The size is unsigned, so with fewer than four screens the subtraction would wrap; the
         // test prevents that.
         if (stack.size() >= 4) nav->popToViewController(stack[stack.size() - 4], true);
       },
       "shop phone"});
}
