/*
 * Lists three gender rows and puts a checkmark on the one whose index equals the current code. A
 * tap moves the checkmark, reloads the table and hands the new code to the opener's handler at
 * once. Going back compares the code with the one noted on loading and asks first if they differ.
 */
#include "account/screens/MZUserSexController.h"

const char* MZUserSexController::genderText(std::int64_t code) {
  if (code == 0) return "保密";
  if (code == 1) return "男";
  // Any code except 0 and 1 ends here, so 2 and 7 read the same.
  return "女";
}

void MZUserSexController::viewDidLoad() {
  setTitle("性别");
  oldGender = gender;
  installBackButton();
  tableView()->registerCell(kCellIdentifier, platform::CellStyle::Default);
}

std::shared_ptr<platform::TableViewCell> MZUserSexController::cellForRow(platform::TableView& table,
                                                                          platform::IndexPath indexPath) {
  auto cell = table.dequeueReusableCell(kCellIdentifier, indexPath);
  cell->textLabel()->setText(genderText(indexPath.row));
  cell->setAccessoryType(indexPath.row == gender ? platform::CellAccessory::Checkmark : platform::CellAccessory::None);
  return cell;
}

void MZUserSexController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  gender = indexPath.row;
  table.reloadData();
  saveAction();
}

void MZUserSexController::saveAction() {
  if (overBlock) overBlock(gender, closingCompletion());
}

void MZUserSexController::backAction() {
  if (gender == oldGender) {
    close();
  } else {
    askBeforeLeaving();
  }
}
