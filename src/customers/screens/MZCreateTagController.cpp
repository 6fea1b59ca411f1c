/*
 * Shows one customer tag as a form with a name, three optional limits and a member count, and
 * sends it to the customer setting service as an add, an update or a delete. viewDidLoad builds
 * the controls once, fills them from currTag if there is one, and the table then places them in
 * rows. getNewTag reads the controls back into theNewTag; hasChanges calls it, so both saving and
 * going back judge the current input. The member row leads to a page made by a function that has
 * to be registered through setTagMembersScreen.
 */
#include "customers/screens/MZCreateTagController.h"

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "customers/MZCustomerSettingService.h"
#include "customers/MZLimitText.h"
#include "platform/foundation/Hook.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "service/MZModelCompare.h"
#include "service/MZTextVerify.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZBlockActionSheet.h"
#include "ui/MZColorManager.h"
#include "ui/MZFormSave.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

namespace {

// Shared by caption and cellForRow, so a wider caption moves the fields along with it.
constexpr double kCaptionWidth = 110;

// Holds the maker of the members page for the whole program, not for one screen, so a single
// registration serves each tag form opened later.
platform::Hook<std::shared_ptr<platform::ViewController>(std::int32_t, const std::string&)> tagMembersScreen("customer tag members");

// Also used for the name field. The delegate is left to the caller, because the name must not pass
// through the number check.
std::shared_ptr<platform::TextField> conditionField(const std::string& placeholder, platform::KeyboardType keyboard) {
  auto field = std::make_shared<platform::TextField>();
  field->setPlaceholder(placeholder);
  field->setKeyboardType(keyboard);
  field->setTextAlignment(platform::TextAlignment::Right);
  field->setFont(platform::Font::system(15));
  return field;
}

std::shared_ptr<platform::Label> caption(const std::string& text) {
  auto label = std::make_shared<platform::Label>(platform::Rect(15, 0, kCaptionWidth, 44));
  label->setText(text);
  label->setFont(platform::Font::system(16));
  label->setTextColor(platform::Color::rgb255(80, 80, 80));
  return label;
}

// Empty text counts as blank, since the search then finds nothing. Only space, tab, carriage
// return and line feed are skipped: "  " is blank, " a" is not.
bool isBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

// Level 0 is barred only from changing an existing tag; without currTag the form stays editable at
// that level.
bool MZCreateTagController::isReadOnly() const { return currTag && MZShopRights::shared().level() == 0; }

void MZCreateTagController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle(currTag ? "编辑标签" : "新建标签");
  view()->setBackgroundColor(MZColorManager::getColorFromColorString("#F3F4F5"));
  navigationItem().setBackBarButtonItem(std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  auto self = std::static_pointer_cast<MZCreateTagController>(shared_from_this());
  // The button actions capture this weak pointer. The screen owns the save button, so a strong
  // capture there would keep both alive for good.
  std::weak_ptr<MZCreateTagController> weak = self;
  const double width = view()->bounds().width();

  tagNameTF = conditionField("请输入标签名称", platform::KeyboardType::Default);
  dealNumTF = conditionField("成交笔数", platform::KeyboardType::NumberPad);
  buyMoneyTF = conditionField("购买金额（元）", platform::KeyboardType::DecimalPad);
  integralReachTF = conditionField("积分", platform::KeyboardType::NumberPad);
  // The name field is left out, so its text is not checked while typing.
  for (const auto& field : {dealNumTF, buyMoneyTF, integralReachTF})
    field->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self));
  memberLabel = std::make_shared<platform::Label>();
  memberLabel->setFont(platform::Font::system(15));
  memberLabel->setTextColor(platform::Color::rgb255(153, 153, 153));
  memberLabel->setTextAlignment(platform::TextAlignment::Right);

  saveBtn = std::make_shared<platform::Button>();
  saveBtn->setFrame(platform::Rect(15, 20, width - 30, 44));
  saveBtn->setTitle(std::string("保存"));
  saveBtn->setTitleColor(platform::Color::whiteColor());
  saveBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto screen = weak.lock()) screen->saveData();
  });
  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, 84));
  footer->addSubview(saveBtn);

  // A reader has no menu either, so deleteTag cannot be reached from here.
  if (isReadOnly()) {
    for (const auto& field : {tagNameTF, dealNumTF, buyMoneyTF, integralReachTF}) field->setEnabled(false);
    saveBtn->setHidden(true);
  } else {
    if (currTag) {
      navigationItem().setRightBarButtonItem(MZBarButtonItem::pictureItem(
          "card_more", "更多", platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
            if (auto screen = weak.lock()) screen->deleteTag();
          }));
    }
    saveBtn->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(255, 80, 80)));
    saveBtn->layer().setCornerRadius(4);
    saveBtn->setClipsToBounds(true);
  }
  navigationItem().setLeftBarButtonItem(
      MZBarButtonItem::initImgLeftBarBtnWithSelector(MZBarButtonItem::action(&MZCreateTagController::backAction), self));

  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Grouped);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->setSeparatorInset({0, 15, 0, 0});
  tableView->setLayoutMargins({0, 15, 0, 0});
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  tableView->setTableFooterView(footer);
  view()->addSubview(tableView);
  // The fields have to be filled before getNewTag reads them, or theNewTag would start out blank
  // for an existing tag.
  if (currTag) fillFields();
  theNewTag = getNewTag();
  tableView->reloadData();
}

// Needs currTag. A limit below 1 is shown as an empty field, so the placeholder appears instead of
// a 0: trade_limit 0 gives "", 5 gives "5".
void MZCreateTagController::fillFields() {
  const auto& tag = *currTag;
  tagNameTF->setText(tag.name);
  dealNumTF->setText(tag.trade_limit < 1 ? std::string() : std::to_string(tag.trade_limit));
  // Read exactly: a float would show 999999.99 as 1000000.00.
  const auto amount = MZLimitText::twoDecimalText(tag.amount_limit);
  // The amount is compared after formatting, so different spellings of zero all end up as an empty
  // field.
  buyMoneyTF->setText(amount == "0.00" ? std::string() : amount);
  integralReachTF->setText(tag.points_limit < 1 ? std::string() : std::to_string(tag.points_limit));
  memberLabel->setText(std::to_string(tag.user_count) + "人");
  // With no members the row has no arrow, and cellForRow uses this value as the right margin of
  // the count.
  if (tag.user_count == 0) tailSpaceConstraint = 15;
}

// Makes a new cell on each call and puts the long-lived controls into it, so input outlasts a
// reload.
std::shared_ptr<platform::TableViewCell> MZCreateTagController::cellForRow(platform::TableView& table, platform::IndexPath indexPath) {
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "tagEditorCell");
  const double width = table.bounds().width();
  cell->setFrame(platform::Rect(0, 0, width, 44));
  cell->setSelectionStyle(platform::CellSelectionStyle::None);
  cell->setSeparatorInset({0, 15, 0, 0});
  cell->setLayoutMargins({0, 15, 0, 0});
  // In a table 375 wide the field starts at 15 + 110 = 125, is 375 - 110 - 30 = 235 wide and ends
  // at 360, which leaves 15 on the right.
  const platform::Rect fieldFrame(15 + kCaptionWidth, 0, width - kCaptionWidth - 30, 44);
  if (indexPath.section == 0) {
    cell->contentView()->addSubview(caption("标签名称"));
    tagNameTF->setFrame(fieldFrame);
    cell->contentView()->addSubview(tagNameTF);
  } else if (indexPath.section == 1) {
    // The captions and the fields below are matched by position, and the row indexes both without
    // a check. A new condition needs an entry in each array, and section 1 must not report more
    // rows than they hold.
    static const char* const kCaptions[] = {"成交笔数达到", "购买金额达到", "积分达到"};
    const std::shared_ptr<platform::TextField> fields[] = {dealNumTF, buyMoneyTF, integralReachTF};
    const auto row = static_cast<std::size_t>(indexPath.row);
    cell->contentView()->addSubview(caption(kCaptions[row]));
    fields[row]->setFrame(fieldFrame);
    cell->contentView()->addSubview(fields[row]);
  } else {
    cell->contentView()->addSubview(caption("标签成员"));
    // The same test as in didSelectRow: the arrow shows just where a tap may open the members
    // page.
    const bool anyone = currTag && currTag->user_count != 0;
    // Without the arrow the count keeps its trailing space itself.
    if (anyone) cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
    // With a width of 375 and some members the count spans 210 to 340, leaving 35 for the arrow.
    // For a loaded tag without members the margin is 15, so it spans 230 to 360.
    memberLabel->setFrame(platform::Rect(width - 130 - (anyone ? 35 : tailSpaceConstraint), 0, 130, 44));
    cell->contentView()->addSubview(memberLabel);
  }
  return cell;
}

// Only the conditions get a heading. The label's 3 + 27 points fill the header's height of 30.
std::shared_ptr<platform::View> MZCreateTagController::viewForHeader(platform::TableView& table, long section) {
  if (section != 1) return nullptr;
  auto header = std::make_shared<platform::View>(platform::Rect(0, 0, table.bounds().width(), 30));
  auto label = std::make_shared<platform::Label>(platform::Rect(16, 3, 100, 27));
  label->setText(kConditionsHeader);
  label->setFont(platform::Font::system(13));
  label->setTextColor(platform::Color::rgb255(102, 102, 102));
  header->addSubview(label);
  return header;
}

// Must run before the member row is tapped; until then the tap finds no maker and does nothing.
void MZCreateTagController::setTagMembersScreen(TagMembersScreen maker) { tagMembersScreen.set(std::move(maker)); }

void MZCreateTagController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  // Comes before the checks, so a tap on any row closes the keyboard.
  hideKeyBoard();
  if (indexPath.section != 2 || !currTag || currTag->user_count == 0) return;
  auto navigation = navigationController();
  auto maker = tagMembersScreen.get();
  // Without a maker, or when it returns no page, members is null and the screen stays as it is.
  auto members = maker ? maker(currTag->tagId, currTag->name) : nullptr;
  if (!members || !navigation) return;
  navigation->pushViewController(members, true);
}

// A drag that stops without coasting leaves the keyboard open.
void MZCreateTagController::scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) {
  if (willDecelerate) view()->endEditing(true);
}

bool MZCreateTagController::textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                                            const std::string& replacement) {
  return MZTextVerify::shouldChangeCharactersWithTextField(field, {range.location, range.length}, replacement, 2);
}

void MZCreateTagController::hideKeyBoard() {
  for (const auto& field : {tagNameTF, dealNumTF, buyMoneyTF, integralReachTF}) field->resignFirstResponder();
}

// The id and the member count have no input on the form. They are copied from the loaded tag so
// that hasChanges does not take them for edits; a new tag gets 0 for both. The name is taken as
// typed, with any spaces around it.
MZCustomerTagModel MZCreateTagController::getNewTag() {
  MZCustomerTagModel tag;
  tag.tagId = currTag ? currTag->tagId : 0;
  tag.name = tagNameTF->text();
  // The fields are turned back into the model's form here, the reverse of fillFields. A limit
  // shown as empty has to read back as zero, otherwise an untouched tag would count as changed.
  tag.trade_limit = MZLimitText::leadingInt(dealNumTF->text());
  tag.amount_limit = MZLimitText::twoDecimalText(buyMoneyTF->text());
  tag.points_limit = MZLimitText::leadingInt(integralReachTF->text());
  tag.user_count = currTag ? currTag->user_count : 0;
  theNewTag = tag;
  return tag;
}

bool MZCreateTagController::checkEmpty() const { return isBlank(tagNameTF->text()); }

// Not const, because getNewTag also stores its result in theNewTag, which saveData relies on. A
// new tag is compared with a default-built model.
bool MZCreateTagController::hasChanges() {
  const MZCustomerTagModel reference = currTag ? *currTag : MZCustomerTagModel{};
  return !MZModelCompare::compareObject(reference, getNewTag());
}

void MZCreateTagController::leave() {
  // Does nothing when the screen is not inside a navigation controller.
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

// The name is the only required input; all limits may stay empty. hasChanges must run before the
// request, as it refreshes theNewTag, and an unchanged form closes without sending anything or
// calling backReloadBlock.
void MZCreateTagController::saveData() {
  hideKeyBoard();
  if (checkEmpty()) {
    PLAlertView::showAlertViewWithTitle("", kEmptyName, "好的", {}, nullptr);
    return;
  }
  if (!hasChanges()) return leave();
  MZCustomerSettingService::operateTagRuleWithOperateType(
      currTag ? MZCustomerSettingService::kUpdate : MZCustomerSettingService::kAdd, theNewTag,
      MZFormSave::start<MZCreateTagController>(std::static_pointer_cast<MZCreateTagController>(shared_from_this()), "保存失败",
                                               [](MZCreateTagController& screen) {
                                                 // The owner is told while the screen is still in
                                                 // place; leave comes last.
                                                 if (screen.backReloadBlock) screen.backReloadBlock();
                                                 MZNotificationManager::showNotificationwith(std::string("保存成功"));
                                                 screen.leave();
                                               },
                                               "save the customer tag"));
}

void MZCreateTagController::deleteTag() {
  view()->endEditing(true);
  std::weak_ptr<MZCreateTagController> weak = std::static_pointer_cast<MZCreateTagController>(shared_from_this());
  auto sheet = MZBlockActionSheet::initWithTitle(
      "",
      [weak](long index) {
        auto screen = weak.lock();
        // Index 0 is the delete button. currTag is tested before the question is built, because
        // the text needs its member count.
        if (!screen || index != 0 || !screen->currTag) return;
        const auto count = screen->currTag->user_count;
        // The count is the one loaded with the tag, not asked for again. With 12 members the
        // question names 12人; with none it is the short one.
        const std::string question = count != 0 ? "确定要删除这个已经有" + std::to_string(count) + "人的标签吗?" : std::string("确定要删除吗?");
        // The handler takes the weak pointer again instead of the locked screen, so an open
        // question does not keep the screen alive.
        PLAlertView::showAlertViewWithTitle("", question, "取消", {"确定"}, [weak](const PLPlatformAlert&, long button) {
          auto again = weak.lock();
          if (again && button == 0) again->sendDelete();
        });
      },
      std::string("取消"), std::string("删除"), std::nullopt);
  sheet->showInView(view());
}

// Needs currTag, which deleteTag's handler has tested before asking. The loaded tag is sent, not
// theNewTag, so unsaved edits play no part.
void MZCreateTagController::sendDelete() {
  MZCustomerSettingService::operateTagRuleWithOperateType(
      MZCustomerSettingService::kDelete, *currTag,
      MZFormSave::start<MZCreateTagController>(std::static_pointer_cast<MZCreateTagController>(shared_from_this()), "删除失败",
                                               [](MZCreateTagController& screen) {
                                                 if (screen.deleteBlock) screen.deleteBlock();
                                                 screen.leave();
                                               },
                                               "delete the customer tag"));
}

void MZCreateTagController::backAction() {
  hideKeyBoard();
  // A reader leaves at once, without a comparison or a question. For others an unchanged form
  // closes directly, and a changed one only after button 0, the confirming one.
  if (isReadOnly() || !hasChanges()) return leave();
  std::weak_ptr<MZCreateTagController> weak = std::static_pointer_cast<MZCreateTagController>(shared_from_this());
  PLAlertView::showAlertViewWithTitle("提示", kUnsaved, "取消", {"确定返回"}, [weak](const PLPlatformAlert&, long button) {
    auto screen = weak.lock();
    if (screen && button == 0) screen->leave();
  });
}
