/*
 * Shows one amount row or two in section 0 and the random switch in section 1, and keeps the fixed
 * value and both random bounds as separate entries of the voucher record. An amount reaches the
 * record when its field stops being edited, and textFieldDidEndEditing works out from the field's
 * row and the switch which entry it belongs to. For that reason an edit has to end before the
 * switch value changes or the rows are reloaded.
 */
#include "marketing/screens/MZVoucherValueController.h"

#include "goods/MZGoodsLook.h"
#include "marketing/MZVoucherTexts.h"
#include "marketing/screens/MZVoucherFormCells.h"
#include "platform/ui/Control.h"
#include "service/MZTextVerify.h"
#include "ui/PLAlertView.h"

using namespace MZVoucherFormCells;

namespace {

// A field shows an amount that reads as a number other than 0, else nothing.
std::string shown(const std::string& amount) {
  return MZVoucherTexts::amount(amount) != 0 ? MZVoucherTexts::twoDecimals(MZVoucherTexts::amount(amount)) : "";
}

}  // namespace

void MZVoucherValueController::viewDidLoad() {
  setTitle("面值");
  // Must come before the table gets its data source, as numberOfRows dereferences the record.
  if (!voucherModel) voucherModel = std::make_shared<MZVoucherModel>();
  tableView = MZGoodsLook::groupedTable(view()->bounds());
  auto self = std::static_pointer_cast<MZVoucherValueController>(shared_from_this());
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  tableView->setTableFooterView(std::make_shared<platform::View>());
  view()->addSubview(tableView);
}

bool MZVoucherValueController::navigationShouldPopOnBackButton() {
  // The amount being typed is stored before the screen goes.
  if (activedTextField) activedTextField->resignFirstResponder();
  // The screen goes even when ending the edit refused the amount; the record then still holds the
  // earlier bound.
  return true;
}

long MZVoucherValueController::numberOfRows(platform::TableView&, long section) {
  if (section == 1) return 1;
  return voucherModel->isRandomValue ? 2 : 1;
}

// Each group of rows lies 20 points below what is above it, so the two read apart.
std::optional<double> MZVoucherValueController::heightForHeader(platform::TableView&, long) { return 20; }

std::shared_ptr<platform::TableViewCell> MZVoucherValueController::cellForRow(platform::TableView& table,
                                                                              platform::IndexPath indexPath) {
  const double width = table.bounds().width();
  const auto& v = *voucherModel;
  if (indexPath.section == 1) {
    auto cell = settingCell(width, "随机面值");
    auto toggle = switchOf(*cell);
    toggle->setOn(v.isRandomValue);
    toggle->setEnabled(!readOnly());
    std::weak_ptr<MZVoucherValueController> weak = std::static_pointer_cast<MZVoucherValueController>(shared_from_this());
    toggle->addAction(platform::kValueChanged, [weak](platform::Control& control) {
      if (auto self = weak.lock()) self->switchAction(static_cast<platform::Switch&>(control).isOn());
    });
    return cell;
  }
  // Row 1 exists only for a random value, so high implies isRandomValue. That is why maxValue can
  // be picked before the flag is tested: row 1 shows maxValue, row 0 shows minValue when random
  // and value when fixed.
  const bool high = indexPath.row == 1;
  const std::string label = !v.isRandomValue ? "面值" : (high ? "面值（最高金额）" : "面值（最低金额）");
  auto cell = editCell(width, label);
  auto field = fieldOf(*cell);
  field->setText(shown(high ? v.maxValue : (v.isRandomValue ? v.minValue : v.value)));
  field->setKeyboardType(platform::KeyboardType::DecimalPad);
  field->setClearButtonMode(platform::ViewMode::Never);
  field->setTextColor(readOnly() ? grey(153) : grey(80));
  field->setEnabled(!readOnly());
  field->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(
      std::static_pointer_cast<MZVoucherValueController>(shared_from_this())));
  return cell;
}

// The edit must end before the flag changes, because textFieldDidEndEditing reads the flag to
// choose its target. Switched the other way round, a fixed 50 still being typed would land in
// minValue. The reload comes last, as the number of amount rows depends on the flag.
void MZVoucherValueController::switchAction(bool on) {
  if (activedTextField) activedTextField->resignFirstResponder();
  voucherModel->isRandomValue = on;
  tableView->reloadData();
}

void MZVoucherValueController::scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) {
  if (willDecelerate && activedTextField) activedTextField->resignFirstResponder();
}

void MZVoucherValueController::textFieldDidBeginEditing(platform::TextField& field) {
  activedTextField = std::static_pointer_cast<platform::TextField>(field.shared_from_this());
}

bool MZVoucherValueController::textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                                               const std::string& replacement) {
  return MZTextVerify::shouldChangeCharactersWithTextField(field, {range.location, range.length}, replacement, 2);
}

bool MZVoucherValueController::textFieldShouldReturn(platform::TextField& field) {
  field.resignFirstResponder();
  return true;
}

// Finds the row by going from the field to its cell and from the cell to its index path. When
// either is missing, the entry cannot be told and the typed text is dropped.
void MZVoucherValueController::textFieldDidEndEditing(platform::TextField& field) {
  // Another field may already have become the active one, and its reference must survive the end
  // of this edit.
  if (activedTextField.get() == &field) activedTextField = nullptr;
  auto cell = cellOf(field);
  const auto indexPath = cell ? tableView->indexPathForCell(*cell) : std::nullopt;
  if (!indexPath || indexPath->section != 0) return;
  auto& v = *voucherModel;
  const std::string stored = MZVoucherTexts::storedAmount(field.text());
  if (v.isRandomValue) {
    const bool high = indexPath->row == 1;
    // Pairs the new amount with the stored other bound. With a lowest of 10 stored, typing 8 as
    // the highest compares 10 with 8, is refused, and the field returns to the old highest. While
    // one bound is empty there is nothing to compare, so the two can be filled in either order.
    const std::string low = high ? v.minValue : stored;
    const std::string top = high ? stored : v.maxValue;
    // Both bounds set with the lowest not below the highest is no range: keep what was stored.
    if (!low.empty() && !top.empty() && !MZVoucherTexts::randomBoundsValid(low, top)) {
      field.setText(shown(high ? v.maxValue : v.minValue));
      PLAlertView::showAlertViewWithTitle("", kBoundsMessage, "知道了", {}, nullptr);
      return;
    }
    (high ? v.maxValue : v.minValue) = stored;
  } else {
    v.value = stored;
  }
  // Puts the stored form back into the field, so that what is shown and what is kept agree.
  field.setText(stored);
}
