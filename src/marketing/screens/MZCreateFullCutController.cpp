/*
 * Runs the form in which a full-cut activity is created, edited or deleted. fullCutInfo is the
 * working record that the form, the tier screen and the goods chooser change, and oldFullCut is
 * the copy it is compared with on leaving. With a nonzero fullcut_id the record comes from the
 * service, and loaded, which saving requires, is set only when that succeeds; with id 0 an empty
 * record counts as loaded at once. isOnRequest holds back taps while a load or delete runs. The
 * callbacks hold the screen weakly, so an answer that comes after it is gone does nothing.
 */
#include "marketing/screens/MZCreateFullCutController.h"

#include <algorithm>

#include "account/MZTalkingDataManager.h"
#include "goods/MZGoodsLook.h"
#include "marketing/MZFullCutService.h"
#include "marketing/screens/MZFullCutSettingController.h"
#include "marketing/screens/MZMarketProductController.h"
#include "marketing/screens/MZVoucherFormCells.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/BlankAddition.h"
#include "service/MZErrorToast.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZBlockActionSheet.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"
#include "ui/PLDatePicker.h"

using namespace MZVoucherFormCells;

namespace {

const platform::Color kAccent = platform::Color::rgb255(255, 80, 80);
constexpr const char* kRemindText = "活动已结束，如需再次使用请重新设置活动时间";

std::optional<platform::TimePoint> minuteOf(const std::string& text) {
  static const std::shared_ptr<platform::DateFormatter> formatter = [] {
    auto made = platform::DateFormatter::make("yyyy-MM-dd HH:mm");
    return made ? *made : nullptr;
  }();
  // The pattern is 16 characters long, so seconds are cut off before parsing and a shorter text
  // counts as no time.
  if (!formatter || text.size() < 16) return std::nullopt;
  return formatter->parse(text.substr(0, 16));
}

void showCheck(const std::string& message) { PLAlertView::showAlertViewWithTitle("", message, "知道了", {}, nullptr); }

}  // namespace

// The count ignores nothing but the all-goods mark: three chosen goods read "共3件", yet with the
// mark set the text is "全部" even though the three stay in the list.
std::string MZCreateFullCutController::goodsText(const MZFullCutModel& activity) {
  if (activity.isAllProduct) return "全部";
  return "共" + std::to_string(activity.product_list.size()) + "件";
}

// Gives the message of the first check that fails, or nothing when the activity may be saved. It
// reads the record and not the fields, so pending typing must be stored first.
std::optional<std::string> MZCreateFullCutController::checkEmptyPromote(const MZFullCutModel& a) {
  if (BlankAddition::isBlankString(a.title)) return kNameMessage;
  if (a.endTime.empty()) return "必须选择一个过期时间";
  if (a.beginTime.empty()) return "必须选择一个生效时间";
  for (const auto& tier : a.promote_list) {
    if (tier.payMoney == 0) return "满减金额不能为空";
    // A tier needs at least one benefit. A gift counts only with both id and name: a tier with
    // giftID 7, an empty giftName and nothing else is refused.
    const bool benefit = tier.isFreePost || tier.cutPay != 0 || tier.giveScore != 0 || tier.giveTicketID != 0 ||
                         (tier.giftID != 0 && !tier.giftName.empty());
    if (!benefit) return "请至少选择一种优惠方式";
  }
  if (!a.isAllProduct && a.product_list.empty()) return "请选择活动商品";
  return std::nullopt;
}

// Tells whether leaving would lose edits. Tiers are compared by position, so swapping two
// different tiers is a change; goods are compared by membership, so a new order of the same goods
// is not.
bool MZCreateFullCutController::checkIfUpdate(const MZFullCutModel& now, const MZFullCutModel& before) {
  if (now.title != before.title || now.beginTime != before.beginTime || now.endTime != before.endTime) return true;
  if (now.isAllProduct != before.isAllProduct) return true;
  if (now.promoteForm != before.promoteForm) return true;
  // Besides catching additions and removals, equal sizes are what make the index below valid in
  // both tier lists.
  if (now.promote_list.size() != before.promote_list.size() || now.product_list.size() != before.product_list.size())
    return true;
  for (std::size_t i = 0; i < now.promote_list.size(); ++i) {
    const auto &a = now.promote_list[i], &b = before.promote_list[i];
    if (a.payMoney != b.payMoney || a.isFreePost != b.isFreePost || a.cutPay != b.cutPay ||
        a.giveScore != b.giveScore || a.giftID != b.giftID || a.giveTicketID != b.giveTicketID)
      return true;
  }
  // With the sizes already equal, goods A, B against B, A are no change, while A, C against A, B
  // are one, because C is not found.
  return std::any_of(now.product_list.begin(), now.product_list.end(), [&](const MZProductModel& item) {
    return std::find(before.product_list.begin(), before.product_list.end(), item) == before.product_list.end();
  });
}

// Gives 2 for an ended activity, 1 for a started one and 0 for one still to start. The numbers
// differ from the voucher states in MZVoucherService. Both limits are inclusive: at exactly 10:00,
// an activity ending at 10:00 is already 2 and one starting at 10:00 is 1.
unsigned MZCreateFullCutController::listStateOf(const MZFullCutModel& activity, platform::TimePoint now) {
  // An activity saved with an end already past is listed with the finished ones, where the
  // merchant finds it again.
  if (const auto end = minuteOf(activity.endTime); end && *end <= now) return 2;
  const auto start = minuteOf(activity.beginTime);
  // A start that cannot be read also gives 0.
  return start && *start <= now ? 1 : 0;
}

// Builds the table, footer and kept title row first, then fills or loads the record. The order
// matters because fillFields writes to the title and time fields and reloads the table, so all of
// them must exist by then.
void MZCreateFullCutController::viewDidLoad() {
  auto self = std::static_pointer_cast<MZCreateFullCutController>(shared_from_this());
  // The screen owns its buttons and they own their actions; a strong pointer in an action would
  // form a cycle and keep the screen alive.
  std::weak_ptr<MZCreateFullCutController> weak = self;
  isOnRequest = false;
  const double width = platform::Screen::main().applicationFrame().width();
  tableView = MZGoodsLook::groupedTable(view()->bounds());
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  view()->addSubview(tableView);

  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, 150));
  remindResetTimeLB = std::make_shared<platform::Label>(platform::Rect(15, 0, width - 30, 30));
  remindResetTimeLB->setText(kRemindText);
  remindResetTimeLB->setFont(platform::Font::system(13));
  remindResetTimeLB->setTextColor(kAccent);
  remindResetTimeLB->setHidden(useStaus != 2);
  saveBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 35, width - 30, 40));
  saveBtn->setTitle("保存");
  saveBtn->setTitleColor(platform::Color::whiteColor());
  saveBtn->setBackgroundImage(MZColorManager::imageWithColor(kAccent));
  saveBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto screen = weak.lock()) screen->createPromoteAction();
  });
  deleteBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 90, width - 30, 40));
  deleteBtn->setTitle("删除");
  deleteBtn->setTitleColor(kAccent);
  deleteBtn->layer().setBorderWidth(1);
  deleteBtn->layer().setBorderColor(kAccent);
  deleteBtn->layer().setCornerRadius(4);
  // The hidden state also serves as a mark: createPromoteAction takes a hidden delete button to
  // mean a new activity. Only the branch for a stored activity shows it.
  deleteBtn->setHidden(true);
  deleteBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto screen = weak.lock()) screen->deletePromoteAction();
  });
  for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{remindResetTimeLB, saveBtn, deleteBtn})
    footer->addSubview(part);
  tableView->setTableFooterView(footer);

  promoteTitleCell = editCell(width, "活动名称");
  promoteTitleTF = fieldOf(*promoteTitleCell);
  promoteTitleTF->setPlaceholder("请输入活动名称");
  promoteTitleTF->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self));
  // The times are chosen with the date picker, never typed: their rows show the fields' texts.
  for (auto* field : {&timeStartTF, &timeEndTF}) {
    *field = std::make_shared<platform::TextField>();
    (*field)->setEnabled(false);
  }
  // A stand-by label that keeps the pointer valid until cellForRow replaces it with the one in the
  // goods row.
  joinProductNumLB = std::make_shared<platform::Label>();

  if (fullcut_id != 0) {
    setTitle("满减满送");
    deleteBtn->setHidden(false);
    deleteBtn->setBackgroundImage(MZColorManager::imageWithColor(grey(200)), platform::kStateHighlighted);
    // The rows read the record while the load is still running, so an empty one is put in place
    // before the request starts.
    fullCutInfo = std::make_shared<MZFullCutModel>();
    loadFullcutDetail();
  } else {
    setTitle("新建满减满送");
    fullCutInfo = std::make_shared<MZFullCutModel>();
    loaded = true;
    // A copy by value, so later edits to the record do not reach it and backAction can tell them
    // apart.
    oldFullCut = *fullCutInfo;
    fillFields();
  }
  navigationItem().setLeftBarButtonItem(
      MZBarButtonItem::initImgLeftBarBtnWithSelector(MZBarButtonItem::action(&MZCreateFullCutController::backAction), self));
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  if (useStaus == 2) {
    auto picture = platform::ImageCodec::named("overdue");
    overDueIV = std::make_shared<platform::ImageView>(picture ? *picture : nullptr);
    overDueIV->setFrame(platform::Rect(width - 55, 25, 55, 55));
    // Added to the screen's view after the table, so the picture lies over the rows and does not
    // scroll with them.
    view()->addSubview(overDueIV);
  }
}

void MZCreateFullCutController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  // The tier screen and the goods chooser change the record.
  tableView->reloadData();
}

bool MZCreateFullCutController::navigationShouldPopOnBackButton() {
  backAction();
  // False stops the navigation's own pop; backAction does the closing, perhaps only after the user
  // has answered its question.
  return false;
}

// Ending the edit makes the title field report textFieldDidEndEditing, which stores its text in
// the record. Saving and leaving call this first, or a title still being typed would be missed.
void MZCreateFullCutController::endEditing() { view()->endEditing(true); }

void MZCreateFullCutController::fillFields() {
  promoteTitleTF->setText(fullCutInfo->title);
  // Seconds are dropped from the shown text only; the record keeps its full time until a new one
  // is picked. An empty time is fine here, as substr from 0 then gives an empty text.
  timeStartTF->setText(fullCutInfo->beginTime.substr(0, 16));
  timeEndTF->setText(fullCutInfo->endTime.substr(0, 16));
  tableView->reloadData();
}

void MZCreateFullCutController::loadFullcutDetail() {
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  // Blocks row taps, saving, deleting and the back button until the answer is in, so no edit is
  // made that the loaded record would overwrite.
  isOnRequest = true;
  std::weak_ptr<MZCreateFullCutController> weak =
      std::static_pointer_cast<MZCreateFullCutController>(shared_from_this());
  MZFullCutService::loadFullCutWithActivityId(fullcut_id, {[weak](platform::Result<MZFullCutModel> activity) {
                                                              auto screen = weak.lock();
                                                              if (!screen) return;
                                                              // Cleared before the result is looked at, so that
                                                              // after a failure the user can still leave. loaded
                                                              // is not set in that case, and saving is refused.
                                                              screen->isOnRequest = false;
                                                              MZViewControllerLoader::dismiss();
                                                              if (!activity)
                                                                return MZErrorToast::show(activity.error(),
                                                                                          "获取数据失败");
                                                              *screen->fullCutInfo = *activity;
                                                              // The comparison copy is set from the same answer as
                                                              // the record, so leaving without an edit asks
                                                              // nothing.
                                                              screen->oldFullCut = *activity;
                                                              screen->loaded = true;
                                                              screen->fillFields();
                                                            },
                                                            "full-cut activity"});
}

// Section 0 holds the title; section 1 holds the start and end times; section 2 holds the tiers
// and the goods.
long MZCreateFullCutController::numberOfRows(platform::TableView&, long section) { return section == 0 ? 1 : 2; }

std::shared_ptr<platform::TableViewCell> MZCreateFullCutController::cellForRow(platform::TableView& table,
                                                                               platform::IndexPath indexPath) {
  // This one cell is kept and returned again because it holds the live text field; a fresh cell
  // would lose the text and the focus. The other rows are built anew each time.
  if (indexPath.section == 0) return promoteTitleCell;
  const double width = table.bounds().width();
  if (indexPath.section == 1) {
    const bool start = indexPath.row == 0;
    auto cell = textCell(width, start ? "生效时间" : "过期时间", true);
    const std::string text = (start ? timeStartTF : timeEndTF)->text();
    valueOf(*cell)->setText(text.empty() ? "请选择" : text);
    valueOf(*cell)->setTextColor(text.empty() ? grey(153) : grey(80));
    return cell;
  }
  if (indexPath.row == 0) {
    auto cell = textCell(width, "优惠设置", true);
    valueOf(*cell)->setText(fullCutInfo->promoteForm);
    valueOf(*cell)->setTextColor(grey(80));
    return cell;
  }
  auto cell = textCell(width, "活动商品", true);
  // The cell is new on each reload, so the pointer is moved to the label now on show.
  joinProductNumLB = valueOf(*cell);
  joinProductNumLB->setText(goodsText(*fullCutInfo));
  joinProductNumLB->setTextColor(grey(80));
  return cell;
}

void MZCreateFullCutController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  // Done before anything else so the title is in the record before another screen or the date
  // picker opens.
  endEditing();
  table.deselectRow(indexPath, true);
  // Comes after the deselection, so a row tapped during a request does not stay highlighted.
  if (isOnRequest) return;
  if (indexPath.section == 1) return pickDate(indexPath.row == 0);
  if (indexPath.section == 2) return indexPath.row == 0 ? openTiers() : chooseRange();
}

void MZCreateFullCutController::scrollViewWillBeginDragging(platform::ScrollView&) { endEditing(); }

bool MZCreateFullCutController::textFieldShouldReturn(platform::TextField& field) {
  field.resignFirstResponder();
  return true;
}

void MZCreateFullCutController::textFieldDidEndEditing(platform::TextField& field) {
  if (&field == promoteTitleTF.get()) fullCutInfo->title = field.text();
}

void MZCreateFullCutController::pickDate(bool start) {
  std::weak_ptr<MZCreateFullCutController> weak =
      std::static_pointer_cast<MZCreateFullCutController>(shared_from_this());
  const std::string current = (start ? timeStartTF : timeEndTF)->text();
  auto picker = PLDatePicker::initWithSelectedDate(current, [weak, start](const std::string& chosen) {
    auto screen = weak.lock();
    if (!screen) return;
    (start ? screen->fullCutInfo->beginTime : screen->fullCutInfo->endTime) = chosen;
    (start ? screen->timeStartTF : screen->timeEndTF)->setText(chosen);
    screen->tableView->reloadData();
  });
  picker->showInView();
}

void MZCreateFullCutController::openTiers() {
  auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, MZFullCutSettingController::kIdentifier);
  // A failed creation and a screen of another type both end as null, and the tap then does
  // nothing.
  auto tiers = made ? std::dynamic_pointer_cast<MZFullCutSettingController>(*made) : nullptr;
  auto navigation = navigationController();
  if (!tiers || !navigation) return;
  // The tier screen works on the same record, not on a copy, so its changes are there on return
  // and viewWillAppear only has to redraw the rows.
  tiers->fullCutInfo = fullCutInfo;
  navigation->pushViewController(tiers, true);
}

void MZCreateFullCutController::chooseRange() {
  std::weak_ptr<MZCreateFullCutController> weak =
      std::static_pointer_cast<MZCreateFullCutController>(shared_from_this());
  // The index follows the order in which the sheet's buttons are set up below: 0 is all goods, 1
  // is some goods. Cancel matches neither branch and changes nothing. A button put in between
  // would shift these numbers.
  auto handler = [weak](long index) {
    auto screen = weak.lock();
    if (!screen) return;
    if (index == 0) {
      // The chosen goods stay in the record; all goods are sent.
      screen->fullCutInfo->isAllProduct = true;
      screen->tableView->reloadData();
    } else if (index == 1) {
      screen->chooseProducts();
    }
  };
  auto sheet = MZBlockActionSheet::initWithTitle("请选择商品", handler, std::nullopt, std::nullopt, std::string("全部商品"));
  sheet->addButtonWithTitle("部分商品");
  sheet->setCancelButtonIndex(sheet->addButtonWithTitle("取消"));
  sheet->showInView(view());
}

void MZCreateFullCutController::chooseProducts() {
  auto made = platform::ScreenRegistry::shared().instantiate(MZMarketProductBaseController::kStoryboard,
                                                             MZMarketProductController::kIdentifier);
  auto chooser = made ? std::dynamic_pointer_cast<MZMarketProductController>(*made) : nullptr;
  auto navigation = navigationController();
  if (!chooser || !navigation) return;
  chooser->productUsedType = kMarketProductFullCut;
  // For a new activity this is 0, since it has no id yet.
  chooser->currentActivity = fullcut_id;
  chooser->productArray = fullCutInfo->product_list;
  std::weak_ptr<MZCreateFullCutController> weak =
      std::static_pointer_cast<MZCreateFullCutController>(shared_from_this());
  // The record takes the goods only when the chooser reports a save. The all-goods mark is cleared
  // in the same step; otherwise the row would still read "全部" and the chosen goods would not
  // count.
  chooser->saveBlock = [weak](const std::vector<MZProductModel>& chosen) {
    auto screen = weak.lock();
    if (!screen) return;
    screen->fullCutInfo->product_list = chosen;
    screen->fullCutInfo->isAllProduct = false;
    screen->tableView->reloadData();
  };
  navigation->pushViewController(chooser, true);
}

void MZCreateFullCutController::createPromoteAction() {
  // Must come before the checks, because checkEmptyPromote reads the title from the record, which
  // gets it when editing ends.
  endEditing();
  if (isOnRequest) return;
  // A stored activity that never loaded has nothing to save.
  if (!loaded) return showCheck("获取数据失败");
  // Only a completely empty field stops here, with the message as the alert's title.
  // checkEmptyPromote then tests the record's own title and shows its message as the body.
  if (promoteTitleTF->text().empty()) {
    PLAlertView::showAlertViewWithTitle(kNameMessage, "", "知道了", {}, nullptr);
    return;
  }
  if (auto failure = checkEmptyPromote(*fullCutInfo)) return showCheck(*failure);
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  // Read now and carried into the callback, where it decides whether the creation event is sent.
  const bool isNew = deleteBtn->isHidden();
  std::weak_ptr<MZCreateFullCutController> weak =
      std::static_pointer_cast<MZCreateFullCutController>(shared_from_this());
  MZFullCutService::createFullCutWithFullCutModel(
      fullCutInfo, {[weak, isNew](platform::Result<void> saved) {
                      auto screen = weak.lock();
                      if (!screen) return;
                      MZViewControllerLoader::dismiss();
                      // A failed save leaves the screen open with the record untouched, so the
                      // user can try again.
                      if (!saved) return MZErrorToast::show(saved.error(), "服务器请求错误");
                      if (screen->saveBackBlock) {
                        // The state is worked out from the times just saved, not from the list the
                        // activity was opened from. If a finished activity is given a new period
                        // that has already begun, it goes from 2 to 1, and the caller is told 1.
                        screen->useStaus = listStateOf(*screen->fullCutInfo, platform::RunLoop::main().now());
                        screen->saveBackBlock(true, screen->useStaus);
                      }
                      if (isNew) MZTalkingDataManager::sendEvent(kCreatedEvent);
                      MZNotificationManager::showNotificationwith("保存成功");
                      screen->close();
                    },
                    "save full-cut activity"});
}

void MZCreateFullCutController::deletePromoteAction() {
  if (isOnRequest) return;
  std::weak_ptr<MZCreateFullCutController> weak =
      std::static_pointer_cast<MZCreateFullCutController>(shared_from_this());
  PLAlertView::showAlertViewWithTitle("", "确认要删除吗？", "取消", {"确认"}, [weak](const PLPlatformAlert&, long index) {
    auto screen = weak.lock();
    // Index 0 is the "确认" button; any other answer leaves the activity alone.
    if (screen && index == 0) screen->confirmDelete();
  });
}

void MZCreateFullCutController::confirmDelete() {
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  // Set only after the user has confirmed; from here a second delete, a save or a step back is
  // ignored until the answer arrives.
  isOnRequest = true;
  std::weak_ptr<MZCreateFullCutController> weak =
      std::static_pointer_cast<MZCreateFullCutController>(shared_from_this());
  MZFullCutService::deleteFullCutWithActivityId(fullcut_id, {[weak](platform::Result<bool> deleted) {
                                                                auto screen = weak.lock();
                                                                if (!screen) return;
                                                                // Cleared for each outcome, so a failed or refused
                                                                // delete leaves a screen that can be used again.
                                                                screen->isOnRequest = false;
                                                                MZViewControllerLoader::dismiss();
                                                                if (!deleted)
                                                                  return MZErrorToast::show(deleted.error(),
                                                                                            "服务器请求错误");
                                                                if (!*deleted) return;  // the screen stays as it was
                                                                // The caller hears of the deletion before the screen
                                                                // is popped.
                                                                if (screen->deleteBlock) screen->deleteBlock(true);
                                                                screen->close();
                                                              },
                                                              "delete full-cut activity"});
}

// Without a navigation controller there is nothing to pop, and the call has no effect.
void MZCreateFullCutController::close() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void MZCreateFullCutController::backAction() {
  // Stores a title still being typed, so that the comparison below sees it as a change.
  endEditing();
  if (isOnRequest) return;
  // An unchanged record closes at once; the question is asked only when edits would be lost.
  if (!checkIfUpdate(*fullCutInfo, oldFullCut)) return close();
  // The alert needs only the navigation controller, and holding it weakly keeps the alert from
  // prolonging its life.
  std::weak_ptr<platform::NavigationController> weakNavigation = navigationController();
  PLAlertView::showAlertViewWithTitle("", kUnsavedMessage, "取消", {"确定返回"},
                                      [weakNavigation](const PLPlatformAlert&, long index) {
                                        auto stack = weakNavigation.lock();
                                        // Index 0 is "确定返回", which drops the edits and leaves;
                                        // cancelling keeps the screen and the record as they are.
                                        if (stack && index == 0) stack->popViewController(true);
                                      });
}
