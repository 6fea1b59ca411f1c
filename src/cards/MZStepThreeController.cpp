/*
 * Edits a card's service phone, activation, stores and notes. The controls are made once in
 * viewDidLoad, while cellForRow builds a new cell around them on each call and fills them from
 * memberCard, so the card is the source of what is shown. Choices run from didSelectRow through
 * offer, which shows a sheet, to chose, which writes the card; a choice of particular stores goes
 * on to showStores. The layout depends on timed(), which decides between four sections and two,
 * and on notesSection(), which places the notes.
 */
#include "cards/MZStepThreeController.h"

#include <regex>

#include "cards/MZCreateCardSupport.h"
#include "cards/MZDoorShopListController.h"
#include "cards/MZStepTwoController.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableViewCell.h"
#include "service/BlankAddition.h"

using namespace create_card;

std::shared_ptr<MZStepThreeController> MZStepThreeController::self() {
  return std::static_pointer_cast<MZStepThreeController>(shared_from_this());
}

bool MZStepThreeController::isMobileNumber(const std::string& text) {
  // The phone is optional, so an empty text counts as valid.
  if (text.empty()) return true;
  // Built once, on the first call, since compiling a regex is costly. The last pattern takes
  // landlines: 0, an area code of two or three digits, then seven or eight digits, with no dash or
  // space.
  static const std::regex kPatterns[] = {
      std::regex(R"(^1(3[0-9]|5[0-35-9]|8[025-9])\d{8}$)"),
      std::regex(R"(^1(34[0-8]|(3[5-9]|5[017-9]|8[278])\d)\d{7}$)"),
      std::regex(R"(^1((33|53|8[09])[0-9]|349)\d{7}$)"),
      std::regex(R"(^1(3[0-2]|5[256]|8[56])\d{8}$)"),
      std::regex(R"(^0(10|2[0-5789]|\d{3})\d{7,8}$)"),
  };
  for (const auto& pattern : kPatterns) {
    if (std::regex_match(text, pattern)) return true;
  }
  return false;
}

// The first failing check wins, so a card with blank notes and a wrong phone is told about the
// notes first.
std::optional<std::string> MZStepThreeController::checkMessage(const MZMemberCardModel& card) {
  if (card.describe.empty() || BlankAddition::isBlankString(card.describe)) return std::string("使用须知不能为空");
  // Counted in UTF-16 units: 300 common Chinese characters pass although they take 900 bytes in
  // UTF-8.
  if (platform::utf16Length(card.describe) > 300) return std::string("使用须知不超过300个字符");
  if (!isMobileNumber(card.service_tel)) return std::string("请输入正确的号码");
  return std::nullopt;
}

bool MZStepThreeController::chectEmpty() {
  if (!memberCard) return true;
  const auto message = checkMessage(*memberCard);
  if (message) showCheckMessage(*message);
  return message.has_value();
}

void MZStepThreeController::viewDidLoad() {
  MZStepBaseController::viewDidLoad();
  auto base = std::static_pointer_cast<MZStepBaseController>(self());
  auto delegate = std::static_pointer_cast<platform::TextFieldDelegate>(base);
  telTF = std::make_shared<platform::TextField>();
  telTF->setTag(MZStepTwoController::kValueTag);
  telTF->setKeyboardType(platform::KeyboardType::PhonePad);
  telTF->setDelegate(delegate);
  activeTF = std::make_shared<platform::TextField>();
  doorShopTF = std::make_shared<platform::TextField>();
  // These two only display a choice; with touches off, a tap reaches the row and didSelectRow
  // opens the sheet.
  for (const auto& field : {activeTF, doorShopTF}) {
    field->setTag(MZStepTwoController::kValueTag);
    field->setUserInteractionEnabled(false);
    field->setDelegate(delegate);
  }
  notesTV = std::make_shared<platform::TextView>();
  notesTV->setTag(MZStepTwoController::kValueTag);
  notesTV->setDelegate(std::static_pointer_cast<platform::TextViewDelegate>(self()));
  if (readOnly()) {
    for (const auto& field : {telTF, activeTF, doorShopTF}) field->setEnabled(false);
    notesTV->setEditable(false);
  }
  tableView->reloadData();
}

long MZStepThreeController::numberOfSections(platform::TableView&) { return timed() ? 4 : 2; }

std::optional<double> MZStepThreeController::heightForRow(platform::TableView&, platform::IndexPath indexPath) {
  // The notes row fits its text view exactly: 155 points high with a margin of 5 above and below.
  return indexPath.section == notesSection() ? 165 : 44;
}

std::optional<double> MZStepThreeController::heightForHeader(platform::TableView&, long section) {
  return section == notesSection() ? 30 : 0.01;
}

std::shared_ptr<platform::View> MZStepThreeController::viewForHeader(platform::TableView&, long section) {
  return section == notesSection() ? sectionViewWithContent("使用须知", 30, 30) : nullptr;
}

std::shared_ptr<platform::TableViewCell> MZStepThreeController::cellForRow(platform::TableView&, platform::IndexPath indexPath) {
  // The card must be set before the table asks for a row, as it is read here without a check.
  const auto& card = *memberCard;
  // Tested first because the notes do not have a fixed number; the numbers further down apply to
  // the remaining rows.
  if (indexPath.section == notesSection()) {
    auto cell = std::make_shared<platform::TableViewCell>();
    // There is a single text view for all the cells ever built, so it is taken out of the old cell
    // before it goes into the new one.
    notesTV->removeFromSuperview();
    notesTV->setFrame(platform::Rect(10, 5, screenWidth() - 20, 155));
    if (card.describe.empty()) {
      // The placeholder is ordinary text in grey, so the text view's content must not be taken for
      // the notes until an edit has begun and cleared it.
      notesTV->setText(kNotesPlaceholder);
      notesTV->setTextColor(platform::Color::rgb(0.6, 0.6, 0.6));
    } else {
      notesTV->setText(card.describe);
      notesTV->setTextColor(platform::Color::rgb255(34, 34, 34));
    }
    cell->contentView()->addSubview(notesTV);
    return cell;
  }
  std::shared_ptr<platform::TextField> field;
  std::string title;
  if (indexPath.section == 0) {
    title = "客服电话";
    field = telTF;
    // Overwrites what the field shows with the card's value, so typing not yet stored would be
    // lost if the table were reloaded during an edit.
    telTF->setText(card.service_tel);
  } else if (indexPath.section == 1) {
    title = "激活方式";
    field = activeTF;
    // No activation is shown as an empty field, which resetActiveWay then reads as not active.
    activeTF->setText(card.is_need_activate == 1 ? kActivate : "");
  } else {
    title = "门店设置";
    field = doorShopTF;
    // The count matters only for type 1: with three stores listed the field reads "适用3家店铺". Other
    // types have a fixed text.
    doorShopTF->setText(card.apply_type == 1 ? "适用" + std::to_string(card.store_list.size()) + "家店铺"
                                             : getDoorShopTypeString(static_cast<std::uint64_t>(card.apply_type)));
  }
  field->removeFromSuperview();
  auto cell = fieldCell(title, field);
  cell->textLabel()->setTag(MZStepTwoController::kTitleTag);
  // The phone is typed in place; the other rows lead to a choice and carry an arrow.
  if (indexPath.section != 0) cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  return cell;
}

void MZStepThreeController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  // Ends a running edit first, so the phone or notes reach the card before anything else happens.
  view()->endEditing(true);
  table.deselectRow(indexPath, true);
  if (!memberCard) return;
  if (readOnly()) {
    // Customer service may look at the chosen stores, nothing more.
    if (timed() && indexPath.section == 2 && memberCard->apply_type == 1) showStores(false);
    return;
  }
  isUpdate = true;
  // The section numbers below are meant for the timed layout only.
  if (!timed()) return;
  if (indexPath.section == 1) return resetActiveWay();
  if (indexPath.section == 2) return resetDoorShop();
}

// Shows the options in one of two kinds of sheet, depending on the system version. Both report the
// chosen option by its text to chose, so callers need not know which one was shown.
void MZStepThreeController::offer(const std::optional<std::string>& text, const std::vector<std::string>& options, long tag) {
  if (platform::Application::shared().systemVersionNumber() <= 8.0) {
    auto sheet = std::make_shared<platform::ActionSheet>(text.value_or(""), std::string("取消"), std::nullopt, options);
    sheet->setTag(tag);
    sheet->setDelegate(std::static_pointer_cast<platform::ActionSheetDelegate>(self()));
    sheet->showInView(presenter()->view());
    return;
  }
  auto sheet = std::make_shared<platform::AlertController>(std::nullopt, text, platform::AlertController::Style::ActionSheet);
  // The actions do not keep the controller alive, and a choice made after it has gone is dropped.
  std::weak_ptr<MZStepThreeController> weak = self();
  for (const auto& option : options) {
    sheet->addAction(std::make_shared<platform::AlertAction>(option, platform::AlertAction::Style::Default, [weak, option](auto&) {
      if (auto self = weak.lock()) self->chose(option);
    }));
  }
  sheet->addAction(std::make_shared<platform::AlertAction>("取消", platform::AlertAction::Style::Cancel));
  presenter()->presentViewController(sheet, true);
}

void MZStepThreeController::actionSheetClickedButtonAtIndex(platform::ActionSheet& sheet, long index) {
  // Cancel has a title too, so it is filtered out by index before titles are looked at.
  if (index == sheet.cancelButtonIndex()) return;
  chose(sheet.buttonTitleAtIndex(index));
}

// These texts are matched literally in chose, so a change of wording has to be made in both
// places.
void MZStepThreeController::resetDoorShop() { offer(std::string("选择适用门店"), {"指定店铺", "仅商家版使用", "无店铺限制"}, 101); }

void MZStepThreeController::resetActiveWay() {
  // Offers only the opposite of what the field shows, as a sheet with one option besides cancel.
  offer(std::nullopt, {activeTF->text() == kActivate ? kNoActivate : kActivate}, 0);
}

// Tells the choices apart by their text alone, which lets one method serve both the activation
// sheet and the store sheet; an unknown text changes nothing.
void MZStepThreeController::chose(const std::string& option) {
  if (!memberCard) return;
  if (option == kActivate || option == kNoActivate) {
    const bool activate = option == kActivate;
    activeTF->setText(activate ? kActivate : "");
    memberCard->is_need_activate = activate ? 1 : 0;
  } else if (option == "指定店铺") {
    // Nothing is written to the card yet: the type becomes 1 only when the list returns stores, so
    // going back without choosing keeps the old scope.
    showStores(true);
  } else if (option == "仅商家版使用") {
    applyScope(2);
  } else if (option == "无店铺限制") {
    applyScope(3);
  }
}

// Callers must have checked memberCard. The list is emptied because only type 1 refers to
// particular stores; type 3 takes its text from the fallback in getDoorShopTypeString.
void MZStepThreeController::applyScope(std::int32_t applyType) {
  memberCard->apply_type = applyType;
  memberCard->store_list.clear();
  doorShopTF->setText(getDoorShopTypeString(static_cast<std::uint64_t>(applyType)));
}

void MZStepThreeController::textFieldDidBeginEditing(platform::TextField& field) {
  isUpdate = true;
  avoidKeyboard(field.shared_from_this(), 10);
}

void MZStepThreeController::textFieldDidEndEditing(platform::TextField& field) {
  // Only the phone is typed by hand; the activation and store fields are written by chose and its
  // helpers.
  if (&field == telTF.get() && memberCard) memberCard->service_tel = field.text();
}

void MZStepThreeController::textViewDidBeginEditing(platform::TextView& text) {
  isUpdate = true;
  avoidKeyboard(text.shared_from_this(), -20);
  // Clears the placeholder before typing starts, so it cannot become part of the notes.
  if (text.text() == kNotesPlaceholder) {
    text.setText("");
    text.setTextColor(platform::Color::rgb255(34, 34, 34));
  }
}

void MZStepThreeController::textViewDidEndEditing(platform::TextView& text) {
  if (!memberCard) return;
  // The card takes the text before the placeholder is put back; in the other order an empty note
  // would be stored as the placeholder.
  memberCard->describe = text.text();
  if (text.text().empty()) {
    text.setText(kNotesPlaceholder);
    text.setTextColor(platform::Color::rgb(0.6, 0.6, 0.6));
  }
}

// Scrolls the table when the keyboard would cover the edited row. Were kKeyboardHeight 250, a
// table 500 high with a row ending at 400 would give 500 - 400 - 250 = -150, and with a base of 10
// the offset becomes 10 + 150 = 160.
void MZStepThreeController::avoidKeyboard(const std::shared_ptr<platform::View>& edited, double base) {
  auto cell = getTableviewCell(edited);
  if (!cell || !tableView) return;
  auto path = tableView->indexPathForCell(*cell);
  if (!path) return;
  const double shortfall = tableView->bounds().height() - tableView->rectForRow(*path).maxY() - kKeyboardHeight;
  // Zero or more means the row already ends above the keyboard, so the table stays where it is.
  if (shortfall >= 0) return;
  // The animation holds the table itself, so it does not depend on the controller still being
  // there.
  auto table = tableView;
  const double x = table->contentOffset().x;
  platform::View::animate(0.35, [table, x, base, shortfall] { table->setContentOffset(platform::Point(x, base - shortfall)); });
}
// With choosing false the list opens without a callback, so nothing picked there can reach this
// card.
void MZStepThreeController::showStores(bool choosing) {
  auto made = platform::ScreenRegistry::shared().instantiate(MZDoorShopListController::kStoryboard, MZDoorShopListController::kIdentifier);
  auto chooser = made ? std::dynamic_pointer_cast<MZDoorShopListController>(*made) : nullptr;
  auto navigation = pushingNavigation();
  if (!chooser || !navigation || !memberCard) return;
  // Hands over the stores already on the card, so the list can start from them.
  chooser->doorShopList = memberCard->store_list;
  if (choosing) {
    std::weak_ptr<MZStepThreeController> weak = self();
    chooser->selectedBlock = [weak](const std::vector<MZMemberCardDoorShopModel>& stores) {
      auto self = weak.lock();
      if (!self || !self->memberCard) return;
      // List and type change together, because cellForRow shows the list's size only when the type
      // is 1.
      self->memberCard->store_list = stores;
      self->memberCard->apply_type = 1;
      self->doorShopTF->setText("适用" + std::to_string(stores.size()) + "家门店");
    };
  }
  navigation->pushViewController(chooser, true);
}
