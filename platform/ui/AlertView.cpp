/*
 * Keeps alerts as titles, buttons and text fields, and tracks those on show in one process-wide
 * list. Being in that list is what makes an alert visible: show adds it and
 * dismissWithClickedButtonIndex removes it. The list shares ownership, so a shown alert needs no
 * other owner. Button indices always mean the stored order, which can differ from the order a
 * person sees.
 */
#include "platform/ui/AlertView.h"

#include <algorithm>

#include "platform/foundation/Singletons.h"
#include "platform/ui/AlertBox.h"

namespace platform {
namespace {
std::vector<std::shared_ptr<AlertView>>& shown() {
  static auto* list = [] {
    auto* l = new std::vector<std::shared_ptr<AlertView>>();
    // The hook empties the list in place, so alerts on show at a reset vanish without any delegate
    // call.
    registerResetHook([l] { l->clear(); });
    return l;
  }();
  return *list;
}
}  // namespace

AlertView::AlertView(std::string title, std::string message, std::optional<std::string> cancelTitle,
                     std::vector<std::string> otherTitles)
    : title_(std::move(title)), message_(std::move(message)) {
  // The cancel button is stored first: with two others the indices are 0 for cancel, then 1 and 2.
  if (cancelTitle) {
    buttons_.push_back(std::move(*cancelTitle));
    cancelIndex_ = 0;
  }
  for (auto& t : otherTitles) buttons_.push_back(std::move(t));
}

long AlertView::addButtonWithTitle(std::string title) {
  buttons_.push_back(std::move(title));
  return static_cast<long>(buttons_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(long index) const {
  return index >= 0 && index < numberOfButtons() ? buttons_[static_cast<std::size_t>(index)] : std::string();
}

// Stored as cancel, A, B, the titles come out as A, B, cancel; with only cancel and A, cancel
// stays first, on the left. A position in this list is not an index for tapButton.
std::vector<std::string> AlertView::displayedButtonTitles() const {
  std::vector<std::string> shown;
  for (auto i : shownButtonOrder(buttons_.size(), cancelIndex_, false)) shown.push_back(buttons_[i]);
  return shown;
}

long AlertView::firstOtherButtonIndex() const {
  for (long i = 0; i < numberOfButtons(); ++i) {
    if (i != cancelIndex_) return i;
  }
  return -1;
}

void AlertView::setAlertViewStyle(Style s) {
  style_ = s;
  // Fields are made afresh even when the style is unchanged, so any text typed or set up in them
  // is lost.
  fields_.clear();
  auto make = [this](bool secure) {
    auto f = std::make_shared<TextField>(Rect(0, 0, 240, 24));
    f->setSecureTextEntry(secure);
    fields_.push_back(f);
  };
  switch (s) {
    case Style::Default: break;
    case Style::SecureTextInput: make(true); break;
    case Style::PlainTextInput: make(false); break;
    case Style::LoginAndPasswordInput:
      // The order fixes the indices: the plain field is 0 and the secure one 1.
      make(false);
      make(true);
      break;
  }
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(long index) const {
  return index >= 0 && index < static_cast<long>(fields_.size()) ? fields_[static_cast<std::size_t>(index)] : nullptr;
}

void AlertView::show() {
  // Keeps an alert from entering the list twice; isVisible compares by address.
  if (isVisible()) return;
  shown().push_back(std::static_pointer_cast<AlertView>(shared_from_this()));
}

bool AlertView::isVisible() const {
  const auto& l = shown();
  return std::any_of(l.begin(), l.end(), [this](const auto& a) { return a.get() == this; });
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlertViews() { return shown(); }

bool AlertView::tapButton(long index) {
  if (!isVisible() || index < 0 || index >= numberOfButtons()) return false;
  // Erasing from the list may release the last reference, so this one holds the alert until the
  // delegate calls are done.
  auto keep = shared_from_this();
  if (auto d = delegate()) d->alertViewClickedButtonAtIndex(*this, index);
  // Does nothing if the delegate dismissed the alert during the click call, so the dismissal is
  // reported once.
  dismissWithClickedButtonIndex(index, true);
  return true;
}

// With equal titles the first stored button is pressed; an unknown title returns false.
bool AlertView::tapButton(const std::string& title) {
  auto it = std::find(buttons_.begin(), buttons_.end(), title);
  return it != buttons_.end() && tapButton(static_cast<long>(it - buttons_.begin()));
}

void AlertView::dismissWithClickedButtonIndex(long index, bool) {
  if (!isVisible()) return;
  auto keep = shared_from_this();
  if (auto d = delegate()) d->alertViewWillDismiss(*this, index);
  auto& l = shown();
  l.erase(std::remove_if(l.begin(), l.end(), [this](const auto& a) { return a.get() == this; }), l.end());
  // By now the alert is off the list, so isVisible is false and the delegate may show it again
  // from this call.
  if (auto d = delegate()) d->alertViewDidDismiss(*this, index);
}

}  // namespace platform
