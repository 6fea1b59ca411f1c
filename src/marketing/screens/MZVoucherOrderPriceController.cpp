/*
 * Edits the minimum order amount of a voucher with a switch for "no limit" and, while a limit
 * applies, a second section with the amount field. `isLimitOrderPrice` decides the sections and
 * footers, so changing it reloads the whole table. Typed text is checked at each change but
 * reaches `voucherModel` only when editing ends. The back button and the switch therefore make the
 * active field give up focus before they go on. `activedTextField` is set only between the start
 * and the end of an edit.
 */
#include "marketing/screens/MZVoucherOrderPriceController.h"

#include "goods/MZGoodsLook.h"
#include "marketing/MZVoucherTexts.h"
#include "marketing/screens/MZVoucherFormCells.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "service/MZTextVerify.h"
#include "ui/MZBarButtonItem.h"

using namespace MZVoucherFormCells;

void MZVoucherOrderPriceController::viewDidLoad() {
  setTitle("订单金额");
  if (!voucherModel) voucherModel = std::make_shared<MZVoucherModel>();
  // The custom item sends the back tap through backAction, which closes an open edit before
  // leaving.
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initImgLeftBarBtnWithSelector(
      MZBarButtonItem::action(&MZVoucherOrderPriceController::backAction), shared_from_this()));
  tableView = MZGoodsLook::groupedTable(view()->bounds());
  auto self = std::static_pointer_cast<MZVoucherOrderPriceController>(shared_from_this());
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  tableView->setTableFooterView(std::make_shared<platform::View>());
  view()->addSubview(tableView);
}

void MZVoucherOrderPriceController::backAction() {
  // Giving up focus ends the edit, and textFieldDidEndEditing then stores the amount. Popping
  // first could leave with the typed text not yet in the model.
  if (activedTextField) activedTextField->resignFirstResponder();
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

// A random voucher can turn out to be worth its maximum, so that bound is quoted instead of
// `value`.
std::string MZVoucherOrderPriceController::ruleText(const MZVoucherModel& v) {
  if (v.isRandomValue)
    return "当前优惠券最大面值为" + MZVoucherTexts::twoDecimals(MZVoucherTexts::amount(v.maxValue)) +
           "元，订单金额必须大于等于优惠券的最大面值";
  return "当前优惠券面值为" + MZVoucherTexts::twoDecimals(MZVoucherTexts::amount(v.value)) +
         "元，订单金额必须大于等于优惠券的面值";
}

long MZVoucherOrderPriceController::numberOfSections(platform::TableView&) {
  return voucherModel->isLimitOrderPrice ? 2 : 1;
}

// Each group of rows lies 20 points below what is above it, so the two read apart.
std::optional<double> MZVoucherOrderPriceController::heightForHeader(platform::TableView&, long) { return 20; }

// Section 1 exists only while a limit applies, and its 44 points leave room for the longer rule
// text. Without a limit, section 0 is the only one and carries the 30-point hint.
std::optional<double> MZVoucherOrderPriceController::heightForFooter(platform::TableView&, long section) {
  if (section == 1) return 44;
  return voucherModel->isLimitOrderPrice ? std::optional<double>() : 30;
}

std::shared_ptr<platform::View> MZVoucherOrderPriceController::viewForFooter(platform::TableView& table, long section) {
  const double width = table.bounds().width();
  if (section == 1) return footer(width, 44, ruleText(*voucherModel), grey(102));
  if (voucherModel->isLimitOrderPrice) return nullptr;
  return footer(width, 30, "任何金额都可以使用", grey(102));
}

std::shared_ptr<platform::TableViewCell> MZVoucherOrderPriceController::cellForRow(platform::TableView& table,
                                                                                   platform::IndexPath indexPath) {
  const double width = table.bounds().width();
  auto self = std::static_pointer_cast<MZVoucherOrderPriceController>(shared_from_this());
  if (indexPath.section == 0) {
    auto cell = settingCell(width, "不限制金额");
    auto toggle = switchOf(*cell);
    // The switch reads the opposite way to the model: on means no limit, so `isLimitOrderPrice` is
    // false. switchAction turns it round again when storing.
    toggle->setOn(!voucherModel->isLimitOrderPrice);
    toggle->setEnabled(!readOnly());
    std::weak_ptr<MZVoucherOrderPriceController> weak = self;
    toggle->addAction(platform::kValueChanged, [weak](platform::Control& control) {
      if (auto screen = weak.lock()) screen->switchAction(static_cast<platform::Switch&>(control).isOn());
    });
    return cell;
  }
  auto cell = editCell(width, "订单金额");
  auto field = fieldOf(*cell);
  field->setText(voucherModel->orderPrice);
  field->setKeyboardType(platform::KeyboardType::DecimalPad);
  field->setTextColor(readOnly() ? grey(153) : grey(80));
  field->setEnabled(!readOnly());
  // As delegate the screen gets the start, change and end of each edit; without it the amount
  // would never be stored.
  field->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self));
  return cell;
}

// The edit is ended first because the reload builds new cells and, when the limit is lifted,
// removes the field along with its typed text.
void MZVoucherOrderPriceController::switchAction(bool noLimit) {
  if (activedTextField) activedTextField->resignFirstResponder();
  voucherModel->isLimitOrderPrice = !noLimit;
  tableView->reloadData();
}

void MZVoucherOrderPriceController::scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) {
  // Only a flick that keeps the table rolling closes the keyboard; a drag that stops under the
  // finger leaves the edit open.
  if (willDecelerate && activedTextField) activedTextField->resignFirstResponder();
}

void MZVoucherOrderPriceController::textFieldDidBeginEditing(platform::TextField& field) {
  activedTextField = std::static_pointer_cast<platform::TextField>(field.shared_from_this());
}

bool MZVoucherOrderPriceController::textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                                                    const std::string& replacement) {
  return MZTextVerify::shouldChangeCharactersWithTextField(field, {range.location, range.length}, replacement, 2);
}

bool MZVoucherOrderPriceController::textFieldShouldReturn(platform::TextField& field) {
  // Ending the focus leads to textFieldDidEndEditing, so the return key stores the amount as well.
  field.resignFirstResponder();
  return true;
}

void MZVoucherOrderPriceController::textFieldDidEndEditing(platform::TextField& field) {
  // An empty field stores "0.00", unlike the face value.
  voucherModel->orderPrice = MZVoucherTexts::twoDecimals(MZVoucherTexts::amount(field.text()));
  // The stored form is written back so that the field shows exactly what the model holds.
  field.setText(voucherModel->orderPrice);
  // Cleared last, so that later back taps, switches and scrolls don't act on a field whose edit is
  // over.
  activedTextField = nullptr;
}
