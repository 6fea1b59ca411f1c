/*
 * Lets the user pick weekdays for a set of opening hours and hands the picked names back through
 * SetRepeatDateBlock. initData builds one status entry per day from selectArray and
 * cantSelectArray, taps switch an entry between free and chosen, and cells are drawn from those
 * entries. dateArray and selectStatusArray share their index, so they must be filled together.
 * Both input arrays have to be set before the view loads.
 */
#include "outlets/MZDoorShopSetRepeatDateController.h"

#include <algorithm>

#include "outlets/MZDoorShopRepeatDateCell.h"
#include "outlets/MZSortBSTime.h"
#include "platform/ui/NavigationController.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZColorManager.h"

void MZDoorShopSetRepeatDateController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  const auto bounds = view()->bounds();
  // The list fills the view, which lies under the navigation bar, and carries the confirm button
  // below its seven days: a list cut to the days' height would hide the last day under the bar's inset.
  tableView = std::make_shared<platform::TableView>(platform::Rect(0, 0, bounds.width(), bounds.height()),
                                                    platform::TableViewStyle::Plain);
  tableView->registerCell(MZDoorShopRepeatDateCell::kIdentifier,
                          [](const std::string& id) { return std::make_shared<MZDoorShopRepeatDateCell>(id); });
  auto self = std::static_pointer_cast<MZDoorShopSetRepeatDateController>(shared_from_this());
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  view()->addSubview(tableView);
  // The button spans 20 to 64 in a footer 64 high, which leaves a gap of 20 below the last day.
  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, bounds.width(), 64));
  confirmBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                  platform::Rect(15, 20, bounds.width() - 30, 44));
  confirmBtn->setTitle("确定");
  confirmBtn->addAction(platform::kTouchUpInside, [this](platform::Control&) { confirmClick(); });
  footer->addSubview(confirmBtn);
  tableView->setTableFooterView(footer);
  // Both calls need what was built above: initUI styles confirmBtn and initData reloads tableView.
  initUI();
  initData();
}

void MZDoorShopSetRepeatDateController::initUI() {
  setTitle(kTitle);
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initImgLeftBarBtnWithSelector(
      MZBarButtonItem::action(&MZDoorShopSetRepeatDateController::backToLastVC), shared_from_this()));
  confirmBtn->layer().setCornerRadius(4);
  confirmBtn->setClipsToBounds(true);
  confirmBtn->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(255, 80, 80)),
                                 platform::kStateNormal);
}

void MZDoorShopSetRepeatDateController::initData() {
  dateArray.assign(MZWeekdays::kNames.begin(), MZWeekdays::kNames.end());
  selectStatusArray.clear();
  for (const auto& day : dateArray) selectStatusArray.push_back({{"date", day}, {"status", kFree}});
  // Days are matched by their exact text, so a name that is not among the weekday names marks
  // nothing.
  auto mark = [this](const std::vector<std::string>& days, int status) {
    for (auto& entry : selectStatusArray) {
      if (std::find(days.begin(), days.end(), entry["date"].get<std::string>()) != days.end()) entry["status"] = status;
    }
  };
  mark(selectArray, kChosen);
  // Taken days are marked last and so win over chosen ones. If days A and B are in selectArray and
  // B is also in cantSelectArray, A ends chosen and B taken, and getRepeatArray returns A alone.
  mark(cantSelectArray, kTaken);
  tableView->reloadData();
}

std::shared_ptr<platform::TableViewCell> MZDoorShopSetRepeatDateController::cellForRow(platform::TableView& table,
                                                                                     platform::IndexPath indexPath) {
  auto cell = table.dequeueReusableCell(MZDoorShopRepeatDateCell::kIdentifier, indexPath);
  auto row = std::dynamic_pointer_cast<MZDoorShopRepeatDateCell>(cell);
  const auto day = static_cast<std::size_t>(indexPath.row);
  // A cell of another class or a row past the last day is returned as it came, before the day
  // arrays are read.
  if (!row || day >= dateArray.size()) return cell;
  row->dateLabel->setText(dateArray[day]);
  const int status = statusOf(day);
  // Cells are reused, so both flags are set on each pass; otherwise a row could keep the look of
  // the day it showed before.
  row->setIsCantSelect(status == kTaken);
  row->setIsSelect(status == kChosen);
  return cell;
}

void MZDoorShopSetRepeatDateController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  const auto day = static_cast<std::size_t>(indexPath.row);
  // A taken day ignores the tap, so its status stays as initData set it.
  if (day >= selectStatusArray.size() || statusOf(day) == kTaken) return;
  selectStatusArray[day]["status"] = statusOf(day) == kChosen ? kFree : kChosen;
  // Reloading the one row sends it through cellForRow again, which draws the new status.
  table.reloadRows({indexPath}, platform::TableRowAnimation::None);
}

// The names come out in the order of dateArray, not in the order they were tapped, and taken days
// are left out.
std::vector<std::string> MZDoorShopSetRepeatDateController::getRepeatArray() const {
  std::vector<std::string> days;
  for (std::size_t i = 0; i < selectStatusArray.size(); ++i) {
    if (statusOf(i) == kChosen) days.push_back(dateArray[i]);
  }
  return days;
}

void MZDoorShopSetRepeatDateController::confirmClick() {
  // The result is handed over before the screen is popped. With no day chosen the receiver gets an
  // empty list.
  if (SetRepeatDateBlock) SetRepeatDateBlock(getRepeatArray());
  if (auto nav = navigationController()) nav->popViewController(true);
}

// Leaves without calling SetRepeatDateBlock, so the taps made here are dropped.
void MZDoorShopSetRepeatDateController::backToLastVC() {
  if (auto nav = navigationController()) nav->popViewController(true);
}
