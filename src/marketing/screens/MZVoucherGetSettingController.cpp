/*
 * Edits the claim rules of one voucher in a table of four sections and writes the choices made
 * here straight into `voucherModel`, which is also handed to the setting screens it pushes. The
 * quota and level lists come from the shared option manager, at once or through a later callback
 * that fills the table again. The tag chips lie in a single view that outlives the cells showing
 * it, and its height follows the collection's layout. The level list at the end is a screen of its
 * own that reports the tapped item and leaves the return to its opener. Asynchronous callbacks
 * hold their screen weakly, so one that arrives after the screen is gone does nothing.
 */
#include "marketing/screens/MZVoucherGetSettingController.h"

#include "goods/MZGoodsLook.h"
#include "marketing/MZVoucherOptionManager.h"
#include "marketing/screens/MZVoucherFormCells.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "ui/PLAlertView.h"

using namespace MZVoucherFormCells;

namespace {

// Text without a leading number, or with one too large for a long, gives 0 instead of an
// exception, while "12abc" gives 12. An option whose value can't be read therefore counts as
// number 0 in the comparisons below.
long asInteger(const std::string& text) {
  try {
    return std::stol(text);
  } catch (...) {
    return 0;
  }
}

// Shared by both screens in this source. It reads the bounds of the screen's view, and the caller
// still has to set the data source and delegate and add the table to the view.
std::shared_ptr<platform::TableView> makeTable(platform::ViewController& screen) {
  auto table = MZGoodsLook::groupedTable(screen.view()->bounds());
  table->setTableHeaderView(std::make_shared<platform::View>(platform::Rect(0, 0, screen.view()->bounds().width(), 20)));
  table->setTableFooterView(std::make_shared<platform::View>());
  return table;
}

}  // namespace

MZVoucherGetSettingController::~MZVoucherGetSettingController() {
  // Empty until viewDidLoad subscribes, so a screen that was never loaded must skip the call.
  if (observation_) observation_();
}

// Only emptiness is tested, so "0" counts as set. A random value with a minimum but no maximum is
// not set, and `value` is then ignored altogether.
bool MZVoucherGetSettingController::faceValueSet(const MZVoucherModel& v) {
  return v.isRandomValue ? !v.minValue.empty() && !v.maxValue.empty() : !v.value.empty();
}

void MZVoucherGetSettingController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle("领取设置");
  // The methods below use the model without a null check, so a screen opened without one gets a
  // blank voucher before the table can ask for rows.
  if (!voucherModel) voucherModel = std::make_shared<MZVoucherModel>();
  // A back item set here shows on the screens pushed from this one, not on this screen itself.
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  auto self = std::static_pointer_cast<MZVoucherGetSettingController>(shared_from_this());
  std::weak_ptr<MZVoucherGetSettingController> weak = self;
  tableView = makeTable(*this);
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  view()->addSubview(tableView);

  const double width = platform::Screen::main().applicationFrame().width();
  sectionView = std::make_shared<platform::View>(platform::Rect(0, 0, width, 44));
  sectionView->setTag(kTagAreaMark);
  collection = std::make_shared<MZMarketTagCollectionView>(platform::Rect(0, 0, width, 44));
  // The collection stretches with `sectionView`, so later height changes only need to set the
  // frame of the outer view.
  collection->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  sectionView->addSubview(collection);

  auto& options = MZVoucherOptionManager::sharedInstance();
  // The list returned at once may be null, which reloadData takes as no quotas. After a successful
  // fetch the callback reads the lists again from the manager, since its result carries no data.
  reloadData(options.getData({[weak](const platform::Result<void>& took) {
                                auto screen = weak.lock();
                                if (screen && took) screen->reloadData(MZVoucherOptionManager::sharedInstance().optionModel());
                              },
                              "voucher options of the settings"}));

  viewModel = std::make_shared<MarketTagsViewModel>();
  viewModel->cellConfigBlock = [](MZMarketTagCollectionView& view, long, const std::string& text) {
    auto cell = view.dequeueReusableCell(MarkdetTagCollectionViewCell::kIdentifier);
    if (auto chip = std::dynamic_pointer_cast<MarkdetTagCollectionViewCell>(cell)) {
      chip->tagLb->setText(text);
      chip->tagLb->setFont(platform::Font::system(17));
      chip->tagLb->setTextColor(platform::Color::whiteColor());
      chip->contentView()->setBackgroundColor(platform::Color::rgb255(255, 80, 80));
      chip->contentView()->layer().setCornerRadius(4);
    }
    return cell;
  };
  // The text is measured in the same 17-point font that the chip's label uses above. The two must
  // change together, or the chips no longer fit their text.
  viewModel->cellSizeBlock = [](long, const std::string& text) {
    return platform::FontMetrics::size(text, platform::Font::system(17));
  };
  collection->viewModel = viewModel;
  // The first value is the one held now; only later ones are changes.
  bool first = true;
  // The flag is captured by value and lives on inside the handler, hence `mutable`. The handler
  // goes on running until the destructor ends the subscription, so it must not keep the screen
  // alive itself.
  observation_ = collection->layout->layoutHeight.subscribe([weak, first](const double&) mutable {
    if (first) {
      first = false;
      return;
    }
    if (auto screen = weak.lock()) screen->layoutHeightChanged();
  });
}

// Adds a margin of 10 to the laid-out chips: a content height of 34 gives an area of 44. The frame
// is touched only when that sum changes, but the table reloads either way, so that heightForRow is
// asked again and the row matches the area.
void MZVoucherGetSettingController::layoutHeightChanged() {
  const double height = collection->contentSize().height + 10;
  if (height != tagAreaHeight_) {
    tagAreaHeight_ = height;
    auto frame = sectionView->frame();
    sectionView->setFrame(platform::Rect(frame.x(), frame.y(), frame.width(), height));
  }
  tableView->reloadData();
}

void MZVoucherGetSettingController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  // This runs on every appearance, including the return from the tag screen. Without the clearing,
  // the chips would be added again behind the old ones.
  viewModel->userTags.clear();
  for (const auto& tag : voucherModel->tagsArray) viewModel->userTags.push_back(tag.text);
  // The area takes the height of the chips as last laid out; a new pass that changes the height
  // of the lines tells the observer above, which adds the margin.
  tagAreaHeight_ = collection->contentSize().height;
  auto frame = sectionView->frame();
  sectionView->setFrame(platform::Rect(frame.x(), frame.y(), frame.width(), tagAreaHeight_));
  collection->reloadData();
  tableView->reloadData();
}

// Replaces the quota list, where null leaves it empty, and looks up the text for the voucher's
// quota number. An item with value "3" matches a `limitedNum` of 3; the first match wins, and
// without one `limitedText` keeps what it held.
void MZVoucherGetSettingController::reloadData(const std::shared_ptr<MZVoucherOptionModel>& options) {
  limitedArray.clear();
  if (options) limitedArray = options->quotas;
  for (const auto& item : limitedArray) {
    if (asInteger(item.value) == voucherModel->limitedNum) {
      voucherModel->limitedText = item.text;
      break;
    }
  }
  if (tableView) tableView->reloadData();
}

// The second row of section 2 is the chip area and exists only while the voucher has tags. The
// footer methods test the same condition, so a hint takes the place of the chips when there are
// none.
long MZVoucherGetSettingController::numberOfRows(platform::TableView&, long section) {
  if (section == 1) return 2;
  if (section == 2) return voucherModel->tagsArray.empty() ? 1 : 2;
  return 1;
}

// The chip row takes the stored height, which has to stay equal to the frame height of
// `sectionView`.
std::optional<double> MZVoucherGetSettingController::heightForRow(platform::TableView&, platform::IndexPath indexPath) {
  if (indexPath.section == 2 && indexPath.row == 1) return tagAreaHeight_;
  return 44;
}

// Below the table's own 20-point head, each later group of rows lies 10 points below the one
// before, so the groups read apart.
std::optional<double> MZVoucherGetSettingController::heightForHeader(platform::TableView&, long section) {
  return section == 0 ? std::optional<double>() : 10;
}

// The conditions here must match those in viewForFooter, or a footer would get a height without a
// view or a view without its height.
std::optional<double> MZVoucherGetSettingController::heightForFooter(platform::TableView&, long section) {
  if ((section == 2 && voucherModel->tagsArray.empty()) || section == 3) return 30;
  return std::nullopt;
}

std::shared_ptr<platform::View> MZVoucherGetSettingController::viewForFooter(platform::TableView& table, long section) {
  if (section == 2 && voucherModel->tagsArray.empty())
    return footer(table.bounds().width(), 30, "可同步打多个会员标签", grey(102));
  if (section == 3) return footer(table.bounds().width(), 30, "允许分享领取链接", grey(102));
  return nullptr;
}

std::shared_ptr<platform::TableViewCell> MZVoucherGetSettingController::cellForRow(platform::TableView& table,
                                                                                   platform::IndexPath indexPath) {
  const double width = table.bounds().width();
  const auto& v = *voucherModel;
  if (indexPath.section == 0) {
    auto cell = textCell(width, "订单金额", !isExisting());
    // The text stays at "not set" while the face value is missing, and also when a limit applies
    // but no price has been entered. With a face value, no limit gives "不限制金额", and a limit with
    // the price "100.00" gives "满100.00元可用".
    std::string text = "未设置";
    if (faceValueSet(v)) {
      if (!v.isLimitOrderPrice) text = "不限制金额";
      else if (!v.orderPrice.empty()) text = "满" + v.orderPrice + "元可用";
    }
    valueOf(*cell)->setText(text);
    // The pale grey serves two cases, a row that is locked and a value still to be set, so the
    // colour depends on the text chosen above.
    valueOf(*cell)->setTextColor(isExisting() || text == "未设置" ? grey(153) : grey(80));
    return cell;
  }
  if (indexPath.section == 1) {
    // Both rows lose their arrow while the WeChat card is on; only the level is then fixed, the
    // quota still opens its picker.
    const bool noArrow = isExisting() || v.isWXCardOn;
    const bool fixed = isExisting() || (indexPath.row == 0 && v.isWXCardOn);
    auto cell = textCell(width, indexPath.row == 0 ? "会员领取等级" : "每人限领", !noArrow);
    valueOf(*cell)->setText(indexPath.row == 0 ? v.userLevel : v.limitedText);
    valueOf(*cell)->setTextColor(fixed ? grey(153) : grey(80));
    return cell;
  }
  if (indexPath.section == 2) {
    if (indexPath.row == 1) {
      // The cell is new on each call but the chip area is one lasting view. Adding it here moves
      // it out of the cell that showed it before the reload.
      auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "tagsCell");
      cell->setFrame(platform::Rect(0, 0, width, tagAreaHeight_));
      if (!cell->contentView()->viewWithTag(kTagAreaMark)) cell->contentView()->addSubview(sectionView);
      return cell;
    }
    auto cell = textCell(width, "同步打标签", !v.isInvalid());
    valueOf(*cell)->setText(v.tagsArray.empty() ? "未设置" : "已设置");
    valueOf(*cell)->setTextColor(v.isInvalid() ? grey(153) : grey(80));
    return cell;
  }
  auto cell = settingCell(width, "推广设置");
  auto toggle = switchOf(*cell);
  toggle->setOn(v.canShare);
  toggle->setEnabled(!v.isInvalid());
  // The screen owns the table and so its cells, whose switch keeps this handler. A strong pointer
  // here would close that ring and keep the screen alive.
  std::weak_ptr<MZVoucherGetSettingController> weak =
      std::static_pointer_cast<MZVoucherGetSettingController>(shared_from_this());
  toggle->addAction(platform::kValueChanged, [weak](platform::Control& control) {
    if (auto screen = weak.lock()) screen->voucherModel->canShare = static_cast<platform::Switch&>(control).isOn();
  });
  return cell;
}

// The arrows and colours set in cellForRow don't stop a tap, so the same locks are tested again
// here. Section 3 opens nothing, as its switch does the work.
void MZVoucherGetSettingController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  const auto& v = *voucherModel;
  switch (indexPath.section) {
    case 0:
      if (isExisting()) return;
      // The order amount has to be at least the face value, and the next screen quotes that value
      // in its rule, so it must be set first.
      if (!faceValueSet(v)) {
        PLAlertView::showAlertViewWithTitle("", "请先设置面值", "知道了", {}, nullptr);
        return;
      }
      return push("voucherPrice");
    case 1:
      if (isExisting()) return;
      if (indexPath.row == 0) {
        if (!v.isWXCardOn) openLevels();
        return;
      }
      return showLimitedPicker();
    case 2:
      if (!v.isInvalid()) push("marketTag");
      return;
    default:
      return;
  }
}

// Does nothing if the screen can't be made or there is no navigation controller. The model must be
// handed over before the push, because a setting screen that loads without one makes a blank
// voucher, and edits would then go there.
void MZVoucherGetSettingController::push(const char* identifier) {
  auto made = platform::ScreenRegistry::shared().instantiate("Market", identifier);
  auto navigation = navigationController();
  if (!made || !navigation) return;
  if (auto* setting = dynamic_cast<MZVoucherSettingScreen*>(made->get())) setting->setVoucherModel(voucherModel);
  navigation->pushViewController(*made, true);
}

void MZVoucherGetSettingController::openLevels() {
  auto navigation = navigationController();
  if (!navigation) return;
  auto made = platform::ScreenRegistry::shared().instantiate("Market", MZVoucherUserLevelController::kIdentifier);
  // The cast gives null if the registry made some other type, and the tap then has no effect.
  auto levels = made ? std::dynamic_pointer_cast<MZVoucherUserLevelController>(*made) : nullptr;
  if (!levels) return;
  // The current level is passed as text, since the list puts its checkmark by comparing texts, not
  // numbers.
  levels->selectedLevel = voucherModel->userLevel;
  std::weak_ptr<MZVoucherGetSettingController> weak =
      std::static_pointer_cast<MZVoucherGetSettingController>(shared_from_this());
  // Text and number are stored together so that the row and the saved level agree. Only the level
  // row, row 0 of section 1, is redrawn. The list doesn't close itself, so this handler pops back
  // to the screen.
  levels->selectdBlock = [weak](const MZVoucherOptionItem& item) {
    auto screen = weak.lock();
    if (!screen) return;
    screen->voucherModel->userLevel = item.text;
    screen->voucherModel->level = static_cast<std::int32_t>(asInteger(item.value));
    screen->tableView->reloadRows({platform::IndexPath::forRow(0, 1)});
    if (auto navigation = screen->navigationController()) navigation->popToViewController(screen, true);
  };
  navigation->pushViewController(levels, true);
}

// A late callback can replace `limitedArray` while the picker is open, so the row is checked
// against the size it has now.
std::optional<std::string> MZVoucherGetSettingController::titleForRow(platform::PickerView&, long row, long) {
  if (row < 0 || row >= static_cast<long>(limitedArray.size())) return std::nullopt;
  return limitedArray[static_cast<std::size_t>(row)].text;
}

// The picker reads its row count and titles from `limitedArray`, so the array is filled before the
// picker gets its data source. If the lists aren't known yet, the method ends without opening a
// sheet.
void MZVoucherGetSettingController::showLimitedPicker() {
  limitedArray.clear();
  auto& manager = MZVoucherOptionManager::sharedInstance();
  std::weak_ptr<MZVoucherGetSettingController> weak =
      std::static_pointer_cast<MZVoucherGetSettingController>(shared_from_this());
  if (!manager.optionModel()) {
    // Nothing known yet: fetch the lists; the next tap opens the picker.
    manager.getData({[weak](const platform::Result<void>& took) {
                       auto screen = weak.lock();
                       if (screen && took) screen->reloadData(MZVoucherOptionManager::sharedInstance().optionModel());
                     },
                     "voucher options of the picker"});
    return;
  }
  limitedArray = manager.optionModel()->quotas;
  limitedPicker = std::make_shared<platform::PickerView>(platform::Rect(0, 0, view()->bounds().width() - 16, 180));
  limitedPicker->setTag(kPickerTag);
  auto self = std::static_pointer_cast<MZVoucherGetSettingController>(shared_from_this());
  limitedPicker->setDataSource(std::static_pointer_cast<platform::PickerViewDataSource>(self));
  limitedPicker->setDelegate(std::static_pointer_cast<platform::PickerViewDelegate>(self));
  limitedPicker->reloadAllComponents();
  // The line breaks in the message make the sheet tall enough for the picker, which is laid over
  // it as a plain subview.
  auto sheet = std::make_shared<platform::AlertController>(std::nullopt, std::string("\n\n\n\n\n\n\n\n"),
                                                           platform::AlertController::Style::ActionSheet);
  sheet->view()->addSubview(limitedPicker);
  sheet->view()->setClipsToBounds(true);
  sheet->addAction(std::make_shared<platform::AlertAction>("取消", platform::AlertAction::Style::Cancel));
  // The handler holds the picker of this sheet, so it reads the right selection even if
  // `limitedPicker` has since been replaced.
  auto picker = limitedPicker;
  sheet->addAction(std::make_shared<platform::AlertAction>(
      "确定", platform::AlertAction::Style::Default, [weak, picker](platform::AlertAction&) {
        if (auto screen = weak.lock()) screen->applyLimitedRow(picker->selectedRow(0));
      }));
  // Opens the picker on the quota held now: with values "1", "2" and "5" and a `limitedNum` of 5,
  // row 2 is selected. This has to follow the reload above, which gives the picker its rows.
  // Without a match no row is selected here.
  for (std::size_t i = 0; i < limitedArray.size(); ++i) {
    if (asInteger(limitedArray[i].value) == voucherModel->limitedNum) {
      limitedPicker->selectRow(static_cast<long>(i), 0, false);
      break;
    }
  }
  presentViewController(sheet, true);
}

// A row of -1 or one past the end leaves the voucher unchanged; with three quotas, rows 0 to 2
// pass. Number and text are stored together, and only the quota row, row 1 of section 1, is
// redrawn.
void MZVoucherGetSettingController::applyLimitedRow(long row) {
  if (row < 0 || row >= static_cast<long>(limitedArray.size())) return;
  const auto& item = limitedArray[static_cast<std::size_t>(row)];
  voucherModel->limitedNum = static_cast<std::int32_t>(asInteger(item.value));
  voucherModel->limitedText = item.text;
  tableView->reloadRows({platform::IndexPath::forRow(1, 1)});
}

// --- member levels

void MZVoucherUserLevelController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle("会员领取等级");
  auto self = std::static_pointer_cast<MZVoucherUserLevelController>(shared_from_this());
  tableView = makeTable(*this);
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  view()->addSubview(tableView);
  std::weak_ptr<MZVoucherUserLevelController> weak = self;
  // Shows the list returned at once and replaces it when a fetch succeeds. The user may leave
  // before that, hence the weak pointer.
  reloadData(MZVoucherOptionManager::sharedInstance().getData({[weak](const platform::Result<void>& took) {
                                                                 auto screen = weak.lock();
                                                                 if (screen && took) {
                                                                   screen->reloadData(MZVoucherOptionManager::sharedInstance().optionModel());
                                                                 }
                                                               },
                                                               "voucher options of the user levels"}));
}

// Null empties the list instead of keeping the old rows. The array is set before the reload
// because the row count is read from it.
void MZVoucherUserLevelController::reloadData(const std::shared_ptr<MZVoucherOptionModel>& options) {
  userLevelArray = options ? options->user_levels : std::vector<MZVoucherOptionItem>();
  if (tableView) tableView->reloadData();
}

std::shared_ptr<platform::TableViewCell> MZVoucherUserLevelController::cellForRow(platform::TableView&,
                                                                                  platform::IndexPath indexPath) {
  // `at` throws for a row outside the list, so the table must be reloaded whenever the array
  // changes.
  const auto& item = userLevelArray.at(static_cast<std::size_t>(indexPath.row));
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "UserLevelCell");
  cell->textLabel()->setText(item.text);
  cell->setSelectionStyle(platform::CellSelectionStyle::None);
  // Levels are matched by text, so two with the same text would both carry the checkmark.
  if (item.text == selectedLevel) cell->setAccessoryType(platform::CellAccessory::Checkmark);
  return cell;
}

// Only reports the tapped level. `selectedLevel` and the checkmark stay as they were, and closing
// the list is up to the receiver.
void MZVoucherUserLevelController::didSelectRow(platform::TableView&, platform::IndexPath indexPath) {
  if (selectdBlock) selectdBlock(userLevelArray.at(static_cast<std::size_t>(indexPath.row)));
}
