/*
 * Lets the user add or edit one comment field: its title, its type, and whether it is required or
 * multi-line. The switches and the type picker write straight into comment, creating it on first
 * use, while the title normally stays in the text field until saving or going back copies it over.
 * Choosing a type rebuilds the table, since the multi-line section depends on it. Saving
 * normalises and checks the values before comment goes to confirmCommentBlock. A copy taken
 * whenever the screen appears lets going back tell whether anything changed.
 */
#include "goods/MZEditCommentViewController.h"

#include "goods/MZGoodsLook.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "ui/PLAlertView.h"

namespace {

std::shared_ptr<platform::Label> label(platform::Rect frame, const std::string& text, double size, platform::Color color) {
  auto l = std::make_shared<platform::Label>();
  l->setFrame(frame);
  l->setFont(platform::Font::system(size));
  l->setTextColor(color);
  l->setText(text);
  return l;
}

// The height covers the text alone; the view adds the 8 points left free above it, so 21 gives a
// view 29 high.
std::shared_ptr<platform::View> footerLabel(double width, double height, const std::string& text) {
  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, height + 8));
  auto hint = label(platform::Rect(15, 8, width - 15, height), text, 12, platform::Color::rgb255(102, 102, 102));
  hint->setNumberOfLines(0);
  // Sized to its words, so each hint starts just under its row whatever room its footer leaves.
  hint->sizeToFit();
  footer->addSubview(hint);
  return footer;
}

// Tells whether the text reads as zero without converting it, so a long run of digits cannot
// overflow. Leading spaces and signs are skipped, then digits are read up to the first other
// character. An empty text, "abc" and "-00" give true, "+05" gives false at the 5, and "0x5" gives
// true because reading stops at the x.
bool integerIsZero(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '+' || text[at] == '-')) ++at;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    if (text[at] != '0') return false;
  }
  return true;
}

}  // namespace

// A new comment comes into being here, at the first edit that needs one or at saving. For that
// reason isNew is settled in viewDidLoad and not derived later from whether comment is null.
CommentModel& MZEditCommentViewController::working() {
  if (!comment) comment = std::make_shared<CommentModel>();
  return *comment;
}

bool MZEditCommentViewController::showsMultipleSection() const { return multipleSection_; }

// Whether comment is set at this point decides between editing and adding, so the opener has to
// set it before the view loads.
void MZEditCommentViewController::viewDidLoad() {
  tableView = MZGoodsLook::groupedTable(view()->bounds());
  view()->addSubview(tableView);
  if (comment) {
    setTitle("编辑留言");
    type = MZCommentType::getTypeByKey(comment->type);
    isNew = false;
  } else {
    setTitle("添加留言");
    isNew = true;
  }
  // Testing isNew first keeps a null comment from being read. A new entry starts with the
  // multi-line section although no type is chosen yet.
  multipleSection_ = isNew || comment->type == MZCommentType::kTextType;
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initImgLeftBarBtnWithSelector(
      MZBarButtonItem::action(&MZEditCommentViewController::backAction), shared_from_this()));
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));

  // Created once and kept in a member, because the render blocks make new cells. The same field is
  // put into the new cell, so its text survives a rebuild of the table.
  nameTextField = std::make_shared<platform::TextField>();
  nameTextField->setTag(kNameFieldTag);
  nameTextField->setTextAlignment(platform::TextAlignment::Right);
  nameTextField->setFont(platform::Font::system(16));
  nameTextField->setTextColor(MZGoodsLook::darkText());
  nameTextField->setPlaceholder("不超过五个字");
  nameTextField->setText(comment ? comment->name : std::string());
  nameTextField->setReturnKeyType(platform::ReturnKeyType::Done);
  nameTextField->setDelegate(std::dynamic_pointer_cast<platform::TextFieldDelegate>(shared_from_this()));
  tableViewModel = std::make_shared<PLSTableViewModel>();
  tableView->setDataSource(tableViewModel);
  tableView->setDelegate(tableViewModel);
  buildTable();
}

void MZEditCommentViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  // The copy is needed because comment is edited in place, and comparing it with itself would
  // never show a change. It is renewed on each appearance and is null while there is no comment.
  originModel = comment ? comment->copy() : nullptr;
  std::weak_ptr<MZEditCommentViewController> weak =
      std::static_pointer_cast<MZEditCommentViewController>(shared_from_this());
  // Tied to this one field, so that typing in other text fields does not reach the handler.
  textObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      platform::TextField::kTextDidChangeNotification,
      [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->textFieldDidChange(*self->nameTextField);
      },
      nameTextField.get());
  // Dropping old registrations first keeps a repeated appearance from handling one keyboard notice
  // twice.
  keyboardObservers_.clear();
  keyboardObservers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
      platform::Keyboard::kWillShowNotification, [weak](const platform::Notification& note) {
        if (auto self = weak.lock()) self->keyboardWillShow(note);
      }));
  keyboardObservers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
      platform::Keyboard::kWillHideNotification, [weak](const platform::Notification& note) {
        if (auto self = weak.lock()) self->keyboardWillHide(note);
      }));
}

// The observers live only while the screen is showing, so a keyboard raised for another screen
// does not scroll this table.
void MZEditCommentViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  textObserver_.reset();
  keyboardObservers_.clear();
}

// Scrolls the table just enough to leave 10 points between the name row and the keyboard. With 167
// points below the row and a keyboard 258 high, needed is 268 and the table moves by 101; with 268
// points or more it stays put. The distance is kept so that keyboardWillHide can take it back.
void MZEditCommentViewController::keyboardWillShow(const platform::Notification& note) {
  const double height = platform::Keyboard::endFrame(note.userInfo).height();
  keyboardOffset = 0;
  // Climbs from the field to the cell that holds it. The result is null while the field is in no
  // cell, and then nothing scrolls.
  std::shared_ptr<platform::View> row = nameTextField;
  while (row && !std::dynamic_pointer_cast<platform::TableViewCell>(row)) row = row->superview();
  if (height == 0 || !row) return;
  // The row is measured in the view's coordinates, so the table's current scroll position is
  // already taken into account.
  const double room = view()->bounds().height() - row->convertRect(row->bounds(), view().get()).maxY();
  const double needed = height + 10;
  if (room >= needed) return;
  keyboardOffset = needed - room;
  auto offset = tableView->contentOffset();
  offset.y += keyboardOffset;
  tableView->setContentOffset(offset);
}

void MZEditCommentViewController::keyboardWillHide(const platform::Notification&) {
  // The scroll is undone only if the table is not already moving under the user's finger or
  // coasting. The distance is forgotten either way, so a second hide notice cannot subtract it
  // again.
  if (!tableView->isDragging() && !tableView->isDecelerating() && keyboardOffset > 1) {
    auto offset = tableView->contentOffset();
    offset.y -= keyboardOffset;
    tableView->setContentOffset(offset);
  }
  keyboardOffset = 0;
}

// Recreates the sections from comment, type, isNew and multipleSection_, so these must be up to
// date before the call. The stored blocks hold the controller weakly, because it owns the model
// that owns them.
void MZEditCommentViewController::buildTable() {
  const double width = tableView->bounds().width();
  std::weak_ptr<MZEditCommentViewController> weak =
      std::static_pointer_cast<MZEditCommentViewController>(shared_from_this());
  tableViewModel->sectionModelArray.clear();
  // Hands back the section it has just added, so rows and a footer can still be attached through
  // the shared pointer.
  auto addSection = [this](double header, double footer) {
    auto s = std::make_shared<PLSTableViewSectionModel>();
    s->headerHeight = header;
    s->footerHeight = footer;
    tableViewModel->sectionModelArray.push_back(s);
    return s;
  };
  // Serves both switch rows; action is the member function that stores the new state. The
  // arguments are captured by value, so the row starts from comment as it was when buildTable ran.
  auto switchRow = [weak, width](long tag, const std::string& caption, bool on, void (MZEditCommentViewController::*action)(platform::Switch&)) {
    auto row = std::make_shared<PLSTableViewCellModel>();
    row->height = 45;
    row->renderBlock = [=](platform::IndexPath, platform::TableView&) {
      auto cell = std::make_shared<platform::TableViewCell>();
      cell->setFrame(platform::Rect(0, 0, width, 45));
      cell->setTag(tag);
      cell->setSelectionStyle(platform::CellSelectionStyle::None);
      cell->contentView()->addSubview(label(platform::Rect(15, 0, 200, 45), caption, 16, MZGoodsLook::darkText()));
      auto toggle = std::make_shared<platform::Switch>(platform::Rect(width - 66, 7, 51, 31));
      toggle->setTag(kSwitchTag);
      toggle->setOn(on);
      toggle->addAction(platform::kValueChanged, [weak, action](platform::Control& sender) {
        // The sender is the toggle this closure was added to, which makes the cast valid.
        if (auto self = weak.lock()) ((*self).*action)(static_cast<platform::Switch&>(sender));
      });
      cell->contentView()->addSubview(toggle);
      return cell;
    };
    return row;
  };

  auto first = addSection(15, 8);
  auto nameRow = std::make_shared<PLSTableViewCellModel>();
  nameRow->renderBlock = [weak, width](platform::IndexPath, platform::TableView&) {
    auto cell = std::make_shared<platform::TableViewCell>();
    cell->setFrame(platform::Rect(0, 0, width, 44));
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    cell->contentView()->addSubview(label(platform::Rect(15, 0, 100, 44), "留言标题", 16, MZGoodsLook::darkText()));
    if (auto self = weak.lock()) {
      self->nameTextField->setFrame(platform::Rect(width / 2, 0, width / 2 - 15, 44));
      cell->contentView()->addSubview(self->nameTextField);
    }
    return cell;
  };
  first->cellModelArray.push_back(nameRow);
  auto typeRow = std::make_shared<PLSTableViewCellModel>();
  typeRow->renderBlock = [weak, width](platform::IndexPath, platform::TableView&) {
    auto cell = std::make_shared<platform::TableViewCell>();
    cell->setFrame(platform::Rect(0, 0, width, 44));
    cell->setTag(kTypeRowTag);
    cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
    cell->contentView()->addSubview(label(platform::Rect(15, 0, 100, 44), "留言格式", 16, MZGoodsLook::darkText()));
    auto value = label(platform::Rect(width - 230, 0, 200, 44), "", 16, MZGoodsLook::darkText());
    value->setTag(2);
    value->setTextAlignment(platform::TextAlignment::Right);
    if (auto self = weak.lock()) {
      if (!self->comment) {
        value->setText("未选择");
        value->setTextColor(MZGoodsLook::greyText());
      } else {
        value->setText(self->type ? self->type->displayType : std::string());
      }
      self->typeValue_ = value;
    }
    cell->contentView()->addSubview(value);
    return cell;
  };
  // The row is deselected first, so it does not stay highlighted behind the picker sheet.
  typeRow->selectionBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    table.deselectRow(indexPath, true);
    if (auto self = weak.lock()) self->showTypePicker();
  };
  first->cellModelArray.push_back(typeRow);

  auto required = addSection(10, 30);
  required->footerView = footerLabel(width, 21, "若开启, 买家不输入留言则无法继续购买商品");
  // A missing comment and a value other than "1" both show as off.
  required->cellModelArray.push_back(switchRow(kRequiredRowTag, "必填", comment && comment->required == "1",
                                               &MZEditCommentViewController::requiredValueChanged));

  // Shown for the text type and for a new entry without a type. finishComment stores "0" for types
  // that do not have this section.
  if (multipleSection_) {
    auto multiple = addSection(5, 44);
    multiple->footerView = footerLabel(width, 44, "若开启, 留言输入框能输入多行内容");
    multiple->cellModelArray.push_back(switchRow(kMultipleRowTag, "多行输入", comment && comment->multiple == "1",
                                                 &MZEditCommentViewController::multipleValueChanged));
  }

  // This section has no rows, only a footer with the buttons. Its height follows the lowest
  // button: save ends at 10 + 44 = 54, and delete, present only when editing, at 70 + 44 = 114.
  auto buttons = addSection(0, isNew ? 54 : 114);
  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, 64));
  auto save = std::make_shared<platform::Button>();
  save->setFrame(platform::Rect(10, 10, width - 20, 44));
  save->setTitle(std::string("保存"));
  save->setTitleColor(platform::Color::whiteColor());
  save->setBackgroundImage(MZColorManager::imageWithColor(MZGoodsLook::accent()));
  save->layer().setCornerRadius(4);
  save->setClipsToBounds(true);
  save->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->finishComment();
  });
  footer->addSubview(save);
  if (!isNew) {
    auto remove = std::make_shared<platform::Button>();
    remove->setFrame(platform::Rect(10, 70, width - 20, 44));
    remove->setTitle(std::string("删除"));
    remove->setTitleColor(MZGoodsLook::accent());
    remove->setTitleColor(MZGoodsLook::accent(), platform::kStateHighlighted);
    remove->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(200, 200, 200)),
                               platform::kStateHighlighted);
    remove->layer().setBorderWidth(1);
    remove->layer().setBorderColor(MZGoodsLook::accent());
    remove->layer().setCornerRadius(4);
    remove->setClipsToBounds(true);
    remove->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
      if (auto self = weak.lock()) self->deleteComment();
    });
    footer->addSubview(remove);
  }
  buttons->footerView = footer;
  tableView->reloadData();
}

// The limit counts UTF-16 units, so an emoji takes at least two. If the limit were 5, four letters
// and an emoji would make 6 and be cut to the four letters. The shortened text is within the
// limit, so a further change notice for it does nothing and cannot loop.
void MZEditCommentViewController::textFieldDidChange(platform::TextField& field) {
  // Cut at whole characters, so an emoji on the boundary is dropped rather than halved.
  if (platform::utf16Length(field.text()) > kTitleLength) {
    field.setText(platform::utf16Prefix(field.text(), kTitleLength));
    working().name = field.text();
  }
}

bool MZEditCommentViewController::textFieldShouldReturn(platform::TextField& field) {
  field.resignFirstResponder();
  return true;
}

// The flags are stored as the texts "1" and "0", the form that buildTable compares and
// finishComment expects.
void MZEditCommentViewController::requiredValueChanged(platform::Switch& toggle) {
  working().required = toggle.isOn() ? "1" : "0";
}

void MZEditCommentViewController::multipleValueChanged(platform::Switch& toggle) {
  working().multiple = toggle.isOn() ? "1" : "0";
}

long MZEditCommentViewController::numberOfRows(platform::PickerView&, long) {
  return static_cast<long>(MZCommentType::getAllTypes().size());
}

// A row outside the list gets an empty caption instead of reading past the end.
std::optional<std::string> MZEditCommentViewController::titleForRow(platform::PickerView&, long row, long) {
  const auto& all = MZCommentType::getAllTypes();
  return row >= 0 && row < static_cast<long>(all.size()) ? all[static_cast<std::size_t>(row)].displayType : std::string();
}

// The choice counts only on 确定, when refreshType reads the selected row; cancelling leaves type as
// it was. The picker is kept in a member so that the handler can still reach it.
void MZEditCommentViewController::showTypePicker() {
  nameTextField->resignFirstResponder();
  typePicker = std::make_shared<platform::PickerView>(
      platform::Rect(0, 20, platform::Screen::main().bounds().width() - 16, 180));
  typePicker->setTag(kPickerTag);
  auto self = std::static_pointer_cast<MZEditCommentViewController>(shared_from_this());
  typePicker->setDataSource(std::static_pointer_cast<platform::PickerViewDataSource>(self));
  typePicker->setDelegate(std::static_pointer_cast<platform::PickerViewDelegate>(self));
  // Opens the picker on the current type. A type that is not in the list leaves the picker at its
  // starting row.
  if (comment && !comment->type.empty()) {
    const auto index = MZCommentType::indexOfType(comment->type);
    if (index != MZCommentType::kNotFound) typePicker->selectRow(static_cast<long>(index), 0, true);
  }
  // The line breaks in the title make the sheet tall enough for the picker laid over it.
  auto sheet = std::make_shared<platform::AlertController>(std::string("留言类型\n\n\n\n\n\n\n\n\n"), std::nullopt,
                                                            platform::AlertController::Style::ActionSheet);
  sheet->view()->addSubview(typePicker);
  std::weak_ptr<MZEditCommentViewController> weak = self;
  sheet->addAction(std::make_shared<platform::AlertAction>("取消", platform::AlertAction::Style::Cancel));
  sheet->addAction(std::make_shared<platform::AlertAction>("确定", platform::AlertAction::Style::Default,
                                                           [weak](platform::AlertAction&) {
                                                             auto screen = weak.lock();
                                                             if (screen && screen->typePicker) screen->refreshType(*screen->typePicker);
                                                           }));
  presentViewController(sheet, true);
}

void MZEditCommentViewController::refreshType(platform::PickerView& picker) {
  const auto& all = MZCommentType::getAllTypes();
  const long row = picker.selectedRow(0);
  // The selection may lie outside the list, for example as a negative row, and then type and table
  // stay unchanged.
  if (row < 0 || row >= static_cast<long>(all.size())) return;
  type = all[static_cast<std::size_t>(row)];
  working().type = type->type;
  // Row 0 is taken to be the text type, while viewDidLoad compares with kTextType. The two agree
  // only as long as the text type comes first in getAllTypes().
  const bool wantsMultiple = row == 0;
  if (wantsMultiple != multipleSection_) multipleSection_ = wantsMultiple;
  buildTable();
}

// Gathers the title and type into comment, then checks title, type and duplicates in that order.
// The first failure shows its notice and keeps the screen open, with the gathered values still in
// comment.
void MZEditCommentViewController::finishComment() {
  nameTextField->resignFirstResponder();
  auto nav = navigationController();
  // With no receiver for the result the screen simply closes, without any checks or notices.
  if (!confirmCommentBlock) {
    if (nav) nav->popViewController(true);
    return;
  }
  auto& field = working();
  field.name = nameTextField->text();
  field.type = type ? type->type : std::string();
  // Flags that were never set or hold no number become an explicit "0", while "1" passes
  // unchanged.
  if (integerIsZero(field.required)) field.required = "0";
  if (integerIsZero(field.multiple)) field.multiple = "0";
  if (field.name.empty()) {
    MZNotificationManager::showNotificationwith(std::string("留言标题不能为空"));
    return;
  }
  if (!MZCommentType::getTypeByKey(field.type)) {
    MZNotificationManager::showNotificationwith(std::string("请选择留言格式"));
    return;
  }
  // The duplicate check is left to the opener, and without a block duplicates are accepted. It
  // runs after the title has been copied, so it sees what the user typed.
  if (checkCommentTitleBlock && !checkCommentTitleBlock(field)) {
    MZNotificationManager::showNotificationwith(std::string("留言标题不能重复"));
    return;
  }
  // Clears a flag left over from another type, for example when multi-line was switched on for
  // text and a different type was chosen afterwards.
  if (field.type != MZCommentType::kTextType) field.multiple = "0";
  // comment cannot be null here, because working() above has created it if needed.
  confirmCommentBlock(comment);
  if (nav) nav->popViewController(true);
}

// The button for this exists only when editing, so comment is set on that path. The block runs
// before the pop, while this screen still holds the comment.
void MZEditCommentViewController::deleteComment() {
  nameTextField->resignFirstResponder();
  if (deleteCommentBlock) deleteCommentBlock(comment);
  if (auto nav = navigationController()) nav->popViewController(true);
}

// Leaves at once if nothing changed and asks first otherwise. The comparison is by value, so a
// switch turned from "1" to "0" and back counts as unchanged, whereas an empty flag that ends up
// as "0" counts as a change. With no originModel, as for a new entry on its first appearance, the
// question is asked even if nothing was entered.
void MZEditCommentViewController::backAction() {
  auto nav = navigationController();
  if (originModel && comment) {
    // Typing is not mirrored into comment, so the title has to be fetched from the field before
    // the comparison or a changed title would go unnoticed.
    comment->name = nameTextField->text();
    if (comment->name == originModel->name && comment->type == originModel->type &&
        comment->multiple == originModel->multiple && comment->required == originModel->required) {
      if (nav) nav->popViewController(true);
      return;
    }
  }
  std::weak_ptr<MZEditCommentViewController> weak =
      std::static_pointer_cast<MZEditCommentViewController>(shared_from_this());
  PLAlertView::showAlertViewWithTitle("", isNew ? "确定放弃新增留言？" : "确定放弃修改留言？", "取消", {"确定"},
                                      [weak](const PLPlatformAlert&, long index) {
                                        auto self = weak.lock();
                                        if (!self) return;
                                        // Index 0 leaves the screen; another index keeps it open
                                        // and just puts the keyboard away.
                                        if (index == 0) {
                                          if (auto n = self->navigationController()) n->popViewController(true);
                                        } else {
                                          self->nameTextField->resignFirstResponder();
                                        }
                                      });
}
