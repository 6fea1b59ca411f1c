/*
 * Shows the shop's trading settings as a list and edits them either by a switch in the list or by
 * one of two pushed forms. A load fills one model, from which the labels and switches are set and
 * the forms are seeded. A form sends its change through a shared save step; once that is confirmed
 * it calls back into the list, which loads again, and then closes. The lambdas hold the screens
 * weakly, so a late reply finds either a living screen or nothing to do.
 */
#include "orders/MZTradeNotifyController.h"

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "goods/MZGoodsLook.h"
#include "goods/MZMoney.h"
#include "orders/MZOrderLook.h"
#include "orders/MZTradeNotifyService.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "service/MZErrorToast.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

namespace {

using MZOrderLook::label;

// Stands in the two state labels until a load succeeds, and afterwards for a setting that is off.
constexpr const char* kNotSet = "未启用";
constexpr const char* kMinutesRefused = "开启时，分钟必须大于设置，并且大于0";

// With on and 30 this gives "下单30分钟后"; when off, the minutes are ignored, whatever they hold.
std::string minutesText(bool on, std::int32_t minutes) {
  return on ? "下单" + std::to_string(minutes) + "分钟后" : std::string(kNotSet);
}

void networkActivity(bool on) { platform::Application::shared().setNetworkActivityIndicatorVisible(on); }

}  // namespace

// The order matters: the labels, switches, footer texts and table model must exist before build()
// puts them into rows, and build() must come before the load, whose answer writes into them.
void MZTradeNotifyController::viewDidLoad() {
  setTitle("交易和物流通知");
  navigationItem().setBackBarButtonItem(std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  // build() reads these by index, 0 to 2, in the order of the three notice rows.
  footerDescArr = {"订单支付成功后，通过短信/微信向买家发送提醒", "订单发货后，通过短信/微信向买家发送提醒",
                   "订单维权处理完成后，通过短信/微信告知买家结果"};
  // The handlers below are stored in controls this screen owns; a strong pointer in them would
  // make a cycle and keep the screen alive for good.
  std::weak_ptr<MZTradeNotifyController> weak = std::static_pointer_cast<MZTradeNotifyController>(shared_from_this());
  const double width = view()->bounds().width();
  // A state reads at the row's right, its last word just before the arrow, clear of the caption.
  for (auto* state : {&autoCancelLB, &urgeLB}) {
    *state = label(platform::Rect(width - 185, 0, 150, 44), kNotSet, 14, MZGoodsLook::greyText());
    (*state)->setTextAlignment(platform::TextAlignment::Right);
  }
  // The switch is 51 wide and starts at width - 66, which leaves 15 at the right edge; 7 from the
  // top roughly centres its 31 in a row of 44.
  for (auto* toggle : {&paySuccessSW, &deliverSW}) {
    *toggle = std::make_shared<platform::Switch>(platform::Rect(width - 66, 7, 51, 31));
    (*toggle)->addAction(platform::kValueChanged, [weak](platform::Control& sender) {
      if (auto self = weak.lock()) self->switchValueChanged(static_cast<platform::Switch&>(sender));
    });
  }
  // Both switches share one handler, which tells them apart by these tags alone.
  paySuccessSW->setTag(kPaySuccessTag);
  deliverSW->setTag(kDeliverTag);
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Grouped);
  tableView->setBackgroundColor(MZGoodsLook::background());
  tableView->setSeparatorColor(MZGoodsLook::separator());
  view()->addSubview(tableView);
  model_ = std::make_shared<PLSTableViewModel>();
  tableView->setDataSource(model_);
  tableView->setDelegate(model_);
  build();
  if (MZShopRights::shared().level() == 0) {
    // Customer service sees the settings and changes nothing.
    auto cover = std::make_shared<platform::View>(view()->bounds());
    // The cover is clear, so the settings stay readable. It is added after the table and therefore
    // lies above it, taking the taps meant for rows and switches.
    cover->setBackgroundColor(platform::Color::clear());
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addAction([weak](platform::GestureRecognizer&) {
      if (auto self = weak.lock()) self->alertWhenCustomerPermission();
    });
    cover->addGestureRecognizer(tap);
    view()->addSubview(cover);
  }
  // Runs for customer service too, since the cover stops changes and not the display.
  loadTradeData();
}

// Builds one section per row, so that a row can have its own footer text. The rows hold the
// screen's own labels and switches, which is why show() can change a state without building the
// sections again.
void MZTradeNotifyController::build() {
  const double width = tableView->bounds().width();
  std::weak_ptr<MZTradeNotifyController> weak = std::static_pointer_cast<MZTradeNotifyController>(shared_from_this());
  auto rowWith = [width](const char* caption, std::shared_ptr<platform::View> accessory, bool disclosure) {
    auto r = std::make_shared<PLSTableViewCellModel>();
    r->height = 44;
    // Everything is captured by copy because the block runs after build() has returned. For the
    // caption that copies just the pointer, so it must be a string literal or live as long as the
    // row. A new cell is made on each call, but the accessory is the same object and keeps its
    // state.
    r->renderBlock = [=](platform::IndexPath, platform::TableView&) {
      auto cell = std::make_shared<platform::TableViewCell>();
      cell->setFrame(platform::Rect(0, 0, width, 44));
      cell->contentView()->addSubview(label(platform::Rect(15, 0, 200, 44), caption, 16, MZGoodsLook::darkText()));
      if (accessory) cell->contentView()->addSubview(accessory);
      if (disclosure) cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
      return cell;
    };
    return r;
  };
  std::vector<std::shared_ptr<PLSTableViewSectionModel>> sections;
  auto add = [&](std::shared_ptr<PLSTableViewCellModel> r, std::optional<std::string> footer) {
    auto s = std::make_shared<PLSTableViewSectionModel>();
    s->headerHeight = 15;
    // With a footer, the 40 match the height of the view made below; without one, 20 remain as a
    // plain gap.
    s->footerHeight = footer ? 40 : 20;
    if (footer) {
      auto v = std::make_shared<platform::View>(platform::Rect(0, 0, width, 40));
      v->addSubview(label(platform::Rect(15, 4, width - 30, 20), *footer, 12, platform::Color::rgb255(102, 102, 102)));
      s->footerView = v;
    }
    s->cellModelArray.push_back(std::move(r));
    sections.push_back(s);
  };
  auto closing = rowWith("自动关闭未付款订单", autoCancelLB, true);
  // The table model keeps this block and the screen keeps the model, hence the weak pointer again.
  closing->selectionBlock = [weak](platform::IndexPath path, platform::TableView& table) {
    table.deselectRow(path, true);
    if (auto self = weak.lock()) self->openAutoCancel();
  };
  add(closing, std::nullopt);
  auto urging = rowWith("催促买家付款", urgeLB, true);
  urging->selectionBlock = [weak](platform::IndexPath path, platform::TableView& table) {
    table.deselectRow(path, true);
    if (auto self = weak.lock()) self->openPressPay();
  };
  add(urging, std::nullopt);
  add(rowWith("付款成功通知", paySuccessSW, false), footerDescArr[0]);
  add(rowWith("发货通知", deliverSW, false), footerDescArr[1]);
  // No control and no selection block: this row just tells the shop that the notice exists.
  add(rowWith("维权结果通知", nullptr, false), footerDescArr[2]);
  model_->sectionModelArray = sections;
  tableView->reloadData();
}

// The completion can run for a stored copy and again for the final answer. The stored one is a
// preview that fills the screen early; the final one ends the load and is the one whose error is
// reported.
void MZTradeNotifyController::loadTradeData() {
  networkActivity(true);
  std::weak_ptr<MZTradeNotifyController> weak = std::static_pointer_cast<MZTradeNotifyController>(shared_from_this());
  MZTradeNotifyService::getTradeSettingsWithResult(
      {[weak](platform::Result<MZTradeNotifyModel> settings, PLReplyOrigin origin) {
         // A stored copy that cannot be read is dropped without a message, and the network
         // indicator stays on because the load is not over.
         if (origin == PLReplyOrigin::Stored) {
           auto self = weak.lock();
           if (self && settings) self->show(*settings);
           return;
         }
         // Comes before the check on the screen: the indicator belongs to the application and must
         // go off even when the screen is gone.
         networkActivity(false);
         auto self = weak.lock();
         if (!self) return;
         // After a failure the screen keeps what it showed, be it the stored copy, an earlier load
         // or the initial texts.
         if (!settings) {
           MZErrorToast::show(settings.error());
           return;
         }
         self->show(*settings);
       },
       "trading settings"});
}

void MZTradeNotifyController::show(const MZTradeNotifyModel& settings) {
  // Kept because the two forms take their starting values from it when they open.
  tradeNotify = settings;
  autoCancelLB->setText(minutesText(settings.is_auto_cancel, settings.auto_cancel_minutes));
  urgeLB->setText(minutesText(settings.is_auto_urge, settings.auto_urge_minutes));
  paySuccessSW->setOn(settings.is_send_pay_success);
  deliverSW->setOn(settings.is_send_when_deliver);
  tableView->reloadData();
}

// Seeds the form before pushing it, as its viewDidLoad() reads these values. If no load has
// succeeded yet, it starts with off and "0".
void MZTradeNotifyController::openAutoCancel() {
  auto screen = std::make_shared<MZAutoCancelController>();
  screen->setIs_auto_cancel(tradeNotify && tradeNotify->is_auto_cancel);
  screen->setAuto_cancel_minutes(std::to_string(tradeNotify ? tradeNotify->auto_cancel_minutes : 0));
  std::weak_ptr<MZTradeNotifyController> weak = std::static_pointer_cast<MZTradeNotifyController>(shared_from_this());
  // saveSetting() calls this after a confirmed save, so the list shows what the platform now holds
  // and not what was typed.
  screen->setBackReloadBlock([weak] {
    if (auto self = weak.lock()) self->loadTradeData();
  });
  if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

// Works as openAutoCancel() does, with the urging values: the seeds go in before the push, and a
// confirmed save loads the list again.
void MZTradeNotifyController::openPressPay() {
  auto screen = std::make_shared<MZPressPayController>();
  screen->setIs_urge(tradeNotify && tradeNotify->is_auto_urge);
  screen->setUrge_minutes(std::to_string(tradeNotify ? tradeNotify->auto_urge_minutes : 0));
  std::weak_ptr<MZTradeNotifyController> weak = std::static_pointer_cast<MZTradeNotifyController>(shared_from_this());
  screen->setBackReloadBlock([weak] {
    if (auto self = weak.lock()) self->loadTradeData();
  });
  if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

// Runs after the switch has moved, so isOn() is already the wanted value. The fresh model carries
// that one value; its other fields stay at their defaults and are not sent, because the service
// picks the fields by type. Turning on the payment notice sends just is_send_pay_success = true.
void MZTradeNotifyController::switchValueChanged(platform::Switch& toggle) {
  MZTradeNotifyModel change;
  // A tag other than kPaySuccessTag counts as the delivery switch, so a third switch on this
  // handler would need its own case.
  const bool pay = toggle.tag() == kPaySuccessTag;
  const bool on = toggle.isOn();
  if (pay) {
    change.is_send_pay_success = on;
  } else {
    change.is_send_when_deliver = on;
  }
  networkActivity(true);
  std::weak_ptr<MZTradeNotifyController> weak = std::static_pointer_cast<MZTradeNotifyController>(shared_from_this());
  std::weak_ptr<platform::Switch> weakToggle = std::static_pointer_cast<platform::Switch>(toggle.shared_from_this());
  MZTradeNotifyService::updateTradeSettingWithUpdateSettingType(
      pay ? MZTradeNotifyModel::kPaySuccessNotice : MZTradeNotifyModel::kDeliverNotice, change,
      {[weak, weakToggle, on](platform::Result<bool> done) {
         networkActivity(false);
         auto self = weak.lock();
         if (!self) return;
         // A reply that arrives but says false is handled like an error. On success the settings
         // are loaded anew instead of trusting the local switch.
         if (done && *done) {
           self->loadTradeData();
           return;
         }
         // The platform holds the old value: show it again.
         MZErrorToast::show(done);
         if (auto t = weakToggle.lock()) t->setOn(!on);
       },
       "trading notice"});
}

void MZTradeNotifyController::alertWhenCustomerPermission() {
  PLAlertView::showAlertViewWithTitle("", "没有操作权限", "好的", {}, nullptr);
}

// --- automatic closing and urging

namespace {

// Sends one setting of an editing screen; after the platform confirmed it the settings screen
// reloads and the editing screen closes, otherwise it stays with its values.
template <class Screen>
void saveSetting(Screen& screen, std::int32_t type, const MZTradeNotifyModel& change, const char* what) {
  // Works on the concrete screen type because it needs backReloadBlock, which the two forms
  // declare separately.
  MZViewControllerLoader::showBaseLoadingWithSuperView(screen.view());
  networkActivity(true);
  std::weak_ptr<Screen> weak = std::static_pointer_cast<Screen>(screen.shared_from_this());
  MZTradeNotifyService::updateTradeSettingWithUpdateSettingType(
      type, change, {[weak](platform::Result<bool> done) {
        // The indicator and the loading view are taken down before the screen is looked up, so
        // neither stays behind if the form has gone in the meantime.
        networkActivity(false);
        MZViewControllerLoader::dismiss();
        auto self = weak.lock();
        if (!self) return;
        if (!done || !*done) {
          // A save the platform did not confirm is a failure too: say so, and keep the screen.
          MZErrorToast::show(done);
          return;
        }
        // The list is told first and the form is popped last. The strong pointer self keeps the
        // form alive to the end of this reply, even after the pop.
        if (self->backReloadBlock) self->backReloadBlock();
        MZNotificationManager::showNotificationwith(std::string("保存成功"));
        if (auto n = self->navigationController()) n->popViewController(true);
      },
      what});
}

// Back from an editing screen: unchanged closes, changed asks first.
void leaveAsking(platform::ViewController& screen, bool unchanged) {
  if (unchanged) {
    if (auto nav = screen.navigationController()) nav->popViewController(true);
    return;
  }
  std::weak_ptr<platform::ViewController> weak = screen.shared_from_this();
  PLAlertView::showAlertViewWithTitle("提示", "您的修改还未保存，返回后将会丢失", "取消", {"确定"},
                                      [weak](const PLPlatformAlert&, long index) {
                                        auto self = weak.lock();
                                        // Only index 0 goes back and loses the edits; with another
                                        // index the form stays as it is.
                                        if (!self || index != 0) return;
                                        if (auto n = self->navigationController()) n->popViewController(true);
                                      });
}

// Takes text and not a number, because it is also called on every edit with what the field holds
// at that moment.
std::string closingFooter(const std::string& minutes) {
  return "买家下单后" + minutes + "分钟后未付款，系统自动关闭订单，避免长期占用库存。";
}

}  // namespace

void MZAutoCancelController::viewDidLoad() {
  // The form is laid from the top of the view: the view lies below the navigation bar.
  setExtendsUnderTopBars(false);
  setTitle("自动关闭未付款订单");
  view()->setBackgroundColor(MZGoodsLook::background());
  std::weak_ptr<MZAutoCancelController> weak = std::static_pointer_cast<MZAutoCancelController>(shared_from_this());
  // Takes the place of the usual back button, so that leaving passes through backAction() and can
  // ask about unsaved minutes.
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initImgLeftBarBtnWithSelector(
      MZBarButtonItem::action(&MZAutoCancelController::backAction), shared_from_this()));
  const double width = view()->bounds().width();
  minuteTF = std::make_shared<platform::TextField>();
  minuteTF->setFrame(platform::Rect(15, 15, width - 30, 44));
  minuteTF->setKeyboardType(platform::KeyboardType::NumberPad);
  minuteTF->setPlaceholder("点击设置");
  minuteTF->setText(auto_cancel_minutes);
  minuteTF->addAction(platform::kEditingChanged, [weak](platform::Control& sender) {
    if (auto self = weak.lock()) self->textFiledEditChanged(static_cast<platform::TextField&>(sender));
  });
  view()->addSubview(minuteTF);
  // The parts are stacked by hand: the field ends at 15 + 44 = 59, the footer runs from 64 to 104
  // and the button starts at 114. A change in one height must be carried into the ones below.
  footer = label(platform::Rect(15, 64, width - 30, 40), closingFooter(auto_cancel_minutes), 12, platform::Color::rgb255(102, 102, 102));
  footer->setNumberOfLines(0);
  view()->addSubview(footer);
  saveBtn = MZOrderLook::primaryButton(platform::Rect(15, 114, width - 30, 44), "保存", [weak] {
    if (auto self = weak.lock()) self->saveData();
  });
  view()->addSubview(saveBtn);
}

// Runs on each edit and keeps the field within kMinutesLength, so typing 12345 leaves 1234 and the
// minutes cannot pass 9999.
void MZAutoCancelController::textFiledEditChanged(platform::TextField& field) {
  // Whole characters: a pasted text is never cut inside one.
  if (platform::TextInput::utf16Length(field.text()) > kMinutesLength) {
    field.setText(platform::utf16Prefix(field.text(), kMinutesLength));
  }
  // Reads the field again after the cut, so the sentence names the minutes that were kept.
  footer->setText(closingFooter(field.text()));
}

// Compares the parsed numbers and not the texts, so that a mere difference in spelling need not
// count as a change.
bool MZAutoCancelController::isSameToOld() const {
  return MZMoney::leadingInt32(minuteTF->text()) == MZMoney::leadingInt32(auto_cancel_minutes);
}

void MZAutoCancelController::saveData() {
  if (isSameToOld()) {
    if (auto nav = navigationController()) nav->popViewController(true);
    return;
  }
  const auto minutes = MZMoney::leadingInt32(minuteTF->text());
  // Zero and negative minutes are refused before a request is made; the form stays open with the
  // text as typed.
  if (minutes <= 0) {
    PLAlertView::showAlertViewWithTitle("", kMinutesRefused, "知道了", {}, nullptr);
    return;
  }
  MZTradeNotifyModel change;
  // This form has no switch, so a save always turns closing on together with its minutes, for
  // example true and 30.
  change.is_auto_cancel = true;
  change.auto_cancel_minutes = minutes;
  saveSetting(*this, MZTradeNotifyModel::kAutoCancel, change, "automatic closing");
}

void MZAutoCancelController::backAction() { leaveAsking(*this, isSameToOld()); }

// --- urging

namespace {

// Names no minutes, as there are none while urging is off; urgeFooter() gives the text for on.
constexpr const char* kUrgeOffFooter = "买家下单后未付款，系统自动通过短信/微信提醒买家尽快付款。";

std::string urgeFooter(const std::string& minutes) {
  return "买家下单" + minutes + "分钟后未付款，系统自动通过短信/微信提醒买家尽快付款。";
}

}  // namespace

// Lays out the form in one of two states. With urging on, the field is enabled and holds the
// minutes; with it off, the field is empty and disabled, and the footer names no minutes.
// switchValueChanged() later moves between the same two states, so a change to one must be made in
// the other.
void MZPressPayController::viewDidLoad() {
  // The form is laid from the top of the view: the view lies below the navigation bar.
  setExtendsUnderTopBars(false);
  setTitle("催促买家付款");
  view()->setBackgroundColor(MZGoodsLook::background());
  std::weak_ptr<MZPressPayController> weak = std::static_pointer_cast<MZPressPayController>(shared_from_this());
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initImgLeftBarBtnWithSelector(
      MZBarButtonItem::action(&MZPressPayController::backAction), shared_from_this()));
  const double width = view()->bounds().width();
  view()->addSubview(label(platform::Rect(15, 15, 200, 44), "催促买家付款", 16, MZGoodsLook::darkText()));
  urgeSW = std::make_shared<platform::Switch>(platform::Rect(width - 66, 22, 51, 31));
  // Set before the handler is attached, so the starting value is not taken for a change by the
  // user.
  urgeSW->setOn(is_urge);
  urgeSW->addAction(platform::kValueChanged, [weak](platform::Control& sender) {
    if (auto self = weak.lock()) self->switchValueChanged(static_cast<platform::Switch&>(sender));
  });
  view()->addSubview(urgeSW);
  minuteTF = std::make_shared<platform::TextField>();
  minuteTF->setFrame(platform::Rect(15, 74, width - 30, 44));
  minuteTF->setKeyboardType(platform::KeyboardType::NumberPad);
  minuteTF->setText(is_urge ? urge_minutes : std::string());
  minuteTF->setPlaceholder(is_urge ? "点击设置" : "未设置");
  minuteTF->setEnabled(is_urge);
  minuteTF->addAction(platform::kEditingChanged, [weak](platform::Control& sender) {
    if (auto self = weak.lock()) self->textFiledEditChanged(static_cast<platform::TextField&>(sender));
  });
  view()->addSubview(minuteTF);
  // The same stacking as in the closing form, one row lower: the field ends at 74 + 44 = 118, the
  // footer runs from 123 to 163 and the button starts at 173.
  footer = label(platform::Rect(15, 123, width - 30, 40), is_urge ? urgeFooter(urge_minutes) : kUrgeOffFooter, 12,
                 platform::Color::rgb255(102, 102, 102));
  footer->setNumberOfLines(0);
  view()->addSubview(footer);
  saveBtn = MZOrderLook::primaryButton(platform::Rect(15, 173, width - 30, 44), "保存", [weak] {
    if (auto self = weak.lock()) self->saveData();
  });
  view()->addSubview(saveBtn);
}

// Uses the closing form's limit, so both forms accept the same four characters.
void MZPressPayController::textFiledEditChanged(platform::TextField& field) {
  if (platform::TextInput::utf16Length(field.text()) > MZAutoCancelController::kMinutesLength) {
    field.setText(platform::utf16Prefix(field.text(), MZAutoCancelController::kMinutesLength));
  }
  // The text for on is right here without asking the switch, because the field can be edited only
  // while urging is on.
  footer->setText(urgeFooter(field.text()));
}

void MZPressPayController::switchValueChanged(platform::Switch& toggle) {
  if (toggle.isOn()) {
    minuteTF->setEnabled(true);
    if (minuteTF->text().empty()) minuteTF->setPlaceholder("点击设置");
    footer->setText(urgeFooter(minuteTF->text()));
  } else {
    minuteTF->setEnabled(false);
    minuteTF->setPlaceholder("未设置");
    // Turning urging off discards the minutes; turning it on again starts from an empty field and
    // does not bring the old number back.
    minuteTF->setText("");
    footer->setText(kUrgeOffFooter);
  }
}

bool MZPressPayController::isSameToOld() const {
  return urgeSW->isOn() == is_urge && MZMoney::leadingInt32(minuteTF->text()) == MZMoney::leadingInt32(urge_minutes);
}

void MZPressPayController::saveData() {
  if (isSameToOld()) {
    if (auto nav = navigationController()) nav->popViewController(true);
    return;
  }
  const bool on = urgeSW->isOn();
  const auto minutes = MZMoney::leadingInt32(minuteTF->text());
  // Minutes matter only while urging is on, so turning it off can be saved with the empty field.
  if (on && minutes <= 0) {
    PLAlertView::showAlertViewWithTitle("", kMinutesRefused, "知道了", {}, nullptr);
    return;
  }
  MZTradeNotifyModel change;
  change.is_auto_urge = on;
  // When urging is off the minutes stay at 0 in the model, and the service leaves them out of the
  // request.
  if (on) change.auto_urge_minutes = minutes;
  saveSetting(*this, MZTradeNotifyModel::kAutoUrge, change, "urging");
}

void MZPressPayController::backAction() { leaveAsking(*this, isSameToOld()); }
