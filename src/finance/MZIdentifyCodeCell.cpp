/*
 * Runs the row in which a user asks for an SMS code and types it in. A tap locks the button, then
 * sends a code at once if the phone number is known, or first fetches it from the shop info. A
 * sent code starts a one-second timer that counts down in the button's title and unlocks it at the
 * end; a failed one unlocks it straight away. The callbacks hold the cell weakly, so a row that is
 * gone is left alone.
 */
#include "finance/MZIdentifyCodeCell.h"

#include "account/MZSMSCodeCenter.h"
#include "service/MZErrorToast.h"
#include "shop/MZShopService.h"
#include "ui/MZNotificationManager.h"

std::shared_ptr<MZIdentifyCodeCell> MZIdentifyCodeCell::make() {
  auto cell = std::make_shared<MZIdentifyCodeCell>();
  cell->setSelectionStyle(platform::CellSelectionStyle::None);
  cell->codeTF = std::make_shared<platform::TextField>(platform::Rect(15, 7, 180, 30));
  cell->codeTF->setPlaceholder("请输入验证码");
  cell->codeTF->setKeyboardType(platform::KeyboardType::NumberPad);
  cell->sendCodeBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(205, 7, 100, 30));
  cell->sendCodeBtn->setTitle(kIdle);
  // The finance screens' red on the white row (a custom button's default white could not be read).
  cell->sendCodeBtn->setTitleColor(platform::Color::rgb255(255, 80, 80));
  cell->sendCodeBtn->titleLabel()->setFont(platform::Font::system(15));
  cell->sendCodeLB = cell->sendCodeBtn->titleLabel();
  // The cell owns the button and the button owns this action, so a strong pointer here would keep
  // both alive for good.
  std::weak_ptr<MZIdentifyCodeCell> weak = cell;
  cell->sendCodeBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->sendCodeAction();
  });
  cell->contentView()->addSubview(cell->codeTF);
  cell->contentView()->addSubview(cell->sendCodeBtn);
  return cell;
}

MZIdentifyCodeCell::~MZIdentifyCodeCell() { smsTimer.invalidate(); }

void MZIdentifyCodeCell::usable() {
  sendCodeBtn->setEnabled(true);
  sendCodeBtn->setAlpha(1.0);
}

// Locks before any request starts, so a second tap cannot send a second code. The number stays in
// phoneNumber, so later taps skip the lookup.
void MZIdentifyCodeCell::sendCodeAction() {
  sendCodeBtn->setEnabled(false);
  sendCodeBtn->setAlpha(0.5);
  if (phoneNumber) return sendCode();
  getPhoneNumber();
}

// Expects phoneNumber to be set and the button to be locked, as both calls in this class arrange;
// it does not lock the button itself.
void MZIdentifyCodeCell::sendCode() {
  std::weak_ptr<MZIdentifyCodeCell> weak = weakSelf();
  MZSMSCodeCenter::sendMeCode(phoneNumber.value_or(""), kBiz, {[weak](const platform::Result<void>& sent) {
    auto self = weak.lock();
    if (!self) return;
    if (!sent) {
      self->usable();
      MZNotificationManager::showNotificationwith(sent.error().message);
      return;
    }
    // The first tick comes after one second and shows 60, leaving 59. The sixtieth shows 1,
    // reaches 0, and in the same tick stops the timer, unlocks the button and restores the plain
    // title.
    auto left = std::make_shared<int>(kCountdown);
    // An earlier countdown is ended first, or two timers would write to the same title.
    self->smsTimer.invalidate();
    self->smsTimer = platform::RunLoop::main().schedule(
        std::chrono::seconds(1),
        [weak, left] {
          auto self = weak.lock();
          if (!self) return;
          self->sendCodeBtn->setTitle(std::string(kIdle) + "(" + std::to_string(*left) + ")");
          if (--*left > 0) return;
          self->smsTimer.invalidate();
          self->usable();
          self->sendCodeBtn->setTitle(kIdle);
        },
        true);
  }, "withdrawal code sent"});
}

void MZIdentifyCodeCell::getPhoneNumber() {
  std::weak_ptr<MZIdentifyCodeCell> weak = weakSelf();
  // One code request per tap, with the first number found (the stored answer's or the network's).
  auto sent = std::make_shared<bool>(false);
  MZShopService::getShopInfoWithAddStatus(false, {[weak, sent](platform::Result<MZShopService::ShopInfo> info, PLReplyOrigin origin) {
    auto self = weak.lock();
    if (!self) return;
    if (info) {
      if (auto phone = info->contact_mobile(); phone && !*sent) {
        *sent = true;
        self->phoneNumber = *phone;
        self->sendCode();
      }
      return;
    }
    // A failure of the stored answer stays silent; only one from another origin is shown.
    if (origin == PLReplyOrigin::Stored) return;
    MZErrorToast::show(info.error());
    // Once a code request is out, its own result decides when the button unlocks, so a later
    // lookup failure must not free it early.
    if (!*sent) self->usable();
  }, "shop phone for the code"});
}
