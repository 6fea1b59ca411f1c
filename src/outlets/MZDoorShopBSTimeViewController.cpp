/*
 * Shows the list of business-hours entries and applies what the editor sends back. bsTimeArray is
 * the source of truth: handleDataSource turns it into table sections, and reloadData must run
 * after each change so that the sections, the table and the add button agree with it. Adding and
 * editing both push an editor whose callbacks change the list, folding entries with equal times
 * into one. Leaving through the back button passes the shared list to the save block and pops the
 * screen.
 */
#include "outlets/MZDoorShopBSTimeViewController.h"

#include <algorithm>

#include "outlets/MZDoorShopBSTimeCell.h"
#include "outlets/MZDoorShopBSTimeSettingViewController.h"
#include "outlets/MZSortBSTime.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "outlets/MZOutletScreens.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZColorManager.h"

namespace {

const platform::Color kAccent = platform::Color::rgb255(255, 80, 80);

std::shared_ptr<MZDoorShopBSTimeSettingViewController> makeEditor() {
  return MZOutletScreens::make<MZDoorShopBSTimeSettingViewController>();
}

}  // namespace

// The order matters: initUI dereferences addBtn and initData dereferences tableView, so both views
// are built first.
void MZDoorShopBSTimeViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  const auto bounds = view()->bounds();
  // The 74 left free is the button's 44 plus a gap of 15 above and below. With a height of 600 the
  // table ends at 526 and the button spans 541 to 585.
  tableView = std::make_shared<platform::TableView>(platform::Rect(0, 0, bounds.width(), bounds.height() - 74),
                                                    platform::TableViewStyle::Grouped);
  tableView->registerCell(MZDoorShopBSTimeCell::kIdentifier,
                          [](const std::string& id) { return std::make_shared<MZDoorShopBSTimeCell>(id); });
  view()->addSubview(tableView);
  addBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                              platform::Rect(15, bounds.height() - 59, bounds.width() - 30, 44));
  addBtn->setTitle(kAddTitle);
  addBtn->addAction(platform::kTouchUpInside, [this](platform::Control&) { addBSTime(); });
  view()->addSubview(addBtn);
  initUI();
  initData();
}

void MZDoorShopBSTimeViewController::initUI() {
  setTitle(kTitle);
  // Called for its side effect of hiding or showing the add button; the result is not needed here.
  isSetEveryDay();
  addBtn->layer().setCornerRadius(4);
  addBtn->setClipsToBounds(true);
  addBtn->setBackgroundImage(MZColorManager::imageWithColor(kAccent), platform::kStateNormal);
  auto self = shared_from_this();
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initImgLeftBarBtnWithSelector(
      MZBarButtonItem::action(&MZDoorShopBSTimeViewController::backToLastVC), self));
}

void MZDoorShopBSTimeViewController::initData() {
  items = handleDataSource();
  // The cell type and the entry are both checked, so a foreign cell or a null entry is left
  // unfilled instead of being dereferenced.
  BSTimeArrayDataSource = ArrayDataSource<Entry>::initWithSectionItems(
      items, MZDoorShopBSTimeCell::kIdentifier, [](platform::TableViewCell& cell, const Entry& entry) {
        if (auto row = dynamic_cast<MZDoorShopBSTimeCell*>(&cell); row && entry) row->initUIWithModel(*entry);
      });
  tableView->setDataSource(BSTimeArrayDataSource);
  tableView->setDelegate(std::dynamic_pointer_cast<platform::TableViewDelegate>(shared_from_this()));
  tableView->reloadData();
}

// Wraps each entry in a section of its own, so three entries give three sections of one row.
// Section n is therefore entry n of bsTimeArray, which didSelectRow and showsFullWeekNote rely on.
// bsTimeArray must not be null.
std::vector<MZDoorShopBSTimeViewController::Entries> MZDoorShopBSTimeViewController::handleDataSource() const {
  std::vector<Entries> sections;
  for (const auto& entry : *bsTimeArray) sections.push_back({entry});
  return sections;
}

// Adds up the lengths of the weekday lists, which equals the number of covered days as long as no
// day sits in two entries. Lists of 5 and 2 days reach 7 and hide the button; 5 and 1 leave it
// visible. It also updates the button on each call, so it is more than a query.
bool MZDoorShopBSTimeViewController::isSetEveryDay() {
  std::size_t days = 0;
  for (const auto& entry : *bsTimeArray) days += entry->weekdays.size();
  const bool everyDay = days >= 7;
  if (addBtn) addBtn->setHidden(everyDay);
  return everyDay;
}

std::vector<std::string> MZDoorShopBSTimeViewController::getCantSelectDate(
    const std::optional<std::vector<std::string>>& weekdays) const {
  std::vector<std::string> days;
  for (const auto& entry : *bsTimeArray) {
    // Skips the entry being edited, so that its own days stay selectable. The whole lists are
    // compared, order included; with nullopt nothing is skipped.
    if (weekdays && entry->weekdays == *weekdays) continue;
    days.insert(days.end(), entry->weekdays.begin(), entry->weekdays.end());
  }
  return days;
}

// Changes the entry already in the list, not the one passed in. If the held entry has days A and B
// and the new one B and C, the held one ends with A, B and C, and the caller must not add the new
// one as well. With no match nothing changes and the result is false.
bool MZDoorShopBSTimeViewController::checkHasSameBSTime(const MZDoorShopBSTimeModel& entry) {
  auto same = std::find_if(bsTimeArray->begin(), bsTimeArray->end(), [&](const Entry& held) {
    return held->open_time == entry.open_time && held->close_time == entry.close_time;
  });
  if (same == bsTimeArray->end()) return false;
  auto& days = (*same)->weekdays;
  for (const auto& day : entry.weekdays) {
    if (std::find(days.begin(), days.end(), day) == days.end()) days.push_back(day);
  }
  // Missing days were appended at the end, so the list is put back in order.
  sortBSTime(days);
  return true;
}

void MZDoorShopBSTimeViewController::deleteDataSource(const Entry& entry) {
  // Compares pointers, not contents: an entry with equal times and days but another address stays,
  // and an unknown one changes nothing.
  std::erase(*bsTimeArray, entry);
}

// The data source holds sections built earlier, so they are rebuilt and handed over before the
// table is told to reload.
void MZDoorShopBSTimeViewController::reloadData() {
  items = handleDataSource();
  BSTimeArrayDataSource->setSectionListItems(items);
  tableView->reloadData();
  isSetEveryDay();
}

void MZDoorShopBSTimeViewController::addBSTime() {
  auto editor = makeEditor();
  auto nav = navigationController();
  if (!editor || !nav) return;
  editor->setType(MZDoorShopBSTimeSettingViewController::kNewEntry);
  editor->setCantSelectArray(getCantSelectDate(std::nullopt));
  // The editor keeps this block, so it holds the list screen weakly: the block does not prolong
  // the screen's life, and a late save after the screen is gone does nothing.
  std::weak_ptr<MZDoorShopBSTimeViewController> weak =
      std::static_pointer_cast<MZDoorShopBSTimeViewController>(shared_from_this());
  editor->setSaveBSTimeBlock([weak](const Entry& added) {
    auto self = weak.lock();
    if (!self || !added) return;
    // An entry with the same two times as a listed one adds its days there; otherwise it becomes a
    // new section.
    if (!self->checkHasSameBSTime(*added)) self->bsTimeArray->push_back(added);
    self->reloadData();
  });
  nav->pushViewController(editor, true);
}

void MZDoorShopBSTimeViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  // Guards the cast and the lookup below against a section that no longer matches the list.
  if (indexPath.section < 0 || indexPath.section >= static_cast<long>(bsTimeArray->size())) return;
  editEntry((*bsTimeArray)[static_cast<std::size_t>(indexPath.section)]);
}

void MZDoorShopBSTimeViewController::editEntry(const Entry& old) {
  auto editor = makeEditor();
  auto nav = navigationController();
  if (!editor || !nav) return;
  editor->setType(MZDoorShopBSTimeSettingViewController::kEditEntry);
  editor->setTimeModel(old);
  editor->setCantSelectArray(getCantSelectDate(old->weekdays));
  std::weak_ptr<MZDoorShopBSTimeViewController> weak =
      std::static_pointer_cast<MZDoorShopBSTimeViewController>(shared_from_this());
  // The block keeps the old entry alive, so that it can still be found by identity when the save
  // arrives.
  editor->setSaveBSTimeBlock([weak, old](const Entry& edited) {
    auto self = weak.lock();
    if (!self || !edited) return;
    auto& list = *self->bsTimeArray;
    // This iterator stays valid through the merge check, which alters an entry's days but never
    // inserts into or erases from the list.
    auto place = std::find(list.begin(), list.end(), old);
    const bool sameTimes = edited->open_time == old->open_time && edited->close_time == old->close_time;
    // With unchanged times the merge is skipped: the lookup could find the old entry itself, and a
    // union would bring back days the merchant removed. Editing days A and B down to A must leave
    // A. With changed times that match another entry, the days move there and the old entry goes;
    // otherwise the edited entry takes the old one's position.
    if (!sameTimes && self->checkHasSameBSTime(*edited)) {
      std::erase(list, old);
    } else if (place != list.end()) {
      *place = edited;
    }
    self->reloadData();
  });
  editor->setDeleteBSTimeBlock([weak](const Entry& removed) {
    auto self = weak.lock();
    if (!self) return;
    self->deleteDataSource(removed);
    self->reloadData();
  });
  nav->pushViewController(editor, true);
}

// True for the last section once the week is full: with three entries that is section 2, as 2 + 1
// equals 3. The height and the view of the footer both ask here, so they agree on where the note
// appears.
bool MZDoorShopBSTimeViewController::showsFullWeekNote(long section) {
  return isSetEveryDay() && section + 1 == static_cast<long>(bsTimeArray->size());
}

std::optional<double> MZDoorShopBSTimeViewController::heightForFooter(platform::TableView&, long section) {
  return showsFullWeekNote(section) ? kFooterHeight : 0.01;
}

std::shared_ptr<platform::View> MZDoorShopBSTimeViewController::viewForFooter(platform::TableView&, long section) {
  if (!showsFullWeekNote(section)) return nullptr;
  const double width = view()->bounds().width();
  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, kFooterHeight));
  auto note = std::make_shared<platform::Label>(platform::Rect(15, 5, width - 30, 40));
  note->setNumberOfLines(0);
  note->setFont(platform::Font::system(12));
  note->setTextColor(platform::Color::rgb255(102, 102, 102));
  note->setText(kFullWeekNote);
  footer->addSubview(note);
  return footer;
}

void MZDoorShopBSTimeViewController::backToLastVC() {
  // Runs before the pop and passes the shared list itself, not a copy. The block may be unset.
  if (saveBSTimeBlock) saveBSTimeBlock(bsTimeArray);
  if (auto nav = navigationController()) nav->popViewController(true);
}
