/*
 * Shows the chosen tags as a flow of chips with a text field as the last item, and turns taps,
 * typing and the delete key into changes of the tag list. The tags themselves live in
 * `dataSourceService`; after a change the chips are thrown away and made again from its list, and
 * then the delegate is told. `layoutItems` is the centre of this: it asks the layout for frames
 * and carries the mark and the menu over to the new chips. At most one chip is marked, by its
 * index in `selectedIndexPath`, which is also what the delete actions go by.
 */
#include "customers/screens/MZCustomerSelectedTagsViewController.h"

#include <algorithm>
#include <cmath>

#include "customers/screens/MZCustomerTagsViewController.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

using Self = MZCustomerSelectedTagsViewController;

// Rounded up so that a text is not cut by a fraction of a point: 31.2 becomes 32. The font size
// has to stay equal to the field's, or the input item will not fit its text.
double textWidth(const std::string& text) { return std::ceil(platform::FontMetrics::width(text, platform::Font::system(14))); }

}  // namespace

// Only stores the frame; the views are made from it in `viewDidLoad`, so it has to be set before
// the view loads.
std::shared_ptr<MZCustomerSelectedTagsViewController> MZCustomerSelectedTagsViewController::initWithFrame(platform::Rect frame) {
  auto view = std::make_shared<MZCustomerSelectedTagsViewController>();
  view->frame = frame;
  return view;
}

// The 20 is room around the text: a name 31.2 wide gives a chip of 52.
double MZCustomerSelectedTagsViewController::chipWidth(const std::string& name) { return textWidth(name) + 20; }

// At least as wide as the placeholder needs. With a placeholder of 60, a text of 25 gives 80 and a
// text of 90 gives 110.
double MZCustomerSelectedTagsViewController::inputWidth(const std::string& text) {
  return std::max(textWidth(text), textWidth(kPlaceholder)) + 20;
}

// Cuts to `kMaxUnits` first, then asks for one UTF-16 unit less at a time until the text is narrow
// enough or empty. In a view 320 wide the text has to be under 274, so with widths in whole points
// it is at most 273.
std::string MZCustomerSelectedTagsViewController::limitedInput(const std::string& text, double viewWidth) {
  auto out = MZCustomerManager::cutOnCharacters(text, kMaxUnits);
  // Together with the length limit this keeps the input item on one line.
  while (!out.empty() && textWidth(out) >= viewWidth - 46) out = MZCustomerManager::cutOnCharacters(out, platform::utf16Length(out) - 1);
  return out;
}

void MZCustomerSelectedTagsViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  auto self = std::static_pointer_cast<Self>(shared_from_this());
  // The actions below are kept by views this controller owns, so they hold it weakly.
  std::weak_ptr<Self> weak = self;
  view()->setFrame(frame);
  selectedTagsView = std::make_shared<platform::ScrollView>(platform::Rect(0, 0, frame.width(), frame.height()));
  selectedTagsView->setBackgroundColor(platform::Color::whiteColor());
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  tap->addAction([weak](platform::GestureRecognizer&) {
    if (auto me = weak.lock()) me->finishInput();
  });
  // Taps on the free area after the chips finish the input (laid out with the chips).
  freeArea_ = std::make_shared<platform::View>(platform::Rect(0, 0, frame.width(), frame.height()));
  freeArea_->addGestureRecognizer(tap);
  platform::accessibility::setLabel(*freeArea_, "完成输入");
  selectedTagsView->addSubview(freeArea_);
  view()->addSubview(selectedTagsView);
  // The layout gets item widths from this object and reports its height to it, so this has to be
  // set before `layoutItems` runs at the end.
  layout.delegate = std::static_pointer_cast<MZCustomerTagsFlowLayoutDelegate>(self);

  inputCell_ = std::make_shared<MZCustomerTagTextFieldCell>(MZCustomerTagTextFieldCell::kIdentifier);
  selectedTagsView->addSubview(inputCell_);
  inputTextField = std::make_shared<MZCustomerTagTextField>();
  // This object serves the field in two roles: the usual text field delegate, and the one told of
  // a delete in an empty field.
  inputTextField->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(std::static_pointer_cast<MZCustomerTagTextFieldDelegate>(self)));
  inputTextField->customerTagTextFieldDelegate = std::static_pointer_cast<MZCustomerTagTextFieldDelegate>(self);
  inputTextField->setPlaceholder(kPlaceholder);
  inputTextField->setFont(platform::Font::system(14));
  inputTextField->layer().setCornerRadius(12.5);
  inputTextField->layer().setBorderWidth(0.5);
  inputTextField->layer().setBorderColor(platform::Color::whiteColor());
  inputTextField->setReturnKeyType(platform::ReturnKeyType::Done);
  inputTextField->addAction(platform::kEditingChanged, [weak](platform::Control& sender) {
    if (auto me = weak.lock()) me->edited(static_cast<platform::TextField&>(sender).text());
  });
  selectedTagsView->addSubview(inputTextField);

  // Added to the outer view and not to the scroll view, so the line stays at the bottom edge while
  // the chips scroll.
  buttomLine = std::make_shared<platform::View>(platform::Rect(0, frame.height() - 0.3, frame.width(), 0.3));
  buttomLine->setBackgroundColor(platform::Color::rgb255(199, 200, 202));
  view()->addSubview(buttomLine);
  layoutItems();
}

// Indexes below the number of tags are chips, and the one after them is the input. With 3 tags, 0
// to 2 are chips and 3 is the field.
double MZCustomerSelectedTagsViewController::widthForItemAtIndex(std::size_t index) {
  const auto& names = dataSourceService ? dataSourceService->selectedTagsArrayInUI() : std::vector<std::string>{};
  if (index < names.size()) return chipWidth(names[index]);
  return inputWidth(inputTextField ? inputTextField->text() : std::string());
}

// The height is capped before it is compared, so a layout that grows further beyond `kMaxHeight`
// changes nothing and the delegate isn't called again.
void MZCustomerSelectedTagsViewController::didChangeHeightTo(double reported) {
  const double h = std::min(reported, kMaxHeight);
  if (!selectedTagsView || selectedTagsView->frame().height() == h) return;
  const auto old = view()->frame();
  const platform::Rect now(old.x(), old.y(), old.width(), h);
  view()->setFrame(now);
  selectedTagsView->setFrame(platform::Rect(0, 0, old.width(), h));
  buttomLine->setFrame(platform::Rect(0, h - 0.3, old.width(), 0.3));
  // Beyond the clamp the chips scroll inside the view.
  if (auto d = delegate.lock()) d->customerSelectedTagsViewDidFrameChange(*this, old, now);
}

// Rebuilds all chips from the current tags and places the field after them. It runs on each edit
// too, since the width of the input item depends on its text.
void MZCustomerSelectedTagsViewController::layoutItems() {
  if (!selectedTagsView) return;
  const auto names = dataSourceService ? dataSourceService->selectedTagsArrayInUI() : std::vector<std::string>{};
  // The mark belongs to the tag it was put on: the shop's chips may have taken a tag out of the
  // line or added one, and a mark kept by place would sit on another tag, whose "删除" it offers.
  if (selectedIndexPath) {
    // The name is read from the old chips, which still match the old index. With A, B, C and the
    // mark on 2, removing A leaves B, C; C is found at 1 and the mark moves there.
    const auto marked = *selectedIndexPath < chips_.size() ? chips_[*selectedIndexPath]->text() : std::string();
    const auto at = std::find(names.begin(), names.end(), marked);
    selectedIndexPath = at == names.end() ? std::nullopt : std::optional<std::size_t>(at - names.begin());
  }
  auto& menu = platform::MenuController::shared();
  // Has to be read before the old chips are dropped, because it looks for the menu's target among
  // them.
  const bool menuOnChip = chipMenuShown();
  for (const auto& c : chips_) c->removeFromSuperview();
  chips_.clear();
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  const double width = view()->frame().width();
  // One item more than there are tags: the input is the last frame.
  layout.prepareLayout(names.size() + 1, width, false);
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto chip = MZCustomerTagButtonCell::make(layout.itemFrameArray[i], MZCustomerTagButtonCell::kSelectedTagsChip, names[i],
                                              selectedIndexPath == i, [weak, i] {
                                                if (auto me = weak.lock()) me->tapChip(i);
                                              });
    selectedTagsView->addSubview(chip);
    chips_.push_back(chip);
  }
  const auto& text = inputTextField->text();
  // On the white background a white border can't be seen, so an empty field has no visible
  // outline.
  inputTextField->layer().setBorderColor(text.empty() ? platform::Color::whiteColor() : platform::Color::rgb255(238, 238, 238));
  inputCell_->setFrame(layout.itemFrameArray.back());
  // The field lies over its item, in front of the chips made after it.
  selectedTagsView->bringSubviewToFront(*inputTextField);
  inputTextField->setFrame(layout.itemFrameArray.back());
  // The full height of the content, even when the view itself is capped; the difference is what
  // can be scrolled.
  selectedTagsView->setContentSize(platform::Size(width, layout.contentHeight()));
  // The menu of the marked chip follows it to the chip made for it, and goes with it.
  if (menuOnChip) {
    if (selectedIndexPath) {
      menu.setTargetRect(chips_[*selectedIndexPath]->bounds(), chips_[*selectedIndexPath]);
    } else {
      menu.setMenuVisible(false);
    }
  }
  // The blank after the chips and the field finishes the input: the rest of the field's line and
  // what lies below it, or only below it when the field ends its line. It lies beside the field,
  // never under it, so a finger at its middle reaches it.
  const auto field = layout.itemFrameArray.back();
  const double bottom = std::max(layout.contentHeight(), selectedTagsView->frame().height());
  constexpr double kFingertip = 44;
  platform::Rect blank(field.maxX(), field.minY(), width - field.maxX(), bottom - field.minY());
  // With a width of 320, a field ending at 250 leaves 70 beside it, which is enough. One ending at
  // 290 leaves 30, less than a fingertip, so the area moves below the field, where its height may
  // be 0.
  if (blank.width() < kFingertip) blank = platform::Rect(0, field.maxY(), width, std::max(0.0, bottom - field.maxY()));
  freeArea_->setFrame(blank);
  // The input stays in sight at the bottom once the chips scroll.
  const auto input = layout.itemFrameArray.back();
  const double visible = selectedTagsView->frame().height();
  // Scrolls down only, and only when the input's lower edge is out of sight. With that edge at 130
  // and 100 visible, the offset becomes 30 plus the layout's edge.
  if (input.y() + input.height() > selectedTagsView->contentOffset().y + visible) {
    selectedTagsView->setContentOffset(platform::Point(0, input.y() + input.height() + MZCustomerTagsFlowLayout::kEdge - visible));
  }
}

// Does nothing before the view is loaded, as `viewDidLoad` lays the items out itself.
void MZCustomerSelectedTagsViewController::reloadAllData() {
  if (!isViewLoaded()) return;
  inputTextField->setFrame(platform::Rect());
  layoutItems();
}

void MZCustomerSelectedTagsViewController::reloadAllDataWithClearTextField() {
  // Emptied before the layout, so the input item shrinks back to the width of its placeholder.
  if (inputTextField) inputTextField->setText("");
  reloadAllData();
}

void MZCustomerSelectedTagsViewController::hiddenKeyboard() {
  if (inputTextField) inputTextField->resignFirstResponder();
}

// Changes the mark on the existing chips without a new layout. An empty `index` equals no
// position, so it clears them all.
void MZCustomerSelectedTagsViewController::mark(std::optional<std::size_t> index) {
  selectedIndexPath = index;
  for (std::size_t i = 0; i < chips_.size(); ++i) chips_[i]->setSelected(index == i);
  // The touch that un-marks a chip is one beside its menu, which it closes, as on the phone.
  if (!index && chipMenuShown()) platform::MenuController::shared().setMenuVisible(false);
}

// The menu is shared by the whole program, so being visible isn't enough: it counts only when it
// points at one of these chips, and another view's menu is left alone.
bool MZCustomerSelectedTagsViewController::chipMenuShown() const {
  const auto& menu = platform::MenuController::shared();
  const auto on = menu.targetView();
  return menu.isMenuVisible() && on && std::find(chips_.begin(), chips_.end(), on) != chips_.end();
}

// A tap on the marked chip takes the mark off. A tap on another one moves the mark there, closes
// the keyboard and opens the menu at that chip.
void MZCustomerSelectedTagsViewController::tapChip(std::size_t index) {
  if (selectedIndexPath == index) {
    mark(std::nullopt);
    return;
  }
  mark(index);
  hiddenKeyboard();
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  auto& menu = platform::MenuController::shared();
  // Deletes what is marked when the item is chosen and not `index`, so the right tag goes even if
  // the chips were renumbered while the menu was open.
  menu.setMenuItems({{"删除", [weak] {
                       if (auto me = weak.lock()) me->deleteMarked();
                     }}});
  menu.setTargetRect(chips_[index]->bounds(), chips_[index]);
  menu.setMenuVisible(true, true);
}

void MZCustomerSelectedTagsViewController::deleteMarked() {
  if (!selectedIndexPath || !dataSourceService) return;
  const auto& names = dataSourceService->selectedTagsArrayInUI();
  if (*selectedIndexPath >= names.size()) return;
  // Copied, because the removal may change the list that `names` refers to.
  const auto name = names[*selectedIndexPath];
  dataSourceService->removeTagWithTagName(name);
  // With the mark gone, `layoutItems` closes a menu still open on a chip instead of moving it to
  // another.
  selectedIndexPath.reset();
  reloadAllData();
  if (auto d = delegate.lock()) d->customerSelectedTagsViewDidModifyUserTag();
}

// Deleting takes two presses: the first marks the last chip, the second removes it. With A and B,
// B is marked and then removed; the mark is cleared with it, so A needs two presses again. A mark
// on an earlier chip moves to the last one first.
void MZCustomerSelectedTagsViewController::deleteButtonClickedWhenContentIsEmptyInCustomerTagTextField(MZCustomerTagTextField&) {
  if (chips_.empty() || !dataSourceService) return;
  const std::size_t last = chips_.size() - 1;
  if (selectedIndexPath != last) {
    mark(last);
    return;
  }
  mark(std::nullopt);
  dataSourceService->removeLastTag();
  reloadAllData();
  inputTextField->becomeFirstResponder();
  if (auto d = delegate.lock()) d->customerSelectedTagsViewDidModifyUserTag();
}

// Reached from the Done key and from a tap on the free area. With an empty field it just takes the
// mark off and closes the keyboard; otherwise the text is handed over as a tag and the field is
// emptied.
void MZCustomerSelectedTagsViewController::finishInput() {
  mark(std::nullopt);
  hiddenKeyboard();
  if (!inputTextField || inputTextField->text().empty() || !dataSourceService) return;
  dataSourceService->addTagWithTagName(inputTextField->text());
  reloadAllDataWithClearTextField();
  if (auto d = delegate.lock()) d->customerSelectedTagsViewDidModifyUserTag();
}

bool MZCustomerSelectedTagsViewController::textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                                                           const std::string& replacement) {
  // The range counts UTF-16 units, so the replacement is made in those units and not in bytes.
  const auto next = platform::utf16Replace(field.text(), {range.location, range.length}, replacement);
  const auto limited = limitedInput(next, view()->frame().width());
  if (limited == next) return true;
  field.setText(limited);
  // The field is told not to apply the change, so the work that follows an edit is started here
  // with the shortened text.
  edited(limited);
  return false;
}

bool MZCustomerSelectedTagsViewController::textFieldShouldReturn(platform::TextField&) {
  finishInput();
  return true;
}

// The counterpart of `tapChip`, which closes the keyboard: a marked chip and typing exclude each
// other.
void MZCustomerSelectedTagsViewController::textFieldDidBeginEditing(platform::TextField&) { mark(std::nullopt); }

// The mark goes first, so the new layout has none to carry over. Then the input item is fitted to
// the text, the tags not yet chosen are filtered by it, and the delegate hears of it last, when
// all of that is done.
void MZCustomerSelectedTagsViewController::edited(const std::string& text) {
  mark(std::nullopt);
  layoutItems();
  if (dataSourceService) dataSourceService->filterTagInUnSelectedTagsArrayWithSearchContent(text);
  if (auto d = delegate.lock()) d->customerSelectedTagsViewTextFieldDidEndChangingWithString(*this, text);
}
