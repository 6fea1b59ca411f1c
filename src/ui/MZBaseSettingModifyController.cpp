/*
 * Builds a one-field edit form and turns its buttons into reports. The factories create the
 * controller under a shared_ptr and then run pBaseInitWithTitle, which makes the field, the table
 * and the save button and wires them back to the controller. The table asks cellForRow for its
 * row, and that is where the field enters the screen and takes the keyboard. Save and back both
 * read the field's current text and pass it first to the delegate, then to the matching block, so
 * a host that sets both hears each tap twice.
 */
#include "ui/MZBaseSettingModifyController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "ui/MZColorManager.h"

using namespace platform;

std::shared_ptr<MZBaseSettingModifyController> MZBaseSettingModifyController::init() {
  // The object must be owned by a shared_ptr before pBaseInitWithTitle runs, because that method
  // calls shared_from_this. This is why the building is not done in the constructor.
  auto form = std::make_shared<MZBaseSettingModifyController>();
  form->pBaseInitWithTitle(kUntitled, std::nullopt, std::nullopt);
  return form;
}

std::shared_ptr<MZBaseSettingModifyController> MZBaseSettingModifyController::initWithTitle(
    const std::string& title, const std::optional<std::string>& content) {
  auto form = std::make_shared<MZBaseSettingModifyController>();
  form->pBaseInitWithTitle(title, content, std::nullopt);
  return form;
}

std::shared_ptr<MZBaseSettingModifyController> MZBaseSettingModifyController::initWithTitle(
    const std::string& title, const std::optional<std::string>& content, const std::string& backTitle) {
  auto form = std::make_shared<MZBaseSettingModifyController>();
  form->pBaseInitWithTitle(title, content, backTitle);
  return form;
}

void MZBaseSettingModifyController::pBaseInitWithTitle(const std::string& title,
                                                       const std::optional<std::string>& content,
                                                       const std::optional<std::string>& backTitle) {
  titleStr_ = title;
  contentStr_ = content;
  // The type records who handles back: 1 when the form gets its own titled back button below, 0
  // when navigationShouldPopOnBackButton has to catch the press.
  viewType_ = backTitle ? 1 : 0;
  auto root = view();
  const Rect v = root->frame();
  const double W = v.width();
  root->setBackgroundColor(Color::whiteColor());
  setTitle(titleStr_);

  auto self = std::static_pointer_cast<MZBaseSettingModifyController>(shared_from_this());
  // With a view 320 wide the field starts at x 10 and is 300 wide, which leaves 10 on each side.
  // It is not added to a view here; cellForRow puts it in the row.
  textField_ = std::make_shared<TextField>(Rect(10, 0, W - 20, 44));
  textField_->setDelegate(std::static_pointer_cast<TextFieldDelegate>(self));
  textField_->setTextColor(Color::rgb255(80, 80, 80));
  textField_->setBorderStyle(TextBorderStyle::None);
  textField_->setText(contentStr_.value_or(std::string()));
  textField_->setPlaceholder(kPlaceholder);

  tableView_ = std::make_shared<TableView>(Rect(v.x(), v.y(), W, v.height() - 64), TableViewStyle::Grouped);
  tableView_->setBackgroundColor(Color::rgb255(243, 244, 245));
  tableView_->setSeparatorColor(Color::rgb255(232, 233, 235));
  tableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
  root->addSubview(tableView_);

  saveButton_ = std::make_shared<Button>(ButtonType::Custom, Rect(10, 0, W - 20, 44));
  saveButton_->setBackgroundImage(MZColorManager::imageWithColor(Color::rgb255(255, 80, 80)));
  saveButton_->setTitle(std::string(kSaveTitle));
  saveButton_->titleLabel()->setFont(Font::system(16));
  saveButton_->layer().setCornerRadius(4);
  saveButton_->setClipsToBounds(true);
  // The button is owned by this controller and holds the action, so a strong capture would form a
  // cycle and neither would be freed. The same weak pointer serves the back button.
  std::weak_ptr<MZBaseSettingModifyController> weak = self;
  saveButton_->addAction(kTouchUpInside, [weak](Control&) {
    if (auto s = weak.lock()) s->saveBtnClick();
  });
  // The button sits inside a footer as wide as the table, which keeps its side gaps of 10. As part
  // of the table it is also locked by showProtectView.
  auto footer = std::make_shared<View>(Rect(0, 0, W, 44));
  footer->addSubview(saveButton_);
  tableView_->setTableFooterView(footer);

  if (backTitle) {
    navigationItem().setLeftBarButtonItem(std::make_shared<BarButtonItem>(*backTitle, BarButtonItem::Style::Bordered,
                                                                          [weak](BarButtonItem&) {
                                                                            if (auto s = weak.lock()) s->backBtnClick();
                                                                          }));
  }
}

// Switching off the table covers the field in its row and the button in its footer together. A
// back button in the navigation bar is outside the table and still answers. The table must exist,
// so the form has to be built first.
void MZBaseSettingModifyController::showProtectView(bool on) { tableView_->setUserInteractionEnabled(!on); }

void MZBaseSettingModifyController::saveBtnClick() {
  textField_->resignFirstResponder();
  // The text is read after the field gives up the keyboard, and copied, so the delegate and the
  // block get the same value even if one of them changes the field.
  const std::string text = textField_->text();
  if (auto d = delegate()) d->saveBtnClickInMZBaseSettingModifyVC(text);
  if (saveBtnBlock_) saveBtnBlock_(text);
}

void MZBaseSettingModifyController::backBtnClick() {
  textField_->resignFirstResponder();
  const std::string text = textField_->text();
  if (auto d = delegate()) d->backBtnClickInMZBaseSettingModifyVC(text);
  if (backBtnBlock_) backBtnBlock_(text);
}

bool MZBaseSettingModifyController::navigationShouldPopOnBackButton() {
  // For type 0 the press is reported through backBtnClick and the pop is refused, which leaves
  // closing to the host. For other types the pop goes ahead and nothing is reported from here.
  if (viewType_ != 0) return true;
  backBtnClick();
  return false;
}

bool MZBaseSettingModifyController::textFieldShouldChangeCharacters(TextField&, TextRange range,
                                                                   const std::string& replacement) {
  // Without a rule each edit is accepted. A rule sees the edit, not the resulting text: adding "d"
  // to the end of "abc" arrives as location 3, length 0, replacement "d".
  return textFieldChangeRule_ ? textFieldChangeRule_(range.location, range.length, replacement) : true;
}

std::shared_ptr<TableViewCell> MZBaseSettingModifyController::cellForRow(TableView& table, IndexPath) {
  auto cell = table.dequeueReusableCell(kCellIdentifier);
  // Only a new cell is given the field; a reused one already holds it from the time it was made.
  if (!cell) {
    cell = std::make_shared<TableViewCell>(CellStyle::Subtitle, kCellIdentifier);
    cell->setSelectionStyle(CellSelectionStyle::None);
    cell->contentView()->addSubview(textField_);
  }
  // The keyboard opens with the form.
  textField_->becomeFirstResponder();
  return cell;
}
