/*
 * Shows the goods groups as a pull-down list to choose from, with paging from the server and
 * dialogs to add, rename or delete a group. The group array must be set before the view loads; the
 * rows, the heights and the name check all read it. Server pages pass through the list binding,
 * which hands the merged groups to showTags. Edits go the other way: the server is asked first,
 * and only after its consent are the array, the table, the stored copy and the loader brought into
 * step. Row numbers go stale with each load, so dialogs and requests carry a group's id and look
 * its row up again.
 */
#include "goods/lists/screens/MZProductTagController.h"

#include <algorithm>
#include <cmath>

#include "account/MZPermissionList.h"
#include "goods/lists/CoreDataManagerTag.h"
#include "goods/lists/MZTagService.h"
#include "goods/lists/screens/MZEditCheckMark.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "service/MZErrorToast.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"

namespace {

using platform::Color;
using platform::Rect;

Color hex(const char* text) { return MZColorManager::getColorFromColorString(text); }

// Cuts blanks at both ends and keeps inner ones: in "  ab " the first other character is at 2 and
// the last at 3, so two characters remain. Text of blanks alone becomes empty, which refusal turns
// down.
std::string trimmed(const std::string& text) {
  const char* blanks = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A group row: name, optional hint under it, and the check mark of the chosen group.
class TagCell : public platform::TableViewCell {
 public:
  TagCell() : TableViewCell(platform::CellStyle::Default, MZProductTagController::kCellIdentifier) {
    setBackgroundColor(hex("#F9F9F9"));
    contentView()->setBackgroundColor(hex("#F9F9F9"));
    setSelectionStyle(platform::CellSelectionStyle::None);
    name->setFont(platform::Font::named("Helvetica", 14));
    name->setNumberOfLines(0);
    name->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    hint->setFont(platform::Font::named("Helvetica", 12));
    hint->setTextColor(hex("#999999"));
    // The tick is drawn only on the chosen group, as the mark's highlighted picture.
    check->setHighlightedImage(MZGoodsPicture(MZProductTagController::kCheckPicture, {14, 10}));
    contentView()->addSubview(name);
    contentView()->addSubview(hint);
    contentView()->addSubview(check);
  }

  // Cells are reused, so whatever depends on the group is set on each call, the hidden hint and
  // the cleared text included; a value left out would show the previous row's.
  void show(const MZTagModel& tag, bool chosen) {
    const double width = platform::Screen::main().bounds().width();
    const bool hasHint = tag.prompt && !tag.prompt->empty();
    // The asterisk marks a system group on screen only; the group's own name stays as it is, since
    // lookups such as isLatestName compare it.
    name->setText(tag.isSystem() ? "*" + tag.name : tag.name);
    name->setTextColor(chosen ? hex("#FF5050") : hex("#505050"));
    hint->setHidden(!hasHint);
    hint->setText(hasHint ? *tag.prompt : "");
    // Must follow the same hint test as heightForRow, or the mark is centred for a height the row
    // does not have.
    const double height = hasHint ? MZProductTagController::kRowWithHintHeight : MZProductTagController::kRowHeight;
    name->setFrame(Rect(15, hasHint ? 10 : 12, width - 60, 20));
    hint->setFrame(Rect(15, 32, width - 60, 16));
    const auto mark = check->highlightedImage()->size();
    // The name and hint end 45 short of the right edge to leave room for the mark: at width 375
    // they end at 330, and a mark 14 wide spans 346 to 360.
    check->setFrame(Rect(width - 15 - mark.width, (height - mark.height) / 2, mark.width, mark.height));
    check->setHighlighted(chosen);
  }

  std::shared_ptr<platform::Label> name = std::make_shared<platform::Label>();
  std::shared_ptr<platform::Label> hint = std::make_shared<platform::Label>();
  std::shared_ptr<platform::ImageView> check = std::make_shared<platform::ImageView>();
};

}  // namespace

// --- pages

bool MZTagPullDownPages::isLatestName(const std::string& name) { return name == "最新" || name == "最新商品"; }

// Sorts a newest-first page into custom groups, in page order, and the two system groups the list
// knows. A system group with another name is dropped. If a known one appears twice, the later one
// wins.
MZTagPullDownPages::Split MZTagPullDownPages::split(const std::vector<MZTagModel>& page) {
  Split out;
  for (const auto& tag : page) {
    if (!tag.isSystem()) {
      out.custom.push_back(tag);
    } else if (isLatestName(tag.name)) {
      out.latest = tag;
    } else if (tag.name == MZTagModel::kHiddenInListName) {
      out.hidden = tag;
      // The prompt is set on the copy, so the page itself stays unchanged. It becomes the hint
      // line and makes the row taller.
      out.hidden->setPromptForSysHiddenTag();
    }
  }
  return out;
}

// Takes just the two system groups from this page; its custom groups are ignored because the
// caller passes in those of the newest page. The first match of each kind is kept, and the scan
// stops once both are found.
MZTagPullDownPages::Split MZTagPullDownPages::fromOldestFirst(const std::vector<MZTagModel>& page,
                                                              std::vector<MZTagModel> custom) {
  Split out;
  out.custom = std::move(custom);
  for (const auto& tag : page) {
    if (out.latest && out.hidden) break;
    if (!tag.isSystem()) continue;
    if (!out.latest && isLatestName(tag.name)) out.latest = tag;
    if (!out.hidden && tag.name == MZTagModel::kHiddenInListName) {
      out.hidden = tag;
      out.hidden->setPromptForSysHiddenTag();
    }
  }
  return out;
}

// Fixes the display order: latest, hidden, then custom groups. A missing system group leaves no
// gap, so with neither present the first custom group is row 0.
std::vector<MZTagModel> MZTagPullDownPages::arranged(const Split& split) {
  std::vector<MZTagModel> out;
  if (split.latest) out.push_back(*split.latest);
  if (split.hidden) out.push_back(*split.hidden);
  out.insert(out.end(), split.custom.begin(), split.custom.end());
  return out;
}

// Adds the custom groups whose id is not yet listed, in page order: 7 shown and a page of 7, 9, 9
// gives 7, 9. Because each addition is compared too, starting from an empty list also removes
// repeats within one page.
std::vector<MZTagModel> MZTagPullDownPages::appendPage(std::vector<MZTagModel> shown, const std::vector<MZTagModel>& page) {
  for (const auto& tag : page) {
    if (tag.isSystem()) continue;
    // System groups are left out of the comparison, so a custom group that shares an id with one
    // is still added.
    const bool listed = std::any_of(shown.begin(), shown.end(),
                                    [&](const MZTagModel& s) { return !s.isSystem() && s.id == tag.id; });
    if (!listed) shown.push_back(tag);
  }
  return shown;
}

// Compares position by position, so the same groups in another order count as different.
bool MZTagPullDownPages::sameTags(const std::vector<MZTagModel>& a, const std::vector<MZTagModel>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!a[i].isSameTag(&b[i])) return false;
  }
  return true;
}

// --- controller

std::shared_ptr<MZProductTagController> MZProductTagController::make(std::weak_ptr<ChooseTagProtocol> delegate) {
  return std::make_shared<MZProductTagController>(std::move(delegate));
}

// The permission is read once here and asked again in canEditRow, so losing it later also stops
// the swipe actions.
MZProductTagController::MZProductTagController(std::weak_ptr<ChooseTagProtocol> delegate)
    : tagDelegate_(std::move(delegate)), disabledSwipe_(!MZPermissionList::hasPermissionWithFunc(1)) {}

double MZProductTagController::maxTableHeight() const {
  return platform::Screen::main().applicationFrame().height() - 260 - 44;
}

// Counts 44 for each row, with or without a hint, plus 16, up to the maximum. With an application
// frame 647 high the cap is 343: three groups give 148, seven give 324 and eight, at 368, are cut
// to 343.
double MZProductTagController::getTableViewHeight() const {
  if (!tagArray) return 0;
  return std::min(44.0 * static_cast<double>(tagArray->size()) + 16, maxTableHeight());
}

void MZProductTagController::loadView() {
  ViewController::loadView();
  view()->setBackgroundColor(Color::clear());
}

// Picks the latest group when the host chose none, before the table first draws, so that its row
// gets the tick. The array is read without a check and has to be there by now.
void MZProductTagController::viewDidLoad() {
  if (!selectedTag) {
    for (const auto& tag : *tagArray) {
      if (tag.isSystem() && MZTagPullDownPages::isLatestName(tag.name)) {
        selectedTag = tag;
        break;
      }
    }
  }
  const Rect app = platform::Screen::main().applicationFrame();
  // Added before the table, so it lies beneath it. Its bottom edge is the lasting part: placeShade
  // moves the top to the end of the list and keeps that bottom. For a frame 647 high, the bottom
  // is 523 and the shade starts at 343.
  bgView = std::make_shared<platform::View>(Rect(0, 0, view()->bounds().width(), app.height() - 80 - 44));
  bgView->setBackgroundColor(Color::darkGray());
  view()->addSubview(bgView);

  tagsTableView = std::make_shared<platform::TableView>(Rect(0, 0, app.width(), maxTableHeight()));
  tagsTableView->setBackgroundColor(hex("#F3F4F5"));
  tagsTableView->setSeparatorColor(hex("#E8E9EB"));
  tagsTableView->setSeparatorInset({});
  tagsTableView->setBounces(true);
  // Rows scrolled past the list's top are not drawn over the search field and the state tabs.
  tagsTableView->setClipsToBounds(true);
  tagsTableView->registerCell(kCellIdentifier, [](const std::string&) { return std::make_shared<TagCell>(); });
  // Needs the controller to be owned by a shared pointer already, as make provides. The table, the
  // gesture and the dialogs get weak references to it, because the controller holds them itself.
  auto self = std::static_pointer_cast<MZProductTagController>(shared_from_this());
  tagsTableView->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
  tagsTableView->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
  view()->addSubview(tagsTableView);
  placeShade(tagsTableView->frame().maxY(), bgView->frame().maxY());

  // A tap on the dimmed area under the list closes the pull-down, as choosing does.
  tapGesture_ = std::make_shared<platform::TapGestureRecognizer>();
  tapGesture_->setCancelsTouchesInView(false);
  tapGesture_->setDelegate(std::weak_ptr<platform::GestureRecognizerDelegate>(self));
  tapGesture_->addAction([weak = std::weak_ptr(self)](platform::GestureRecognizer&) {
    if (auto held = weak.lock()) held->removeCategoryView();
  });
  bgView->addGestureRecognizer(tapGesture_);
  platform::accessibility::setLabel(*bgView, kShadeLabel);

  // The groups handed in by the host are the copy the server's first page replaces.
  list_ = List::bind(self, tagsTableView, tagSource(), &MZProductTagController::showTags,
                     MZListLook().error("获取数据失败").noMore("").network().waitOnMore().noHud().waitPastCopy().endMoreOnFailure());
  // Draws the groups handed in at once, without waiting for the server.
  tagsTableView->reloadData();
  // Without this flag nothing is requested here; a first load then takes a call to
  // tryLoadFirstPageTags, which has an effect only once the list is bound above.
  if (bUseCacheData) tryLoadFirstPageTags();
}

// Leaves buttons their own taps. A touch on the table itself counts, while one on a view inside
// it, such as a row, falls to the last test and is refused, because its point lies within the
// table's frame.
bool MZProductTagController::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer,
                                                                  platform::View& touched) {
  if (dynamic_cast<platform::Button*>(&touched)) return false;
  if (&touched == tagsTableView.get()) return true;
  // The point is taken in the root view's coordinates, the same ones the table's frame is given
  // in.
  return !tagsTableView->frame().contains(recognizer.locationInView(view().get()));
}

// Only informs the delegate; taking the pull-down off the screen is left to the host.
void MZProductTagController::removeCategoryView() {
  if (auto delegate = tagDelegate_.lock()) delegate->cancelChoise();
}

// --- rows

std::shared_ptr<platform::TableViewCell> MZProductTagController::cellForRow(platform::TableView& table,
                                                                            platform::IndexPath indexPath) {
  // The cast holds because the one factory registered under this identifier makes TagCell objects.
  auto cell = std::static_pointer_cast<TagCell>(table.dequeueReusableCell(kCellIdentifier, indexPath));
  const auto& tag = (*tagArray)[static_cast<std::size_t>(indexPath.row)];
  cell->show(tag, selectedTag && selectedTag->isEqualToID(tag.id));
  return cell;
}

// Uses the same hint test as TagCell::show, which places the labels and the mark for this height.
std::optional<double> MZProductTagController::heightForRow(platform::TableView&, platform::IndexPath indexPath) {
  const auto& tag = (*tagArray)[static_cast<std::size_t>(indexPath.row)];
  return tag.prompt && !tag.prompt->empty() ? kRowWithHintHeight : kRowHeight;
}

// System groups get no swipe actions, so the rename and delete dialogs are opened from here for
// custom groups alone.
bool MZProductTagController::canEditRow(platform::TableView&, platform::IndexPath indexPath) {
  if (disabledSwipe_ || !MZPermissionList::hasPermissionWithFunc(1)) return false;
  return !(*tagArray)[static_cast<std::size_t>(indexPath.row)].isSystem();
}

std::vector<platform::TableViewRowAction> MZProductTagController::editActionsForRow(platform::TableView&,
                                                                                    platform::IndexPath indexPath) {
  // Copied, not referenced: a load can replace the array between the swipe and the tap on an
  // action.
  const MZTagModel tag = (*tagArray)[static_cast<std::size_t>(indexPath.row)];
  std::weak_ptr<MZProductTagController> weak = std::static_pointer_cast<MZProductTagController>(shared_from_this());
  platform::TableViewRowAction rename{platform::TableViewRowAction::Style::Normal, "修改", hex("#C7C7CC"),
                                      [weak, tag](const auto&, platform::IndexPath) {
                                        if (auto self = weak.lock()) self->showRenameDialog(tag);
                                      }};
  platform::TableViewRowAction remove{platform::TableViewRowAction::Style::Destructive, "删除", hex("#FF3B30"),
                                      [weak, tag](const auto&, platform::IndexPath) {
                                        if (auto self = weak.lock()) self->showDeleteDialog(tag);
                                      }};
  return {rename, remove};
}

void MZProductTagController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  const auto& tag = (*tagArray)[static_cast<std::size_t>(indexPath.row)];
  // The old choice is looked up before it is overwritten. Going from row 1 to row 4 redraws both;
  // choosing the same row again redraws it once, and an old group no longer listed adds nothing.
  std::vector<platform::IndexPath> redraw{indexPath};
  if (selectedTag) {
    if (auto old = rowOf(selectedTag->id); old && *old != static_cast<std::size_t>(indexPath.row))
      redraw.push_back(platform::IndexPath::forRow(static_cast<long>(*old), 0));
  }
  // Must come before the redraw, because cellForRow reads it to decide which row carries the tick.
  selectedTag = tag;
  table.reloadRows(redraw);
  // Called even when the group was chosen already, so a host that closes on a choice does so then
  // too.
  if (auto delegate = tagDelegate_.lock()) delegate->didChooseTag(*selectedTag);
  table.deselectRow(indexPath, false);
}

// The result holds only until the array changes; code that waits for an answer keeps the id and
// asks again.
std::optional<std::size_t> MZProductTagController::rowOf(std::int64_t id) const {
  for (std::size_t i = 0; i < tagArray->size(); ++i) {
    if ((*tagArray)[i].id == id) return i;
  }
  return std::nullopt;
}

// --- dialogs

void MZProductTagController::showRenameDialog(const MZTagModel& tag) {
  // The alert's callback brings just a button index, so the group is remembered here by id and
  // checked against the array when the button is pressed.
  dialogTagId_ = tag.id;
  dialog_ = std::make_shared<MZAlertView>("修改分组名称", "请输入新的分组名称", "取消",
                                          std::vector<std::string>{"确定"});
  dialog_->setTag(kRenameDialog);
  dialog_->setAlertViewStyle(platform::AlertView::Style::PlainTextInput);
  auto field = dialog_->textFieldAtIndex(0);
  field->setText(tag.name);
  field->setFont(platform::Font::named("Helvetica", 14));
  field->setTextColor(Color::darkGray());
  auto self = std::static_pointer_cast<MZProductTagController>(shared_from_this());
  field->setDelegate(std::weak_ptr<platform::TextFieldDelegate>(self));
  // Shortens the text after an edit, whereas textFieldShouldChangeCharacters refuses an edit
  // beforehand. Both count UTF-16 units, so a character outside the basic plane, such as most
  // emoji, counts as two.
  field->addAction(platform::kEditingChanged, [](platform::Control& sender) {
    auto& edited = static_cast<platform::TextField&>(sender);
    if (platform::utf16Length(edited.text()) > kNameLimit) edited.setText(platform::utf16Prefix(edited.text(), kNameLimit));
  });
  dialog_->setDelegate(std::weak_ptr<platform::AlertViewDelegate>(self));
  dialog_->show();
}

void MZProductTagController::showDeleteDialog(const MZTagModel& tag) {
  dialogTagId_ = tag.id;
  dialog_ = std::make_shared<MZAlertView>("删除分组", "您确定要删除" + tag.name + "分组吗？", "取消",
                                          std::vector<std::string>{"确定"});
  dialog_->setTag(kDeleteDialog);
  dialog_->setCanDismiss(true);
  dialog_->setDelegate(std::weak_ptr<platform::AlertViewDelegate>(
      std::static_pointer_cast<MZProductTagController>(shared_from_this())));
  dialog_->show();
}

void MZProductTagController::showAddDialog() {
  // A new group has no id yet; clearing the field keeps the one from an earlier dialog from being
  // taken for the target.
  dialogTagId_.reset();
  dialog_ = std::make_shared<MZAlertView>("添加分组", "请输入新的分组名称", "取消", std::vector<std::string>{"确定"});
  dialog_->setTag(kAddDialog);
  dialog_->setAlertViewStyle(platform::AlertView::Style::PlainTextInput);
  auto self = std::static_pointer_cast<MZProductTagController>(shared_from_this());
  dialog_->textFieldAtIndex(0)->setDelegate(std::weak_ptr<platform::TextFieldDelegate>(self));
  dialog_->setDelegate(std::weak_ptr<platform::AlertViewDelegate>(self));
  dialog_->show();
}

// Judges the text as it would be after the edit, not the length of the replacement: with the field
// full, replacing two units by two passes and by three does not.
bool MZProductTagController::textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                                             const std::string& replacement) {
  const auto next = platform::utf16Replace(field.text(), {range.location, range.length}, replacement);
  return platform::utf16Length(next) <= kNameLimit;
}

// Returns the message to show, or nothing when the name may be sent. The match is exact and covers
// system groups as well as the group being renamed, so confirming a rename with the name unchanged
// is refused as already existing. Only groups loaded so far are compared.
std::optional<std::string> MZProductTagController::refusal(const std::string& name) const {
  if (name.empty()) return std::string("请输入有效的分组名称");
  for (const auto& tag : *tagArray) {
    if (tag.name == name) return std::string("您输入的分组已存在，请重新输入");
  }
  return std::nullopt;
}

// The dialog's tag tells which action was confirmed; a cancel ends here before the field or the
// target is looked at.
void MZProductTagController::alertViewClickedButtonAtIndex(platform::AlertView& alert, long index) {
  if (index == alert.cancelButtonIndex()) return;
  auto* dialog = dynamic_cast<MZAlertView*>(&alert);
  const auto target = dialogTagId_;
  switch (alert.tag()) {
    case kRenameDialog:
    case kAddDialog: {
      // Undoes the block a refused name left behind, so a corrected name can close the dialog.
      if (dialog) dialog->setCanDismiss(true);
      // A load may have dropped the group while the dialog was open.
      if (alert.tag() == kRenameDialog && (!target || !rowOf(*target))) return;
      const std::string name = trimmed(alert.textFieldAtIndex(0)->text());
      if (auto why = refusal(name)) {
        alert.setMessage(*why);
        // Keeps the dialog open with the typed text, and the reason stands in place of its
        // message.
        if (dialog) dialog->setCanDismiss(false);
        return;
      }
      if (alert.tag() == kRenameDialog) {
        tryUpdateTag(*target, name);
      } else {
        tryAddTag(name);
      }
      break;
    }
    case kDeleteDialog:
      // A group that a load dropped meanwhile sends no request.
      if (target && rowOf(*target)) tryDeleteTag(*target);
      break;
    default:
      break;
  }
}

// --- requests

void MZProductTagController::showBusy() {
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
}

void MZProductTagController::hideBusy() {
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
  MZViewControllerLoader::dismiss();
}

// Nothing changes on screen or in the stored copy until the server confirms. An error and a plain
// false are both treated as failure and leave the old name.
void MZProductTagController::tryUpdateTag(std::int64_t id, const std::string& name) {
  showBusy();
  std::weak_ptr<MZProductTagController> weak = std::static_pointer_cast<MZProductTagController>(shared_from_this());
  MZTagService::updateTagNameWithTagId(
      id, name,
      {[weak, id, name](platform::Result<bool> done) {
         auto self = weak.lock();
         if (!self) return;
         self->hideBusy();
         if (!done || !done.value()) {
           MZErrorToast::show(done, "修改商品标签失败");
           return;
         }
         self->dialogTagId_.reset();
         // Looked up anew, since pages may have arrived while the request was under way and moved
         // the row.
         const auto row = self->rowOf(id);
         if (!row) return;  // a load dropped it meanwhile; the next load shows the new name
         auto& tag = (*self->tagArray)[*row];
         tag.name = name;
         // The chosen group is a separate copy, so renaming the row alone would leave the old name
         // in it.
         if (self->selectedTag && self->selectedTag->id == id) self->selectedTag->name = name;
         self->tagsTableView->reloadRows({platform::IndexPath::forRow(static_cast<long>(*row), 0)});
         CoreDataManagerTag::updateTag(tag);
         self->syncList();
         if (auto delegate = self->tagDelegate_.lock()) delegate->didEditTag(tag);
       },
       "rename a group"});
}

void MZProductTagController::tryDeleteTag(std::int64_t id) {
  showBusy();
  std::weak_ptr<MZProductTagController> weak = std::static_pointer_cast<MZProductTagController>(shared_from_this());
  MZTagService::deleteTagWithTagId(
      id, {[weak, id](platform::Result<bool> done) {
             auto self = weak.lock();
             if (!self) return;
             self->hideBusy();
             if (!done || !done.value()) {
               MZErrorToast::show(done, "删除商品标签失败");
               return;
             }
             self->dialogTagId_.reset();
             const auto row = self->rowOf(id);
             if (!row) return;
             // Copied before the erase, because the stored copy and the delegate still need the
             // group afterwards.
             const MZTagModel gone = (*self->tagArray)[*row];
             // The array shrinks before the table removes the row, so the data source already
             // reports the new count when the table asks.
             self->tagArray->erase(self->tagArray->begin() + static_cast<std::ptrdiff_t>(*row));
             self->tagsTableView->deleteRows({platform::IndexPath::forRow(static_cast<long>(*row), 0)},
                                             platform::TableRowAnimation::Left);
             CoreDataManagerTag::deleteTag(gone);
             self->resetTableHeight();
             // When the chosen group is deleted, the choice falls back to the latest group, whose
             // row is redrawn to get the tick; if that group is not listed, nothing is chosen. The
             // delegate learns of this through didDeleteTag alone, as didChooseTag is not called.
             if (self->selectedTag && self->selectedTag->id == id) {
               self->selectedTag.reset();
               for (std::size_t i = 0; i < self->tagArray->size(); ++i) {
                 const auto& tag = (*self->tagArray)[i];
                 if (tag.isSystem() && MZTagPullDownPages::isLatestName(tag.name)) {
                   self->selectedTag = tag;
                   self->tagsTableView->reloadRows({platform::IndexPath::forRow(static_cast<long>(i), 0)});
                   break;
                 }
               }
             }
             self->syncList();
             if (auto delegate = self->tagDelegate_.lock()) delegate->didDeleteTag(gone);
           },
           "delete a group"});
}

void MZProductTagController::tryAddTag(const std::string& name) {
  showBusy();
  std::weak_ptr<MZProductTagController> weak = std::static_pointer_cast<MZProductTagController>(shared_from_this());
  MZTagService::addTagWithName(
      name, {[weak](platform::Result<MZTagModel> added) {
               auto self = weak.lock();
               if (!self) return;
               self->hideBusy();
               if (!added) {
                 MZErrorToast::show(added.error(), "添加商品标签失败");
                 return;
               }
               auto& tags = *self->tagArray;
               // The new group goes in front of the custom ones and behind the system ones: with
               // latest, hidden and one custom group it becomes row 2. Without custom groups the
               // search returns the end, and the group is appended.
               const auto firstCustom =
                   std::find_if(tags.begin(), tags.end(), [](const MZTagModel& t) { return !t.isSystem(); });
               // Worked out before the insert, which may move the storage and invalidate the
               // iterator.
               const auto row = static_cast<long>(firstCustom - tags.begin());
               tags.insert(firstCustom, added.value());
               self->tagsTableView->insertRows({platform::IndexPath::forRow(row, 0)}, platform::TableRowAnimation::Right);
               self->resetTableHeight();
               // Stores the whole array, so the new group's place is passed on along with the
               // group.
               CoreDataManagerTag::updateTagsArray(tags);
               self->syncList();
             },
             "add a group"});
}

namespace {

using TagPage = MZListBinding<MZTagModel>::Loader::Page;
using TagPageDone = platform::Completion<platform::Result<TagPage>>;

// Answers an empty page as no list: the pull-down keeps what it shows.
bool emptyPage(const std::vector<MZTagModel>& tags, TagPageDone& done) {
  if (!tags.empty()) return false;
  platform::logInfo("Products - Empty list");
  // This uses up the completion, so a caller that gets true must return without answering again.
  done(MZListBinding<MZTagModel>::unchanged().error());
  return true;
}

}  // namespace

// Tells the binding how to identify, seed and fetch groups. The key carries the kind as well as
// the id, so "system 5" and "custom 5" stay two entries. Page 1 is asked newest first and may need
// a second request for the system groups; later pages deliver custom groups only.
MZProductTagController::List::Source MZProductTagController::tagSource() {
  List::Source source;
  // Only custom groups can repeat on a later page; the system ones are listed once, up front.
  source.key = [](const MZTagModel& tag) { return (tag.isSystem() ? "system " : "custom ") + std::to_string(tag.id); };
  std::weak_ptr<MZProductTagController> weak = std::static_pointer_cast<MZProductTagController>(shared_from_this());
  source.cached = [weak]() -> std::optional<std::vector<MZTagModel>> {
    // Hands over a copy, so the loader's items and the array are separate and syncList has to
    // carry edits across.
    if (auto self = weak.lock()) return *self->tagArray;
    return std::nullopt;
  };
  source.pagedFetch = [](const MZListRequest& request, List::Loader::CachedSink, TagPageDone done) {
    const auto page = static_cast<std::int32_t>(request.page);
    const char* what = page == 1 ? "first page of groups" : "more groups";
    MZTagService::getTagsPageDataWithPageNum(
        page, true,
        {[page, done = std::move(done)](platform::Result<MZTagsResponse> reply) mutable {
           if (!reply) return done(reply.error());
           const auto& tags = reply.value().tags;
           if (emptyPage(tags, done)) return;
           const bool more = MZTagPullDownPages::hasMore(tags.size());
           // Starting from an empty list drops system groups and repeats within the page; repeats
           // of earlier pages are left to the key.
           if (page > 1) return done(TagPage{MZTagPullDownPages::appendPage({}, tags), more});
           auto split = MZTagPullDownPages::split(tags);
           if (split.latest && split.hidden) return done(TagPage{MZTagPullDownPages::arranged(split), more});
           // Without the two fixed groups on the newest page, they are among the oldest.
           MZTagService::getTagsPageDataWithPageNum(
               1, false,
               {[custom = std::move(split.custom), done = std::move(done)](platform::Result<MZTagsResponse> oldest) mutable {
                  // If the second request fails, the whole first page fails with it, and the
                  // custom groups already received are not shown.
                  if (!oldest) return done(oldest.error());
                  const auto& tags = oldest.value().tags;
                  if (emptyPage(tags, done)) return;
                  const bool more = MZTagPullDownPages::hasMore(tags.size());
                  done(TagPage{MZTagPullDownPages::arranged(MZTagPullDownPages::fromOldestFirst(tags, std::move(custom))), more});
                },
                "oldest groups"});
         },
         what});
  };
  return source;
}

void MZProductTagController::tryLoadFirstPageTags() {
  if (list_) list_->load();
}

void MZProductTagController::tryLoadMoreTags() {
  if (list_) list_->loadMore();
}

void MZProductTagController::showTags(const std::vector<MZTagModel>& tags) {
  // The loader's page number tells a fresh list from a longer one; only a fresh list may set the
  // default choice and be stored here.
  const bool firstPage = list_ && list_->loader()->page() == 1;
  if (firstPage) {
    const auto latest = std::find_if(tags.begin(), tags.end(), [](const MZTagModel& tag) {
      return tag.isSystem() && MZTagPullDownPages::isLatestName(tag.name);
    });
    if (latest != tags.end()) chooseLatestWhenNone(*latest);
  }
  // Checked after the default choice, so a first page equal to the groups on hand can still set
  // one, but causes no storing and no resizing.
  if (MZTagPullDownPages::sameTags(tags, *tagArray)) return;
  *tagArray = tags;
  if (firstPage) CoreDataManagerTag::updateTagsArray(*tagArray);
  resetTableHeight();
}

// To be called after each edit of the array; otherwise the loader would go on with items that lack
// the change.
void MZProductTagController::syncList() {
  if (list_) list_->loader()->setItems(*tagArray);
}

// A choice already made is kept, whatever the page brings.
void MZProductTagController::chooseLatestWhenNone(const std::optional<MZTagModel>& latest) {
  if (!selectedTag && latest) selectedTag = latest;
}

// Fits the table to the number of groups and moves the shade along: going from two groups to three
// raises the height from 104 to 148. Once the cap is reached the height stays equal and nothing
// moves.
void MZProductTagController::resetTableHeight() {
  if (!tagsTableView) return;
  const double height = std::trunc(getTableViewHeight());
  auto frame = tagsTableView->frame();
  if (frame.height() == height) return;
  frame.size.height = height;
  tagsTableView->setFrame(frame);
  if (bgView) placeShade(height, bgView->frame().maxY());
}

void MZProductTagController::placeShade(double top, double bottom) {
  // Clamped at 0, so a list reaching past the bottom leaves an empty shade, not a negative height.
  bgView->setFrame(Rect(0, top, view()->bounds().width(), std::max(0.0, bottom - top)));
}
