/*
 * Edits one business-hours entry: an opening wheel, a closing wheel and a row for the weekdays,
 * each in its own table section. The wheels and `tempArray` hold the working values, while
 * `timeModel` keeps the entry as it was opened, so leaving without a save changes nothing. Saving
 * hands a new entry to `saveBSTimeBlock`, deleting hands `timeModel` to `deleteBSTimeBlock`, and
 * both then pop the screen. The back button compares the working values with the opened ones and
 * asks first if they differ.
 */
#include "outlets/MZDoorShopBSTimeSettingViewController.h"

#include "outlets/MZDoorShopSetRepeatDateController.h"
#include "outlets/MZOutletScreens.h"
#include "outlets/MZSortBSTime.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZBlockAlertView.h"
#include "ui/MZColorManager.h"
#include "ui/PLAlertView.h"

namespace {

constexpr double kWheelHeight = 160;
constexpr const char* kRepeatCell = "repeat";
constexpr const char* kWheelCell = "wheel";

}  // namespace

void MZDoorShopBSTimeSettingViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  const auto bounds = view()->bounds();
  // The wheels and the label are created once and kept by the screen rather than by cells, so
  // their values can be read and set whether or not their rows are on screen.
  openTime = MZDoorShopBSTimePickerView::make(platform::Rect(0, 0, bounds.width(), kWheelHeight));
  closeTime = MZDoorShopBSTimePickerView::make(platform::Rect(0, 0, bounds.width(), kWheelHeight));
  repeatDateLb = std::make_shared<platform::Label>(platform::Rect(90, 12, bounds.width() - 120, 20));
  repeatDateLb->setTextAlignment(platform::TextAlignment::Right);
  repeatDateLb->setFont(platform::Font::system(14));
  repeatDateLb->setTextColor(platform::Color::rgb255(102, 102, 102));
  repeatDateLb->setText(kRepeatPlaceholder);
  tableView = std::make_shared<platform::TableView>(platform::Rect(0, 0, bounds.width(), bounds.height()),
                                                    platform::TableViewStyle::Grouped);
  tableView->registerCell(kWheelCell, [](const std::string& id) {
    return std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, id);
  });
  tableView->registerCell(kRepeatCell, [](const std::string& id) {
    return std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, id);
  });
  auto self = std::static_pointer_cast<MZDoorShopBSTimeSettingViewController>(shared_from_this());
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  view()->addSubview(tableView);
  // Room for both buttons: 15 + 44 + 10 + 44 + 15 = 128.
  btnBg = std::make_shared<platform::View>(platform::Rect(0, 0, bounds.width(), 128));
  saveBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 15, bounds.width() - 30, 44));
  saveBtn->setTitle("保存");
  saveBtn->addAction(platform::kTouchUpInside, [this](platform::Control&) { saveBSTime(); });
  deleteBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 69, bounds.width() - 30, 44));
  deleteBtn->setTitle("删除");
  deleteBtn->setTitleColor(platform::Color::rgb255(255, 80, 80));
  deleteBtn->addAction(platform::kTouchUpInside, [this](platform::Control&) { deleteBSTime(); });
  btnBg->addSubview(saveBtn);
  btnBg->addSubview(deleteBtn);
  tableView->setTableFooterView(btnBg);
  // Comes after the wheels, the label, the buttons and the table exist, since it fills or changes
  // all of them, and before the reload that shows the result.
  initUI();
  tableView->reloadData();
}

void MZDoorShopBSTimeSettingViewController::initUI() {
  // Editing needs an entry as well as the type. Without one the screen is set up as for a new
  // entry.
  if (type == kEditEntry && timeModel) {
    setTitle(kEditTitle);
    deleteBtn->layer().setCornerRadius(4);
    deleteBtn->layer().setBorderWidth(1);
    deleteBtn->layer().setBorderColor(platform::Color::rgb255(255, 80, 80));
    deleteBtn->setClipsToBounds(true);
    deleteBtn->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(200, 200, 200)),
                                  platform::kStateHighlighted);
    openTime->initTime(timeModel->open_time);
    closeTime->initTime(timeModel->close_time);
    // Set before `handleRepeatDate`, which looks at `tempArray` to tell whether all seven days are
    // chosen.
    tempArray = timeModel->weekdays;
    handleRepeatDate(timeModel->weekdays);
  } else {
    setTitle(kNewTitle);
    deleteBtn->setHidden(true);
    btnBg->setFrame(platform::Rect(0, 0, view()->bounds().width(), 74));
    // The footer shrinks to the save button alone (15 + 44 + 15 = 74) and is handed over again so
    // that the table takes up the new height.
    tableView->setTableFooterView(btnBg);
    // `tempArray` is left alone here, and the label keeps the placeholder from `viewDidLoad` until
    // days are chosen.
    timeModel = std::make_shared<MZDoorShopBSTimeModel>();
    openTime->initTime(std::nullopt);
    closeTime->initTime(std::nullopt);
  }
  // Takes the place of the standard back button, so that a tap goes through the leave question.
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initImgLeftBarBtnWithSelector(
      MZBarButtonItem::action(&MZDoorShopBSTimeSettingViewController::backToLastVC), shared_from_this()));
  saveBtn->layer().setCornerRadius(4);
  saveBtn->setClipsToBounds(true);
  saveBtn->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(255, 80, 80)), platform::kStateNormal);
}

std::shared_ptr<platform::TableViewCell> MZDoorShopBSTimeSettingViewController::cellForRow(platform::TableView& table,
                                                                                         platform::IndexPath indexPath) {
  if (indexPath.section == 2) {
    auto cell = table.dequeueReusableCell(kRepeatCell, indexPath);
    if (auto label = cell->textLabel()) label->setText("重复");
    cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
    // The one label moves to whichever cell shows this row. The check spares adding it again when
    // it is already there.
    if (repeatDateLb->superview() != cell->contentView()) cell->contentView()->addSubview(repeatDateLb);
    return cell;
  }
  auto cell = table.dequeueReusableCell(kWheelCell, indexPath);
  auto wheel = indexPath.section == 0 ? openTime : closeTime;
  // Sections 0 and 1 share a reuse identifier, so the wheel is chosen by section and put into the
  // cell that was handed out, unless it already sits there.
  if (wheel->superview() != cell->contentView()) cell->contentView()->addSubview(wheel);
  cell->setSelectionStyle(platform::CellSelectionStyle::None);
  return cell;
}

std::optional<double> MZDoorShopBSTimeSettingViewController::heightForRow(platform::TableView&,
                                                                          platform::IndexPath indexPath) {
  return indexPath.section == 2 ? 44 : kWheelHeight;
}

std::shared_ptr<platform::View> MZDoorShopBSTimeSettingViewController::viewForHeader(platform::TableView& table,
                                                                                   long section) {
  if (section == 2) return nullptr;
  auto header = std::make_shared<platform::View>(platform::Rect(0, 0, table.bounds().width(), 40));
  auto label = std::make_shared<platform::Label>(platform::Rect(15, 15, 200, 20));
  label->setFont(platform::Font::system(12));
  label->setTextColor(platform::Color::rgb255(102, 102, 102));
  label->setText(section == 0 ? "设置开门时间" : "设置关门时间");
  header->addSubview(label);
  return header;
}

void MZDoorShopBSTimeSettingViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  if (indexPath.section == 2) openRepeatChooser();
}

// Lets the merchant choose the weekdays on a screen of their own. The chooser starts from the
// working days, not from those of `timeModel`, so a second visit shows the choice made on the
// first.
void MZDoorShopBSTimeSettingViewController::openRepeatChooser() {
  auto chooser = MZOutletScreens::make<MZDoorShopSetRepeatDateController>();
  auto nav = navigationController();
  if (!chooser || !nav) return;
  chooser->setSelectArray(tempArray.value_or(std::vector<std::string>{}));
  chooser->setCantSelectArray(cantSelectArray);
  // The chooser keeps the block, so it holds this screen weakly. If the screen is gone when the
  // days arrive, they are dropped.
  std::weak_ptr<MZDoorShopBSTimeSettingViewController> weak =
      std::static_pointer_cast<MZDoorShopBSTimeSettingViewController>(shared_from_this());
  chooser->setSetRepeatDateBlock([weak](const std::vector<std::string>& days) {
    auto self = weak.lock();
    if (!self) return;
    // Only the working days change here. `timeModel` stays as opened, which lets `isChangeSetting`
    // see the difference.
    self->tempArray = days;
    self->handleRepeatDate(days);
  });
  nav->pushViewController(chooser, true);
}

void MZDoorShopBSTimeSettingViewController::handleRepeatDate(const std::vector<std::string>& days) {
  // Seven chosen days are shown as one phrase, fewer as their joined names. The count comes from
  // `tempArray`, so callers set it to the same days before they call.
  repeatDateLb->setText(tempArray && tempArray->size() == 7 ? std::string(kEveryDay) : MZWeekdays::join(days));
}

void MZDoorShopBSTimeSettingViewController::saveBSTime() {
  // The days themselves decide: the label of a new entry still holds its placeholder.
  if (!tempArray || tempArray->empty()) {
    // The screen stays open with the wheels as they are, and no block is called.
    PLAlertView::showAlertViewWithTitle("", kNoDayMessage, "确定", {}, nullptr);
    return;
  }
  saveModel();
}

void MZDoorShopBSTimeSettingViewController::saveModel() {
  // A new object rather than a change to `timeModel`: the receiver of the block has to put it in
  // the place of the old entry itself.
  auto entry = std::make_shared<MZDoorShopBSTimeModel>();
  entry->open_time = openTime->selectTime();
  entry->close_time = closeTime->selectTime();
  entry->weekdays = tempArray.value_or(std::vector<std::string>{});
  // The block runs before the pop, so the receiver has the entry before this screen starts to
  // leave.
  if (saveBSTimeBlock) saveBSTimeBlock(entry);
  pop();
}

// Reached from the delete button, which is hidden for a new entry. The block gets the very object
// the edit was opened with, not a copy holding the current wheel values.
void MZDoorShopBSTimeSettingViewController::deleteBSTime() {
  if (deleteBSTimeBlock) deleteBSTimeBlock(timeModel);
  pop();
}

bool MZDoorShopBSTimeSettingViewController::isChangeSetting() const {
  if (type == kEditEntry && timeModel) {
    return openTime->selectTime() != timeModel->open_time || closeTime->selectTime() != timeModel->close_time ||
           tempArray.value_or(std::vector<std::string>{}) != timeModel->weekdays;
  }
  const bool noDays = !tempArray || tempArray->empty();
  // A new entry counts as untouched while both wheels show 00:00 and no day is chosen. Turning one
  // to 09:00 makes the back button ask, and turning it back to 00:00 makes it leave at once again.
  return !(openTime->selectTime() == "00:00" && closeTime->selectTime() == "00:00" && noDays);
}

void MZDoorShopBSTimeSettingViewController::backToLastVC() {
  if (!isChangeSetting()) return pop();
  std::weak_ptr<MZDoorShopBSTimeSettingViewController> weak =
      std::static_pointer_cast<MZDoorShopBSTimeSettingViewController>(shared_from_this());
  // Both branches ask the same kind of question and differ in the alert class and the wording.
  // Each returns before an answer is given, so the pop happens in the button's callback, which
  // does nothing if the screen has gone by then.
  if (platform::Application::shared().systemVersionNumber() >= 8) {
    auto alert = PLAlertView::alertViewWithTitle("", kLeaveQuestion);
    alert->setCancelButtonWithTitle("取消", nullptr);
    alert->addButtonWithTitle("放弃", [weak] {
      if (auto self = weak.lock()) self->pop();
    });
    alert->show();
    return;
  }
  MZBlockAlertView::initWithTitle(
      "", kLeaveQuestionOlder,
      [weak](long index) {
        auto self = weak.lock();
        // Index 1 is the leave button; any other index keeps the screen and its values.
        if (self && index == 1) self->pop();
      },
      "取消", std::string("放弃"))
      ->show();
}

void MZDoorShopBSTimeSettingViewController::pop() {
  // Without a navigation controller this does nothing, so the callers need no check of their own.
  if (auto nav = navigationController()) nav->popViewController(true);
}
