/*
 * Keeps the sheets on show in one process-wide list and carries a press through to the delegate. A
 * sheet counts as visible exactly while that list holds it: showInView puts it in and
 * dismissWithClickedButtonIndex takes it out. The list shares ownership, so a shown sheet lives on
 * after its maker lets go of it. A press runs in a fixed order: clicked, will dismiss, removal
 * from the list, did dismiss, all with the same index.
 */
#include "platform/ui/ActionSheet.h"

#include <algorithm>

#include "platform/foundation/Singletons.h"

namespace platform {
namespace {
std::vector<std::shared_ptr<ActionSheet>>& shown() {
  // Allocated once and not freed, so the pointer the reset hook captures stays valid; a reset
  // empties the list without telling any delegate.
  static auto* list = [] {
    auto* l = new std::vector<std::shared_ptr<ActionSheet>>();
    registerResetHook([l] { l->clear(); });
    return l;
  }();
  return *list;
}
}  // namespace

ActionSheet::ActionSheet(std::string title, std::optional<std::string> cancelTitle, std::optional<std::string> destructiveTitle,
                         std::vector<std::string> otherTitles)
    : title_(std::move(title)) {
  // Indices follow from the order of pushing: with a destructive title, two others and a cancel
  // title they are 0, 1 and 2, and 3.
  if (destructiveTitle) {
    destructiveIndex_ = 0;
    buttons_.push_back(std::move(*destructiveTitle));
  }
  for (auto& t : otherTitles) buttons_.push_back(std::move(t));
  if (cancelTitle) {
    cancelIndex_ = static_cast<long>(buttons_.size());
    buttons_.push_back(std::move(*cancelTitle));
  }
}

// The new button goes behind a cancel button made by the constructor, whose index therefore still
// holds.
long ActionSheet::addButtonWithTitle(std::string title) {
  buttons_.push_back(std::move(title));
  return static_cast<long>(buttons_.size()) - 1;
}

std::string ActionSheet::buttonTitleAtIndex(long index) const {
  return index >= 0 && index < numberOfButtons() ? buttons_[static_cast<std::size_t>(index)] : std::string();
}

long ActionSheet::firstOtherButtonIndex() const {
  for (long i = 0; i < numberOfButtons(); ++i) {
    if (i != cancelIndex_ && i != destructiveIndex_) return i;
  }
  return -1;
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
  shownIn_ = view;
  if (!isVisible()) shown().push_back(std::static_pointer_cast<ActionSheet>(shared_from_this()));
}

bool ActionSheet::isVisible() const {
  const auto& l = shown();
  return std::any_of(l.begin(), l.end(), [this](const auto& a) { return a.get() == this; });
}

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleActionSheets() { return shown(); }

bool ActionSheet::tapButton(long index) {
  if (!isVisible() || index < 0 || index >= numberOfButtons()) return false;
  // The list may hold the last reference, and dismissing erases it; this one keeps the sheet alive
  // until the delegate calls have returned.
  auto keep = shared_from_this();
  if (auto d = delegate()) d->actionSheetClickedButtonAtIndex(*this, index);
  // If the delegate already dismissed the sheet while handling the click, it is no longer visible
  // and this ends without a second round of calls.
  dismissWithClickedButtonIndex(index, true);
  return true;
}

bool ActionSheet::tapButton(const std::string& title) {
  auto it = std::find(buttons_.begin(), buttons_.end(), title);
  return it != buttons_.end() && tapButton(static_cast<long>(it - buttons_.begin()));
}

void ActionSheet::dismissWithClickedButtonIndex(long index, bool) {
  if (!isVisible()) return;
  auto keep = shared_from_this();
  if (auto d = delegate()) d->actionSheetWillDismiss(*this, index);
  auto& l = shown();
  l.erase(std::remove_if(l.begin(), l.end(), [this](const auto& a) { return a.get() == this; }), l.end());
  // The delegate is fetched again, as the will-dismiss call may have replaced or released it.
  if (auto d = delegate()) d->actionSheetDidDismiss(*this, index);
}

}  // namespace platform
