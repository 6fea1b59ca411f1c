/*
 * Drives the step of the card form that sets the card type and, with it, either upgrade conditions
 * or a paid term. The table is laid out from memberCard, and timed() decides which sections exist.
 * viewDidLoad creates the value fields once and must run before any row is drawn, since cells only
 * borrow them. Typed text reaches the card when editing ends, while chosen values arrive through
 * sheet and alert callbacks that hold the controller weakly. chectEmpty then judges both the
 * stored card and the text on show.
 */
#include "cards/MZStepTwoController.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "cards/MZCreateCardSupport.h"
#include "cards/MZMemberOptionManager.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/TableViewCell.h"
#include "service/BlankAddition.h"
#include "service/MZTextVerify.h"
#include "ui/PLAlertView.h"

using namespace create_card;

namespace {

// Zero becomes empty text, so the field's placeholder shows instead of a digit: 12 gives "12", 0
// gives "".
std::string whole(std::int64_t value) { return value == 0 ? std::string() : std::to_string(value); }

// Two decimals for anything but zero: 12.5 gives "12.50", 0 gives "". snprintf cuts off text that
// would not fit the buffer.
std::string money(double value) {
  if (value == 0) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// All the fields share one tag and one delegate, so the editing callbacks tell them apart by
// address.
std::shared_ptr<platform::TextField> valueField(const std::shared_ptr<platform::TextFieldDelegate>& delegate) {
  auto field = std::make_shared<platform::TextField>();
  field->setTag(MZStepTwoController::kValueTag);
  field->setDelegate(delegate);
  return field;
}

}  // namespace

// Works only once a shared_ptr owns the controller, so it must not be called from a constructor.
std::shared_ptr<MZStepTwoController> MZStepTwoController::self() {
  return std::static_pointer_cast<MZStepTwoController>(shared_from_this());
}

// Reading is enough to change the card: without a term, an empty one is added first. memberCard
// must be set, and the reference holds only until the list of terms changes.
MZMemberCardSkuModel& MZStepTwoController::term() {
  if (memberCard->membercard_skus.empty()) memberCard->membercard_skus.emplace_back();
  return memberCard->membercard_skus.front();
}

// An id of 0 marks a card that is not yet created. Without permission data the answer is no.
bool MZStepTwoController::canChooseType() const {
  if (!memberCard || memberCard->membercard_id != 0) return false;
  const auto& permission = MZShopRights::shared().permission();
  return permission && permission->is_support_sellingcard;
}

void MZStepTwoController::viewDidLoad() {
  MZStepBaseController::viewDidLoad();
  auto delegate = std::static_pointer_cast<platform::TextFieldDelegate>(std::static_pointer_cast<MZStepBaseController>(self()));
  // The loop goes over the addresses of the members, so the new fields land in the controller
  // itself and not in copies.
  for (auto* field : {&typeTF, &tradeTF, &amountTF, &pointsTF, &termNameTF, &daysTF, &priceTF, &stockTF, &downLevelTF})
    *field = valueField(delegate);
  // Chosen values are set only by their choosers.
  for (const auto& field : {typeTF, tradeTF, amountTF, pointsTF, downLevelTF}) field->setUserInteractionEnabled(false);
  for (const auto& field : {tradeTF, amountTF, pointsTF}) field->setPlaceholder("未设置");
  downLevelTF->setPlaceholder("点击设置");
  termNameTF->setPlaceholder("请输入期限名称");
  daysTF->setPlaceholder("请输入天数");
  priceTF->setPlaceholder("请输入价格");
  stockTF->setPlaceholder("请输入库存");
  daysTF->setKeyboardType(platform::KeyboardType::NumberPad);
  priceTF->setKeyboardType(platform::KeyboardType::DecimalPad);
  stockTF->setKeyboardType(platform::KeyboardType::NumberPad);
  // typeTF is left out because cellForRow sets its enabled state at each draw.
  if (readOnly()) {
    for (const auto& field : {tradeTF, amountTF, pointsTF, termNameTF, daysTF, priceTF, stockTF, downLevelTF}) field->setEnabled(false);
  }
  // Comes after the fields are made, because choices already held may fill downLevelTF at once.
  getDowngradeCards();
  tableView->reloadData();
}

// Fills the list twice: at once from what the manager already holds, then again when a reply
// succeeds. A failed reply leaves the first list in place. The weak pointer keeps a pending
// request from holding the controller alive.
void MZStepTwoController::getDowngradeCards() {
  std::weak_ptr<MZStepTwoController> weak = self();
  auto held = MZMemberOptionManager::sharedInstance().getData(
      {[weak](const platform::Result<void>& took, PLReplyOrigin) {
         auto self = weak.lock();
         if (!self || !took) return;
         self->reloadModel(MZMemberOptionManager::sharedInstance().optionModel());
       },
       "card downgrade choices"});
  reloadModel(held);
}

// Replaces the list even when there is no model, which leaves it empty.
void MZStepTwoController::reloadModel(const std::optional<MZMemberOptionModel>& model) {
  levelArray.clear();
  if (model) levelArray = model->downgrade_cards;
  // On a new card the level row stays blank until the user picks, so checkMessage can ask for a
  // choice.
  if (!memberCard || memberCard->membercard_id == 0 || !memberCard->isTimed() || !downLevelTF) return;
  for (const auto& option : levelArray) {
    // Option values are text and the card keeps a number, so "3" matches a downgrade_to of 3.
    // Without a match the field keeps its text.
    if (std::atoi(option.value.c_str()) == term().downgrade_to) downLevelTF->setText(option.text);
  }
}

// A timed card has type, term name, term numbers and later level; a normal card has type and
// conditions. The section numbers used in the other table methods follow this order.
long MZStepTwoController::numberOfSections(platform::TableView&) { return timed() ? 4 : 2; }

// Section 2 exists only for a timed card, so it needs no test of the type.
long MZStepTwoController::numberOfRows(platform::TableView&, long section) {
  if (section == 1 && !timed()) return 3;
  if (section == 2) return 3;
  return 1;
}

std::shared_ptr<platform::TableViewCell> MZStepTwoController::cellForRow(platform::TableView&, platform::IndexPath indexPath) {
  static const char* const kConditions[] = {"累计交易笔数", "累计消费金额", "累计积分"};
  static const char* const kTerm[] = {"天数", "价格", "库存"};
  std::string title;
  std::shared_ptr<platform::TextField> field;
  bool arrow = true;
  // Keeps the index within the three-entry arrays below.
  const auto row = static_cast<std::size_t>(std::clamp<long>(indexPath.row, 0, 2));
  if (indexPath.section == 0) {
    title = "会员卡类型";
    field = typeTF;
    typeTF->setText(timed() ? "计时卡" : "普通卡");
    arrow = canChooseType();
    typeTF->setEnabled(arrow);
  } else if (!timed()) {
    title = kConditions[row];
    const std::shared_ptr<platform::TextField> fields[] = {tradeTF, amountTF, pointsTF};
    field = fields[row];
    // Each draw overwrites the field from the card, so typed text must be stored before a reload
    // or it is replaced.
    field->setText(row == 0 ? whole(memberCard->trade_limit) : row == 1 ? money(memberCard->amount_limit) : whole(memberCard->points_limit));
  } else if (indexPath.section == 1) {
    title = "期限名称";
    field = termNameTF;
    termNameTF->setText(term().name);
    arrow = false;
  } else if (indexPath.section == 2) {
    title = kTerm[row];
    const std::shared_ptr<platform::TextField> fields[] = {daysTF, priceTF, stockTF};
    field = fields[row];
    field->setText(row == 0 ? whole(term().days) : row == 1 ? money(term().price) : whole(term().stock));
    arrow = false;
  } else {
    // The text is not set here because the card keeps only the level's number. reloadModel and
    // showDownLevel write the name, and the field carries it across reloads.
    title = "过期后调整为";
    field = downLevelTF;
  }
  // The field outlives its cells, so it is detached from the one that last held it before it goes
  // into another.
  field->removeFromSuperview();
  auto cell = fieldCell(title, field);
  cell->textLabel()->setTag(kTitleTag);
  cell->setAccessoryType(arrow ? platform::CellAccessory::DisclosureIndicator : platform::CellAccessory::None);
  if (indexPath.section == 0 && !arrow) cell->setSelectionStyle(platform::CellSelectionStyle::None);
  return cell;
}

// The condition here must match the one in viewForHeader, or the title would lose its space.
std::optional<double> MZStepTwoController::heightForHeader(platform::TableView&, long section) {
  return section == 1 && !timed() ? 30 : 0.01;
}

std::shared_ptr<platform::View> MZStepTwoController::viewForHeader(platform::TableView&, long section) {
  if (section == 1 && !timed()) return sectionViewWithContent("升级条件", 30, 20);
  return nullptr;
}

std::optional<double> MZStepTwoController::heightForFooter(platform::TableView&, long section) {
  if (section == 0) return timed() ? 50 : 60;
  if (section == 1) return timed() ? 34 : 60;
  return 10;
}

// The heights passed here repeat those of heightForFooter, such as 50 for a timed card's type and
// 34 for its term name, so change both together.
std::shared_ptr<platform::View> MZStepTwoController::viewForFooter(platform::TableView&, long section) {
  if (section == 0 && !timed()) return sectionViewWithContent("普通卡持有后永久有效，并按照升级条件累计自动升级享受相应会员权益", 60, 40);
  if (section == 0) return sectionViewWithContent("计时卡是具有期限性的会员卡，并且客户需购买才可以享受相应的权益", 50, 40);
  if (section == 1 && !timed()) return sectionViewWithContent("满足以上任意一条件，即可自动升级，若不设置升级条件可直接领取该会员卡", 60, 40);
  if (section == 1) return sectionViewWithContent("例：年费会员", 34, 23);
  return std::make_shared<platform::View>(platform::Rect(0, 0, screenWidth(), 10));
}

void MZStepTwoController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  if (readOnly() || !memberCard) return;
  isUpdate = true;
  if (indexPath.section == 0 && !canChooseType()) return;
  // Ending the edit first lets textFieldDidEndEditing store the typed value before a choice can
  // reload the table.
  hidekeyboard();
  if (indexPath.section == 0) return showTypeSheet();
  if (indexPath.section == 1 && !timed()) return showConditionAlert(indexPath.row);
  // Sections 1 and 2 of a timed card open nothing, as their fields take typing directly.
  if (indexPath.section == 3 && timed()) return showDownLevel(downLevelTF);
}

void MZStepTwoController::hidekeyboard() {
  tableView->endEditing(true);
  // The animation block captures the table itself, so it does not depend on the controller.
  auto table = tableView;
  platform::View::animate(0.35, [table] { table->scrollToTop(); });
}

void MZStepTwoController::showTypeSheet() {
  std::weak_ptr<MZStepTwoController> weak = self();
  auto sheet = std::make_shared<platform::AlertController>(std::nullopt, std::string("选择会员卡类型"),
                                                           platform::AlertController::Style::ActionSheet);
  for (const auto type : {MZMemberCardModel::kNormal, MZMemberCardModel::kTimed}) {
    sheet->addAction(std::make_shared<platform::AlertAction>(type == MZMemberCardModel::kNormal ? "普通卡" : "计时卡",
                                                             platform::AlertAction::Style::Default, [weak, type](auto&) {
                                                               auto self = weak.lock();
                                                               if (!self || !self->memberCard) return;
                                                               // The type decides the number of sections, 2 or 4,
                                                               // so the whole table is reloaded. Terms already
                                                               // entered stay on the card when it becomes a normal
                                                               // one.
                                                               self->memberCard->membercard_type = type;
                                                               self->tableView->reloadData();
                                                             }));
  }
  sheet->addAction(std::make_shared<platform::AlertAction>("取消", platform::AlertAction::Style::Cancel));
  presenter()->presentViewController(sheet, true);
}

void MZStepTwoController::showConditionAlert(long row) {
  static const char* const kTitles[] = {"累计交易笔数", "累计消费金额", "累计积分"};
  static const char* const kMessages[] = {"设置笔数为0则没限制条件", "设置金额为0则没限制条件", "设置积分为0则没限制条件"};
  // Guards the three-entry arrays here and in the confirm callback, which captures the same row.
  if (row < 0 || row > 2) return;
  auto alert = PLAlertView::alertViewWithTitle(kTitles[row], kMessages[row]);
  alert->addTextFieldWithType(PLAlertTextFieldTypePlain, [row](const PLAlertView::FieldList& fields) {
    if (fields.empty() || !fields[0]) return;
    fields[0]->setKeyboardType(row == 1 ? platform::KeyboardType::DecimalPad : platform::KeyboardType::NumberPad);
  });
  alert->setCancelButtonWithTitle("取消", nullptr);
  std::weak_ptr<MZStepTwoController> weak = self();
  // The alert keeps this callback, so a strong pointer back to it would form a cycle and neither
  // would be freed.
  std::weak_ptr<PLAlertView> weakAlert = alert;
  alert->addButtonWithTitle("确定", [weak, weakAlert, row] {
    auto self = weak.lock();
    auto shown = weakAlert.lock();
    if (!self || !shown || !self->memberCard) return;
    const auto& fields = shown->textFields();
    const std::string text = !fields.empty() && fields[0] ? fields[0]->text() : std::string();
    // Empty or non-numeric text is read as 0, which the alert's message describes as no condition.
    if (row == 0) self->memberCard->trade_limit = std::atoi(text.c_str());
    if (row == 1) self->memberCard->amount_limit = std::strtod(text.c_str(), nullptr);
    if (row == 2) self->memberCard->points_limit = std::atoi(text.c_str());
    const std::shared_ptr<platform::TextField> shownFields[] = {self->tradeTF, self->amountTF, self->pointsTF};
    // Shows the text as typed; the next draw formats it from the card, so an amount of "5" then
    // reads "5.00".
    shownFields[row]->setText(text);
  });
  alert->show();
}

// The list can be replaced while the picker is open, so a row past its end gets no title.
std::optional<std::string> MZStepTwoController::titleForRow(platform::PickerView&, long row, long) {
  if (row < 0 || static_cast<std::size_t>(row) >= levelArray.size()) return std::nullopt;
  return levelArray[static_cast<std::size_t>(row)].text;
}

void MZStepTwoController::showDownLevel(const std::shared_ptr<platform::TextField>& field) {
  auto me = self();
  levelPicker = std::make_shared<platform::PickerView>(platform::Rect(0, 20, screenWidth() - 16, 180));
  levelPicker->setTag(kLevelPickerTag);
  levelPicker->setDataSource(std::static_pointer_cast<platform::PickerViewDataSource>(me));
  levelPicker->setDelegate(std::static_pointer_cast<platform::PickerViewDelegate>(me));
  // The picker opens on the card's present level, or on the first row when none matches.
  long start = 0;
  for (std::size_t i = 0; i < levelArray.size(); ++i) {
    if (std::atoi(levelArray[i].value.c_str()) == term().downgrade_to) {
      start = static_cast<long>(i);
      break;
    }
  }
  levelPicker->selectRow(start, 0, false);
  // The title of eight line breaks makes room in the sheet for the picker laid over it.
  auto sheet = std::make_shared<platform::AlertController>(std::nullopt, std::string(8, '\n'),
                                                           platform::AlertController::Style::ActionSheet);
  sheet->view()->addSubview(levelPicker);
  sheet->addAction(std::make_shared<platform::AlertAction>("取消", platform::AlertAction::Style::Cancel));
  std::weak_ptr<MZStepTwoController> weak = me;
  std::weak_ptr<platform::TextField> weakField = field;
  sheet->addAction(std::make_shared<platform::AlertAction>("确定", platform::AlertAction::Style::Default, [weak, weakField](auto&) {
    auto self = weak.lock();
    auto field = weakField.lock();
    if (!self || !field || !self->levelPicker || !self->memberCard) return;
    // With no selections loaded there is nothing to take.
    const auto row = self->levelPicker->selectedRow(0);
    if (row < 0 || static_cast<std::size_t>(row) >= self->levelArray.size()) return;
    const auto& option = self->levelArray[static_cast<std::size_t>(row)];
    // Both halves are needed: checkMessage looks at the name shown, while the card keeps the
    // number, for example 2 from "2".
    field->setText(option.text);
    self->term().downgrade_to = std::atoi(option.value.c_str());
  }));
  presenter()->presentViewController(sheet, true);
}

void MZStepTwoController::alertShowWithTitle(const std::string& message) {
  PLAlertView::showAlertViewWithTitle("", message, "知道了", {}, nullptr);
}

std::optional<std::string> MZStepTwoController::checkMessage(const MZMemberCardModel& card, const std::string& stockShown,
                                                             const std::string& levelShown) {
  if (!card.isTimed()) return std::nullopt;
  // Works on a copy, with a default term when the card has none, so unlike term() it leaves the
  // card unchanged.
  const MZMemberCardSkuModel term = card.membercard_skus.empty() ? MZMemberCardSkuModel{} : card.membercard_skus.front();
  if (term.name.empty() || BlankAddition::isBlankString(term.name)) return std::string("会员期限不能为空");
  if (term.days < 1) return std::string("天数必须大于0");
  if (term.price < 0.01) return std::string("价格最低为0.01");
  // A blank field is stored as 0, which the next check lets through, so blankness is judged by the
  // text shown.
  if (stockShown.empty()) return std::string("库存不能为空");
  if (term.stock < 0) return std::string("库存不能为负数");
  // The stored number alone cannot tell whether a level was picked, so the shown name decides.
  if (levelShown.empty()) return std::string("请选择会员卡到期后需要调整到哪个等级");
  return std::nullopt;
}

// True means the step is not complete. A missing card also gives true, but without an alert.
bool MZStepTwoController::chectEmpty() {
  if (!memberCard) return true;
  const auto message = checkMessage(*memberCard, stockTF ? stockTF->text() : std::string(), downLevelTF ? downLevelTF->text() : std::string());
  if (message) alertShowWithTitle(*message);
  return message.has_value();
}

void MZStepTwoController::textFieldDidBeginEditing(platform::TextField& field) {
  isUpdate = true;
  auto cell = getTableviewCell(field.shared_from_this());
  if (!cell || !tableView) return;
  auto path = tableView->indexPathForCell(*cell);
  if (!path) return;
  // Turns the row's bottom from table to view coordinates. With maxY 560, scroll offset 60 and
  // table top 0, bottom is 500; in a view 667 high the keyboard starts at 451, so overlap is 49.
  // Zero or less means the row is already visible.
  const double bottom = tableView->rectForRow(*path).maxY() - tableView->contentOffset().y + tableView->frame().y();
  const double overlap = bottom - (view()->bounds().height() - kKeyboardHeight);
  if (overlap <= 0) return;
  auto table = tableView;
  platform::View::animate(0.35, [table, overlap] { table->setContentOffset(platform::Point(0, 44 + overlap)); });
}

void MZStepTwoController::textFieldDidEndEditing(platform::TextField& field) {
  // Without this test, term() would add a term to a normal card.
  if (!timed()) return;
  const std::string text = field.text();
  if (&field == termNameTF.get()) term().name = text;
  // Blank or non-numeric text becomes 0, which checkMessage refuses for days and likewise for the
  // price below.
  if (&field == daysTF.get()) term().days = std::atoi(text.c_str());
  if (&field == priceTF.get()) term().price = std::strtod(text.c_str(), nullptr);
  if (&field == stockTF.get()) term().stock = std::atoi(text.c_str());
}

bool MZStepTwoController::textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                                          const std::string& replacement) {
  // The term's name is free text; only the numbers are filtered.
  if (&field == termNameTF.get()) return true;
  return MZTextVerify::shouldChangeCharactersWithTextField(field, {range.location, range.length}, replacement, 2);
}
