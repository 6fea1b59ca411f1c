/*
 * Shows one point rule as a form and sends it to the customer setting service as an add, an update
 * or a delete. viewDidLoad builds the controls once and fills them from currIntegral or with
 * defaults; the table only places them in rows. The chosen condition is the state that shapes the
 * form: setCondition updates it with its labels, and a table reload has to follow so that sections
 * and rows match. Saving validates first, then hasChanges rebuilds theNewIntegral from the
 * controls, and that copy is what goes out.
 */
#include "customers/screens/MZCreateIntegralController.h"

#include <algorithm>

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "customers/MZCustomerSettingService.h"
#include "customers/MZLimitText.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "service/MZErrorToast.h"
#include "service/MZModelCompare.h"
#include "service/MZTextVerify.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZBlockActionSheet.h"
#include "ui/MZColorManager.h"
#include "ui/MZFormSave.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

namespace {

using Condition = MZCreateIntegralController::Condition;

// The height of 44 matches heightForRow. A text too long for the default 120 points needs its own
// width, as the notice row's 200 does.
std::shared_ptr<platform::Label> caption(const std::string& text, double width = 120) {
  auto label = std::make_shared<platform::Label>(platform::Rect(15, 0, width, 44));
  label->setText(text);
  label->setFont(platform::Font::system(16));
  label->setTextColor(platform::Color::rgb255(80, 80, 80));
  return label;
}

// The alert has one button and no handler, so the user returns to the form with the input
// untouched.
void refuse(const std::string& message) { PLAlertView::showAlertViewWithTitle("", message, "好的", {}, nullptr); }

}  // namespace

// The sheet's buttons take their texts from here too, so the row and the sheet name a condition
// alike. Unset breaks out to the return after the switch, which also answers for a value outside
// the enum.
const char* MZCreateIntegralController::conditionText(Condition condition) {
  switch (condition) {
    case Condition::Follow:
      return "关注我的微信";
    case Condition::Trades:
      return "以成交笔数";
    case Condition::Amount:
      return "以购买金额";
    case Condition::Unset:
      break;
  }
  return "未设置";
}

// Depends on the level alone, so it holds for a new rule as well. The controls, the arrow on the
// condition row and the tap on that row each ask it and have to stay in step.
bool MZCreateIntegralController::isReadOnly() const { return MZShopRights::shared().level() == 0; }

void MZCreateIntegralController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle(currIntegral ? "编辑积分规则" : "新建积分规则");
  view()->setBackgroundColor(MZColorManager::getColorFromColorString("#F3F4F5"));
  auto self = std::static_pointer_cast<MZCreateIntegralController>(shared_from_this());
  // The callbacks capture this weak pointer: the screen owns the save button and the button owns
  // its action, so a strong capture would form a cycle and the screen would never be freed.
  std::weak_ptr<MZCreateIntegralController> weak = self;
  const double width = view()->bounds().width();

  pointsTF = std::make_shared<platform::TextField>();
  pointsTF->setPlaceholder("请输入奖励积分");
  pointsTF->setKeyboardType(platform::KeyboardType::NumberPad);
  valueTF = std::make_shared<platform::TextField>();
  valueTF->setPlaceholder("请输入");
  // As their delegate the screen is asked about each edit in both fields, through
  // textFieldShouldChangeCharacters.
  for (const auto& field : {pointsTF, valueTF}) {
    field->setTextAlignment(platform::TextAlignment::Right);
    field->setFont(platform::Font::system(15));
    field->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self));
  }
  // With a width of 375 the switch spans 309 to 360, which leaves a margin of 15. The condition
  // text below spans 190 to 340 and leaves 35 for the disclosure arrow.
  noticeSwitch = std::make_shared<platform::Switch>(platform::Rect(width - 66, 7, 51, 31));
  noticeSwitch->setOn(true);
  conditionLabel = std::make_shared<platform::Label>(platform::Rect(width - 185, 0, 150, 44));
  conditionLabel->setTextAlignment(platform::TextAlignment::Right);
  conditionLabel->setFont(platform::Font::system(15));
  conditionLabel->setTextColor(platform::Color::rgb255(153, 153, 153));
  unitLabel = caption("");

  saveBtn = std::make_shared<platform::Button>();
  saveBtn->setFrame(platform::Rect(15, 20, width - 30, 44));
  saveBtn->setTitle(std::string("保存"));
  saveBtn->setTitleColor(platform::Color::whiteColor());
  saveBtn->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(255, 80, 80)));
  saveBtn->layer().setCornerRadius(4);
  // Without clipping, the background image would paint over the rounded corners.
  saveBtn->setClipsToBounds(true);
  saveBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto screen = weak.lock()) screen->saveData();
  });
  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, 84));
  footer->addSubview(saveBtn);

  // A reader gets neither the save button nor the menu with delete. An editor gets that menu only
  // for an existing rule, since a new one has nothing to delete.
  if (isReadOnly()) {
    pointsTF->setEnabled(false);
    valueTF->setEnabled(false);
    noticeSwitch->setEnabled(false);
    saveBtn->setHidden(true);
  } else if (currIntegral) {
    navigationItem().setRightBarButtonItem(MZBarButtonItem::pictureItem(
        "card_more", "更多", platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
          if (auto screen = weak.lock()) screen->deleteRule();
        }));
  }
  navigationItem().setLeftBarButtonItem(
      MZBarButtonItem::initImgLeftBarBtnWithSelector(MZBarButtonItem::action(&MZCreateIntegralController::backAction), self));

  // The condition is not taken from one field but worked out from the limits, trades before
  // amount. A rule with trade_limit 3 opens as Trades with "3", whatever its amount; one with
  // trade_limit 0 and a positive amount opens as Amount.
  if (currIntegral) {
    const auto& rule = *currIntegral;
    pointsTF->setText(std::to_string(rule.give_points));
    if (rule.trade_limit >= 1) {
      // setCondition empties the value field here, so the number has to be written after it.
      setCondition(Condition::Trades, true);
      valueTF->setText(std::to_string(rule.trade_limit));
    } else if (MZLimitText::isPositiveAmount(rule.amount_limit)) {
      setCondition(Condition::Amount, true);
      // The platform keeps whole yuan: the field shows what a save would send.
      valueTF->setText(std::to_string(MZLimitText::leadingInt(rule.amount_limit)));
    } else {
      // What is left counts as Follow without a look at fans_follow.
      setCondition(Condition::Follow, false);
    }
    noticeSwitch->setOn(rule.is_send_notice != 0);
  } else {
    setCondition(Condition::Unset, false);
  }

  // The table comes last because its cells take in the controls built above, and its row counts
  // depend on the condition just set.
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Grouped);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  tableView->setTableFooterView(footer);
  view()->addSubview(tableView);
  tableView->reloadData();
}

// Changes the state and the labels but does not reload the table, because viewDidLoad calls it
// before the table exists. For Follow and Unset the unit label keeps its old text, which does no
// harm as the value row is not shown then.
void MZCreateIntegralController::setCondition(Condition chosen, bool emptyValue) {
  condition = chosen;
  conditionLabel->setText(conditionText(chosen));
  if (chosen == Condition::Trades) {
    unitLabel->setText("笔数");
    valueTF->setKeyboardType(platform::KeyboardType::NumberPad);
  } else if (chosen == Condition::Amount) {
    unitLabel->setText("金额");
    valueTF->setKeyboardType(platform::KeyboardType::NumberPad);
  }
  // A number typed for trades must not carry over as an amount, so both of those choices clear the
  // field, even when the same condition is picked again.
  if (emptyValue) valueTF->setText("");
}

long MZCreateIntegralController::numberOfRows(platform::TableView&, long section) {
  // The second row holds the value field. This has to agree with cellForRow, which treats each row
  // of section 1 after the first as the value row.
  if (section == 1) return condition == Condition::Trades || condition == Condition::Amount ? 2 : 1;
  return 1;
}

// Makes a new cell on each call and moves the long-lived controls into it. Typed text sits in the
// controls, not in the cells, so it survives a reload.
std::shared_ptr<platform::TableViewCell> MZCreateIntegralController::cellForRow(platform::TableView& table, platform::IndexPath indexPath) {
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "integralFormCell");
  const double width = table.bounds().width();
  cell->setFrame(platform::Rect(0, 0, width, 44));
  cell->setSelectionStyle(platform::CellSelectionStyle::None);
  // The field starts where the caption ends, at 15 + 120 = 135. In a table 375 wide it is 225 wide
  // and ends at 360, 15 short of the edge.
  const platform::Rect fieldFrame(135, 0, width - 150, 44);
  if (indexPath.section == 0) {
    cell->contentView()->addSubview(caption("奖励积分"));
    pointsTF->setFrame(fieldFrame);
    cell->contentView()->addSubview(pointsTF);
  } else if (indexPath.section == 1 && indexPath.row == 0) {
    cell->contentView()->addSubview(caption("奖励条件"));
    cell->contentView()->addSubview(conditionLabel);
    if (!isReadOnly()) cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  } else if (indexPath.section == 1) {
    cell->contentView()->addSubview(unitLabel);
    valueTF->setFrame(fieldFrame);
    cell->contentView()->addSubview(valueTF);
  } else {
    cell->contentView()->addSubview(caption("发送积分变动通知", 200));
    cell->contentView()->addSubview(noticeSwitch);
  }
  return cell;
}

std::optional<std::string> MZCreateIntegralController::titleForFooter(platform::TableView&, long section) {
  // Section 2 exists only once a condition is chosen, so the notice hint appears together with its
  // switch.
  if (section == 2) return std::string(kNoticeFooter);
  return std::nullopt;
}

void MZCreateIntegralController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  if (indexPath.section == 1 && indexPath.row == 0 && !isReadOnly()) chooseCondition();
}

void MZCreateIntegralController::chooseCondition() {
  hideKeyboard();
  std::weak_ptr<MZCreateIntegralController> weak = std::static_pointer_cast<MZCreateIntegralController>(shared_from_this());
  auto sheet = MZBlockActionSheet::initWithTitle(
      "",
      [weak](long index) {
        auto screen = weak.lock();
        // Buttons: follow, trades, amount, then cancel, which changes nothing.
        if (!screen || index < 0 || index > 2) return;
        if (index == 0) screen->setCondition(Condition::Follow, false);
        if (index == 1) screen->setCondition(Condition::Trades, true);
        if (index == 2) screen->setCondition(Condition::Amount, true);
        // Follow has one row in section 1, the others two, and leaving Unset adds a section, so
        // the table has to count again.
        screen->tableView->reloadData();
      },
      std::nullopt, std::nullopt, std::string(conditionText(Condition::Follow)));
  sheet->addButtonWithTitle(conditionText(Condition::Trades));
  sheet->addButtonWithTitle(conditionText(Condition::Amount));
  // The cancel button is added last and gets index 3, behind the three conditions. A new condition
  // must go in before it, and the range check in the handler must grow with it.
  sheet->setCancelButtonIndex(sheet->addButtonWithTitle("取消"));
  sheet->showInView(view());
}

void MZCreateIntegralController::scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) {
  // Only a drag that goes on coasting closes the keyboard; one that stops under the finger leaves
  // it open.
  if (willDecelerate) hideKeyboard();
}

bool MZCreateIntegralController::textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                                                 const std::string& replacement) {
  // The amount is sent in whole yuan: the field keeps a fraction as typed (saving refuses it with
  // a word, never dropping its point) and takes no more digits than the wire carries.
  if (&field == valueTF.get() && condition == Condition::Amount &&
      !MZLimitText::fitsWholeYuan(platform::utf16Replace(field.text(), {range.location, range.length}, replacement))) {
    return false;
  }
  // The trades and points fields come straight here; an amount edit must first have passed the
  // whole-yuan check above.
  return MZTextVerify::shouldChangeCharactersWithTextField(field, {range.location, range.length}, replacement, 2);
}

void MZCreateIntegralController::hideKeyboard() {
  pointsTF->resignFirstResponder();
  valueTF->resignFirstResponder();
}

// The id and the name have no control on the form, so they are carried over from the loaded rule;
// a new rule gets id 0 and an empty name.
MZCustomerIntegralModel MZCreateIntegralController::buildIntegral() {
  MZCustomerIntegralModel rule;
  rule.integralId = currIntegral ? currIntegral->integralId : 0;
  rule.name = currIntegral ? currIntegral->name : std::string();
  rule.give_points = MZLimitText::leadingInt(pointsTF->text());
  rule.is_send_notice = noticeSwitch->isOn() ? 1 : 0;
  // All three conditions are reset first, so at most one is set afterwards. Turning a rule of 3
  // trades into Follow gives fans_follow 1, trade_limit 0 and amount_limit "0.00"; with Unset all
  // three stay off.
  rule.fans_follow = 0;
  rule.trade_limit = 0;
  rule.amount_limit = "0.00";
  if (condition == Condition::Follow) rule.fans_follow = 1;
  if (condition == Condition::Trades) rule.trade_limit = MZLimitText::leadingInt(valueTF->text());
  if (condition == Condition::Amount) rule.amount_limit = MZLimitText::twoDecimalText(valueTF->text());
  theNewIntegral = rule;
  return rule;
}

// The points are checked before the condition, so a form failing both reports the points first.
// Text left in a hidden value field plays no part, as Follow returns without reading it.
std::optional<std::string> MZCreateIntegralController::validationMessage() const {
  if (MZLimitText::leadingInt(pointsTF->text()) <= 0) return std::string("积分奖励值必须大于0");
  switch (condition) {
    case Condition::Unset:
      return std::string("请设置奖励条件");
    case Condition::Follow:
      return std::nullopt;
    case Condition::Trades:
      if (MZLimitText::leadingInt(valueTF->text()) <= 0) return std::string("奖励笔数必须大于0");
      return std::nullopt;
    case Condition::Amount: {
      // Two refusals are told apart. "12.5" is positive but not whole and gets the whole-yuan
      // message; "0" is whole but not above zero and gets the last one.
      const auto yuan = MZLimitText::wholeYuan(valueTF->text());
      if (yuan && *yuan > 0) return std::nullopt;
      if (!yuan && MZLimitText::isPositiveAmount(valueTF->text())) return std::string(kWholeYuanOnly);
      return std::string("奖励金额必须大于0");
    }
  }
  // Each condition returns inside the switch; this line serves only a value outside the enum.
  return std::nullopt;
}

// Not const, because buildIntegral stores its result in theNewIntegral. A new rule is compared
// with a default-built model.
bool MZCreateIntegralController::hasChanges() {
  const MZCustomerIntegralModel reference = currIntegral ? *currIntegral : MZCustomerIntegralModel{};
  return !MZModelCompare::compareObject(reference, buildIntegral());
}

void MZCreateIntegralController::leave() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

// The order matters: hasChanges both decides whether a request is needed and refreshes
// theNewIntegral, which is sent below. An unchanged form closes without a request and without
// calling backRealodBlock.
void MZCreateIntegralController::saveData() {
  hideKeyboard();
  if (auto refused = validationMessage()) return refuse(*refused);
  if (!hasChanges()) return leave();
  MZCustomerSettingService::operatePointRuleWithOperateType(
      currIntegral ? MZCustomerSettingService::kUpdate : MZCustomerSettingService::kAdd, theNewIntegral,
      MZFormSave::start<MZCreateIntegralController>(std::static_pointer_cast<MZCreateIntegralController>(shared_from_this()), "保存失败",
                                                    [](MZCreateIntegralController& screen) {
                                                      // Runs with the screen still in place: the owner is
                                                      // told first, and leave comes last because it takes
                                                      // the screen off the stack.
                                                      if (screen.backRealodBlock) screen.backRealodBlock();
                                                      MZNotificationManager::showNotificationwith(std::string("保存成功"));
                                                      screen.leave();
                                                    },
                                                    "save the point rule"));
}

void MZCreateIntegralController::deleteRule() {
  view()->endEditing(true);
  std::weak_ptr<MZCreateIntegralController> weak = std::static_pointer_cast<MZCreateIntegralController>(shared_from_this());
  auto sheet = MZBlockActionSheet::initWithTitle(
      "",
      [weak](long index) {
        // Index 0 is the delete button. The lock only tests that the screen still exists; the
        // alert's handler locks again, since the screen may go away while the question is open.
        if (index != 0 || !weak.lock()) return;
        PLAlertView::showAlertViewWithTitle("", "你确定要删除这个积分规则吗?", "取消", {"确定"}, [weak](const PLPlatformAlert&, long button) {
          auto screen = weak.lock();
          if (screen && button == 0) screen->sendDelete();
        });
      },
      std::string("取消"), std::string("删除"), std::nullopt);
  sheet->showInView(view());
}

// Sends the rule as it was loaded, so unsaved edits on the form have no effect on the delete.
void MZCreateIntegralController::sendDelete() {
  if (!currIntegral) return;
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZCreateIntegralController> weak = std::static_pointer_cast<MZCreateIntegralController>(shared_from_this());
  MZCustomerSettingService::operatePointRuleWithOperateType(
      MZCustomerSettingService::kDelete, *currIntegral,
      {[weak](platform::Result<bool> deleted) {
         // The loading view is taken down before any return, so it goes away on failure and also
         // when the screen is already gone.
         MZViewControllerLoader::dismiss();
         if (!deleted) {
           MZErrorToast::show(deleted.error(), std::string("服务器请求错误"));
           return;
         }
         auto screen = weak.lock();
         // Only a true answer with the screen still alive tells the owner and closes the form.
         if (!*deleted || !screen) return;
         if (screen->deleteBlock) screen->deleteBlock();
         screen->leave();
       },
       "delete the point rule"});
}

// Compares without validating, so a half-filled form also leads to the question. Button 0 is the
// confirming one; any other answer keeps the screen and its input.
void MZCreateIntegralController::backAction() {
  hideKeyboard();
  if (!hasChanges()) return leave();
  std::weak_ptr<MZCreateIntegralController> weak = std::static_pointer_cast<MZCreateIntegralController>(shared_from_this());
  PLAlertView::showAlertViewWithTitle("提示", kUnsaved, "取消", {"确定返回"}, [weak](const PLPlatformAlert&, long button) {
    auto screen = weak.lock();
    if (screen && button == 0) screen->leave();
  });
}
