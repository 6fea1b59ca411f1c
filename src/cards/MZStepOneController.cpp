/*
 * Edits the basic settings of a card: name, level, discount, postage and background. viewDidLoad
 * builds the controls and five fixed cells once from memberCard, and the table methods only hand
 * those cells out. Text reaches the card when a field ends editing, level and postage when a sheet
 * is confirmed, and the background through a pushed chooser that calls refreshBackground. Controls
 * and card are updated separately, so each handler has to write both. The base class does the
 * saving and relies on isUpdate and chectEmpty.
 */
#include "cards/MZStepOneController.h"

#include <cstdlib>

#include "cards/MZCardBGController.h"
#include "cards/MZCreateCardSupport.h"
#include "media/UIImage+MZVAddition.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableViewCell.h"
#include "service/BlankAddition.h"
#include "service/MZTextVerify.h"
#include "ui/MZBlockActionSheet.h"
#include "ui/MZColorManager.h"

using namespace create_card;

std::shared_ptr<MZStepOneController> MZStepOneController::self() {
  return std::static_pointer_cast<MZStepOneController>(shared_from_this());
}

// Rounds up to the next ten: 10 gives level 1, 11 gives 2, and 35 gives (35 - 1) / 10 + 1 = 4
// while the card keeps its 35. Only values outside 1 to 99 are written back, as 10 or 100, so
// merely showing the level can change the card.
int MZStepOneController::switchLevel(std::int32_t levelNum) {
  if (levelNum <= 0) {
    if (memberCard) memberCard->level_num = 10;
    return 1;
  }
  if (levelNum >= 100) {
    if (memberCard) memberCard->level_num = 100;
    return 10;
  }
  return (levelNum - 1) / 10 + 1;
}

std::optional<std::string> MZStepOneController::checkMessage(const MZMemberCardModel& card) {
  if (card.name.empty() || BlankAddition::isBlankString(card.name)) return std::string("会员卡名称不能为空");
  // The limit counts UTF-16 units, so a common Chinese character counts as one although it takes
  // three bytes in UTF-8, and most emoji count as two.
  if (platform::utf16Length(card.name) > 18) return std::string("会员名称不能超过18个字符");
  // strtod gives 0 for an empty text, so a discount left blank passes the range check, as the hint
  // under the field promises. "9.5" passes and "10.5" is refused.
  const double discount = std::strtod(card.discount.c_str(), nullptr);
  if (discount < 0 || discount > 10) return std::string("折扣必须在0-10.0之间");
  return std::nullopt;
}

bool MZStepOneController::chectEmpty() {
  if (!memberCard) return true;
  const auto message = checkMessage(*memberCard);
  if (message) showCheckMessage(*message);
  return message.has_value();
}

void MZStepOneController::viewDidLoad() {
  // The base creates tableView, which the reload at the end needs.
  MZStepBaseController::viewDidLoad();
  auto me = self();
  auto delegate = std::static_pointer_cast<platform::TextFieldDelegate>(std::static_pointer_cast<MZStepBaseController>(me));
  // One branch is a temporary, so the expression yields a copy that the reference keeps alive.
  // What switchLevel writes to memberCard below does not show up in card.
  const auto& card = memberCard ? *memberCard : MZMemberCardModel{};
  cardNameTF = std::make_shared<platform::TextField>();
  cardNameTF->setPlaceholder("请输入会员卡名称");
  cardNameTF->setText(card.name);
  cardNameTF->setDelegate(delegate);
  cardLevelTF = std::make_shared<platform::TextField>();
  // The level and postage fields are for display only; their touches go to the row, and
  // didSelectRow opens the sheet.
  cardLevelTF->setUserInteractionEnabled(false);
  cardLevelTF->setText(std::to_string(switchLevel(card.level_num)) + "级");
  cardDiscountTF = std::make_shared<platform::TextField>();
  cardDiscountTF->setPlaceholder("请输入折扣");
  cardDiscountTF->setText(card.discount);
  cardDiscountTF->setDelegate(delegate);
  postWayTF = std::make_shared<platform::TextField>();
  postWayTF->setUserInteractionEnabled(false);
  postWayTF->setText(card.is_postage_free == 1 ? kPostageFree : kNoPostageFree);
  bgIV = std::make_shared<platform::ImageView>(platform::Rect(0, 0, 60, 34));
  // A picture address wins over a colour, with a plain green image as the placeholder; with
  // neither, the preview stays empty for now.
  if (memberCard && memberCard->membercard_style && memberCard->membercard_style->front_img_url &&
      !memberCard->membercard_style->front_img_url->empty()) {
    bgIV->setImageWithURL(*memberCard->membercard_style->front_img_url,
                          imageFromColor(platform::Color::rgb255(85, 189, 71), bgIV->bounds().size));
  } else if (memberCard && memberCard->membercard_style && !memberCard->membercard_style->background_color_value.empty()) {
    bgIV->setImage(imageFromColor(MZColorManager::getColorFromColorString(memberCard->membercard_style->background_color_value),
                                  bgIV->bounds().size));
  }
  if (readOnly()) {
    cardNameTF->setEnabled(false);
    cardDiscountTF->setEnabled(false);
    postWayTF->setEnabled(false);
  }
  // The position is the level minus one, and each entry must begin with its number followed by
  // "级", because showLevel reads the number back out of the text.
  levelArray = {"1级(最低)", "2级", "3级", "4级", "5级", "6级", "7级", "8级", "9级", "10级(最高)"};
  // The order is fixed: didSelectRow, the footer methods and the row counts in the header all
  // address these groups by number.
  cells_ = {{fieldCell("会员卡名称", cardNameTF), fieldCell("会员卡等级", cardLevelTF)},
            {fieldCell("折扣", cardDiscountTF)},
            {fieldCell("包邮", postWayTF)},
            {fieldCell("卡片背景", bgIV)}};
  cells_[0][1]->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  cells_[2][0]->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  cells_[3][0]->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  // The table existed before the cells did, so it has to ask for its rows again.
  tableView->reloadData();
}

std::shared_ptr<platform::TableViewCell> MZStepOneController::cellForRow(platform::TableView&, platform::IndexPath indexPath) {
  const auto section = static_cast<std::size_t>(indexPath.section);
  const auto row = static_cast<std::size_t>(indexPath.row);
  // The same cells are handed out each time instead of being reused for other rows, since each one
  // holds a live control. An index outside the layout gets an empty cell.
  if (section < cells_.size() && row < cells_[section].size()) return cells_[section][row];
  return std::make_shared<platform::TableViewCell>();
}

void MZStepOneController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  if (readOnly()) return;
  // Stores the text of a field still being edited before a sheet or another screen takes over.
  table.endEditing(true);
  // Set before anything is chosen, so save and back treat the tap itself as a change.
  isUpdate = true;
  if (indexPath.section == 0 && indexPath.row == 1) return showLevel();
  if (indexPath.section == 2) return showPostage();
  if (indexPath.section == 3) return showBackground();
}

std::optional<double> MZStepOneController::heightForFooter(platform::TableView&, long section) {
  if (section != 1) return 0.01;
  // The discount hint wraps on screens up to 320 points wide and needs the taller footer there.
  return screenWidth() <= 320 ? 48 : 35;
}

std::shared_ptr<platform::View> MZStepOneController::viewForFooter(platform::TableView&, long section) {
  if (section != 1) return nullptr;
  return sectionViewWithContent(kDiscountHint, 48, screenWidth() <= 320 ? 40 : 25);
}

bool MZStepOneController::textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                                          const std::string& replacement) {
  // Only the discount is a number; a name is free text ("0元体验卡", "V1.0.1卡").
  if (&field != cardDiscountTF.get()) return true;
  // The verifier sees the edit before it is applied, and its answer decides whether the typed text
  // gets in.
  return MZTextVerify::shouldChangeCharactersWithTextField(field, {range.location, range.length}, replacement, 2);
}

// The card is written here and not at each key press, so code that reads name or discount from it
// must end the edit first.
void MZStepOneController::textFieldDidEndEditing(platform::TextField& field) {
  isUpdate = true;
  if (!memberCard) return;
  if (&field == cardNameTF.get()) memberCard->name = field.text();
  if (&field == cardDiscountTF.get()) memberCard->discount = field.text();
}

std::optional<std::string> MZStepOneController::titleForRow(platform::PickerView&, long row, long) {
  if (row < 0 || static_cast<std::size_t>(row) >= levelArray.size()) return std::nullopt;
  return levelArray[static_cast<std::size_t>(row)];
}

void MZStepOneController::showLevel() {
  auto me = self();
  levelPicker = std::make_shared<platform::PickerView>(platform::Rect(0, 20, screenWidth() - 16, 180));
  levelPicker->setTag(kLevelPickerTag);
  levelPicker->setDataSource(std::static_pointer_cast<platform::PickerViewDataSource>(me));
  levelPicker->setDelegate(std::static_pointer_cast<platform::PickerViewDelegate>(me));
  // Rows count from 0 and levels from 1: a level_num of 70 is level 7 and selects row 6.
  levelPicker->selectRow(switchLevel(memberCard ? memberCard->level_num : 10) - 1, 0, false);
  // The eight line breaks are a message with nothing to read; they stretch the sheet to make room
  // for the picker laid over it.
  auto sheet = std::make_shared<platform::AlertController>(std::nullopt, std::string(8, '\n'),
                                                           platform::AlertController::Style::ActionSheet);
  sheet->view()->addSubview(levelPicker);
  sheet->addAction(std::make_shared<platform::AlertAction>("取消", platform::AlertAction::Style::Cancel));
  std::weak_ptr<MZStepOneController> weak = me;
  sheet->addAction(std::make_shared<platform::AlertAction>("确定", platform::AlertAction::Style::Default, [weak](auto&) {
    auto self = weak.lock();
    if (!self || !self->levelPicker || !self->memberCard) return;
    const auto row = self->levelPicker->selectedRow(0);
    if (row < 0 || static_cast<std::size_t>(row) >= self->levelArray.size()) return;
    const auto& text = self->levelArray[static_cast<std::size_t>(row)];
    // Cutting at "级" turns "10级(最高)" into "10", stored below as 100, and "1级(最低)" into "1", stored
    // as 10.
    const auto number = text.substr(0, text.find("级"));
    self->cardLevelTF->setText(number + "级");
    self->memberCard->level_num = std::atoi(number.c_str()) * 10;
  }));
  presenter()->presentViewController(sheet, true);
}

void MZStepOneController::showPostage() {
  // Only the opposite of the current setting is offered, and the current setting is read from the
  // field's text.
  const std::string option = postWayTF->text() == kPostageFree ? kNoPostageFree : kPostageFree;
  std::weak_ptr<MZStepOneController> weak = self();
  auto sheet = MZBlockActionSheet::initWithTitle(
      "",
      [weak, option](long index) {
        auto self = weak.lock();
        // Index 0 is the single option; any other index leaves the field and the card as they
        // were.
        if (!self || index != 0 || !self->memberCard) return;
        self->postWayTF->setText(option);
        self->memberCard->is_postage_free = option == kPostageFree ? 1 : 0;
      },
      std::string("取消"), std::nullopt, option);
  sheet->showInView(presenter()->view());
}

void MZStepOneController::showBackground() {
  auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, "cardBg");
  auto navigation = pushingNavigation();
  // Both the screen and a navigation controller are needed, so this gives up before anything is
  // set on the chooser.
  if (!made || !navigation) return;
  if (auto chooser = std::dynamic_pointer_cast<MZCardBGController>(*made)) {
    chooser->setMemberCard(memberCard);
    std::weak_ptr<MZStepOneController> weak = self();
    // The callback carries no data: refreshBackground reads the result from memberCard.
    chooser->setBackReloadBG([weak] {
      if (auto me = weak.lock()) me->refreshBackground();
    });
  }
  navigation->pushViewController(*made, true);
}

void MZStepOneController::refreshBackground() {
  if (!memberCard || !bgIV) return;
  const auto& style = memberCard->membercard_style;
  // A picture not yet uploaded comes first, since the address and the colour may still describe
  // the previous background.
  if (memberCard->bgImage) {
    // The view gets an Image object of its own, so it still has one after a save resets bgImage.
    bgIV->setImage(std::make_shared<platform::Image>(*memberCard->bgImage));
  } else if (style && style->front_img_url && !style->front_img_url->empty()) {
    bgIV->setImageWithURL(*style->front_img_url, MZColorManager::imageForDefaultImage());
  } else {
    bgIV->setImage(imageFromColor(MZColorManager::getColorFromColorString(style ? style->background_color_value : std::string()),
                                  bgIV->bounds().size));
  }
}
