/*
 * Lets the user enter an account, pick one of three levels and add that account as an admin. The
 * ticked row is tracked in lastIndexpath, which both the cell display and the selection handler
 * use, and addBtnAction turns it into a gateway level. After a successful answer the new admin
 * goes to the result block and the screen is popped.
 */
#include "account/screens/MZAddAdminViewController.h"

#include "account/MZAdminService.h"
#include "account/screens/MZScreenMessages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextInput.h"
#include "ui/MZColorManager.h"

using platform::Rect;

MZAddAdminViewController::MZAddAdminViewController() {
  accountTxt = std::make_shared<platform::TextField>(Rect(15, 0, 290, 44));
  accountTxt->setPlaceholder("请输入帐号");
  accountTxt->setKeyboardType(platform::KeyboardType::NumberPad);
  addBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(10, 20, 300, 44));
  addBtn->setTitle(std::string("添加"));
  addBtn->setTitleColor(platform::Color::whiteColor());
}

// The first two rows are swapped against the codes: row 0 gives 1, row 1 gives 0, and row 2 stays
// 2.
std::int64_t MZAddAdminViewController::levelForRow(long row) {
  if (row == 0) return 1;
  if (row == 1) return 0;
  return row;
}

void MZAddAdminViewController::viewDidLoad() {
  setTitle("添加管理员");
  auto field = std::make_shared<platform::TableViewCell>();
  field->contentView()->addSubview(accountTxt);
  // The order of the level rows must match levelForRow, and their section must stay 1, which
  // didSelectRow and lastIndexpath rely on.
  setCells({{field}, {rowCell("高级管理员", nullptr), rowCell("普通管理员", nullptr), rowCell("客服", nullptr)}});
  auto footer = std::make_shared<platform::View>(Rect(0, 0, tableView()->frame().width(), 84));
  footer->addSubview(addBtn);
  tableView()->setTableFooterView(footer);

  lastIndexpath = {1, 0};
  addBtn->setClipsToBounds(true);
  addBtn->layer().setCornerRadius(4);
  addBtn->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(255, 80, 80)));
  // The screen owns the button and the table, so a strong capture in their actions would keep the
  // screen alive for good.
  std::weak_ptr<MZAddAdminViewController> weakSelf = std::static_pointer_cast<MZAddAdminViewController>(shared_from_this());
  addBtn->addAction(platform::kTouchUpInside, [weakSelf](platform::Control&) {
    if (auto me = weakSelf.lock()) me->addBtnAction();
  });

  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  // Without this the recognizer would cancel the touches it recognizes, and a tap on a level row
  // would hide the keyboard but not select the row.
  tap->setCancelsTouchesInView(false);
  tap->addAction([weakSelf](platform::GestureRecognizer&) {
    if (auto me = weakSelf.lock()) me->hideKeyboard();
  });
  tableView()->addGestureRecognizer(tap);
}

void MZAddAdminViewController::hideKeyboard() { accountTxt->resignFirstResponder(); }

void MZAddAdminViewController::willDisplayCell(platform::TableView&, platform::TableViewCell& cell,
                                               platform::IndexPath indexPath) {
  // Only adds the tick; removing the old one is left to didSelectRow.
  if (indexPath == lastIndexpath) cell.setAccessoryType(platform::CellAccessory::Checkmark);
}

void MZAddAdminViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  // Section 0 holds the text field and is no choice of level.
  if (indexPath.section != 1) return;
  // Either row may have no cell at the moment, hence the checks. Clearing before setting keeps the
  // tick when the chosen row is tapped again.
  if (auto last = table.cellForRow(lastIndexpath)) last->setAccessoryType(platform::CellAccessory::None);
  if (auto cell = table.cellForRow(indexPath)) cell->setAccessoryType(platform::CellAccessory::Checkmark);
  lastIndexpath = indexPath;
}

void MZAddAdminViewController::addBtnAction() {
  const std::string account = accountTxt->text();
  // The limit itself is refused: 11 units pass, 12 do not.
  if (account.empty() || platform::TextInput::utf16Length(account) >= kAccountLimit) {
    MZScreenMessages::showToast("请输入正确的帐号");
    return;
  }
  // The user may leave before the answer comes. The toasts still appear then, but the result block
  // and the pop are skipped.
  std::weak_ptr<MZAddAdminViewController> weakSelf = std::static_pointer_cast<MZAddAdminViewController>(shared_from_this());
  MZAdminService::addAdmin(account, levelForRow(lastIndexpath.row),
                           {[weakSelf](platform::Result<MZAdminModel> record) {
                             if (!record) {
                               MZScreenMessages::showServerError(record.error());
                               return;
                             }
                             MZScreenMessages::showToast("增加成功");
                             auto me = weakSelf.lock();
                             if (!me) return;
                             // The block runs before the pop, so the receiver has the new admin by
                             // the time this screen goes away.
                             if (me->addResultBlock_) me->addResultBlock_(std::make_shared<MZAdminModel>(*record));
                             if (auto nav = me->navigationController()) nav->popViewController(true);
                           },
                            "add admin"});
}
