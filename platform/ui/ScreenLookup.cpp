/*
 * Looks up views and controllers under the key window and works them as a finger or keyboard
 * would. State is read afresh on each call, as nothing is cached here. Gesture calls climb from a
 * view to the nearest enabled recogniser, and the host lookups make the same climb, so a caller
 * can learn which view would react before playing it. Reading an alert and pressing its button
 * test the alert kinds in one order, which keeps both on the same box. Typing and erasing take
 * focus first, then go one character at a time.
 */
#include "platform/ui/ScreenLookup.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/KindCast.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TransitionView.h"

namespace platform::screen {
namespace {

std::shared_ptr<View> rootOr(const std::shared_ptr<View>& given) {
  if (given) return given;
  return keyWindow();
}

// Climbs from the view through its superviews and stops at the first enabled recogniser of the
// kind; disabled ones are passed over. Keep this search in step with playGesture, or tapHost and
// pressHost would name a view other than the one played.
template <class Recogniser>
std::shared_ptr<GestureRecognizer> recogniserFor(const View& view) {
  for (auto v = std::const_pointer_cast<View>(view.shared_from_this()); v; v = v->superview()) {
    for (const auto& g : v->gestureRecognizers()) {
      if (kindCast<Recogniser>(g) && g->isEnabled()) return g;
    }
  }
  return nullptr;
}

template <class Recogniser>
bool playGesture(View& view) {
  for (auto v = view.shared_from_this(); v; v = v->superview()) {
    for (const auto& g : v->gestureRecognizers()) {
      if (kindCast<Recogniser>(g) && g->isEnabled()) {
        const auto b = v->bounds();
        // The point is the middle of the view holding the recogniser, in that view's bounds: a 100
        // by 40 holder at origin 0,0 gets (50, 20), wherever the starting view lies in it. The
        // starting view goes along as the one touched. A false answer is final; no recogniser
        // further up is tried.
        return g->perform({b.midX(), b.midY()}, view.shared_from_this());
      }
    }
  }
  return false;
}

// A presentation is followed before tabs or stacks, since it covers them: an alert presented by a
// tab controller wins over the selected tab. An empty container answers itself, so the result is
// null only when the start is.
std::shared_ptr<ViewController> resolve(std::shared_ptr<ViewController> c) {
  while (c) {
    if (auto p = c->presentedViewController()) {
      c = p;
      continue;
    }
    if (auto tab = kindCast<TabBarController>(c)) {
      auto sel = tab->selectedViewController();
      if (!sel) return c;
      c = sel;
      continue;
    }
    if (auto nav = kindCast<NavigationController>(c)) {
      auto top = nav->topViewController();
      if (!top) return c;
      c = top;
      continue;
    }
    return c;
  }
  return c;
}

Error screenError(std::string message) { return Error(kErrorDomain, 1, std::move(message)); }

}  // namespace

std::string quotedList(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& i : items) out += (out.empty() ? "\"" : ", \"") + i + "\"";
  return out.empty() ? "nothing" : out;
}

std::shared_ptr<Window> keyWindow() { return Application::shared().keyWindow(); }

std::shared_ptr<ViewController> topViewController() {
  auto w = keyWindow();
  return w ? resolve(w->rootViewController()) : nullptr;
}

std::shared_ptr<ViewController> frontPresentedController() {
  auto w = keyWindow();
  auto c = w ? w->rootViewController() : nullptr;
  // Presentations may start from any controller of a container, so follow the containers too.
  std::shared_ptr<ViewController> front = c;
  while (c) {
    if (auto p = c->presentedViewController()) {
      // Only a presentation moves `front`; the container steps below move `c` alone. With a tab
      // root whose stack's top screen presents P, the answer is P, and without P it is the tab
      // root, not the top screen.
      front = c = p;
      continue;
    }
    if (auto tab = kindCast<TabBarController>(c)) {
      c = tab->selectedViewController();
      continue;
    }
    if (auto nav = kindCast<NavigationController>(c)) {
      c = nav->topViewController();
      continue;
    }
    break;
  }
  return front;
}

// An alert controller counts only when it is the top controller; after it come action sheets, then
// alert views, the last of each list being the one read. pressAlertButton must keep this same
// order.
std::optional<AlertInfo> visibleAlert() {
  if (auto alert = kindCast<AlertController>(topViewController())) {
    AlertInfo info{alert->alertTitle().value_or(""), alert->message().value_or(""), {}};
    for (const auto& a : alert->displayedActions()) info.buttons.push_back(a->title());
    return info;
  }
  if (auto sheets = ActionSheet::visibleActionSheets(); !sheets.empty()) {
    return AlertInfo{sheets.back()->title(), "", sheets.back()->buttonTitles()};
  }
  if (auto alerts = AlertView::visibleAlertViews(); !alerts.empty()) {
    return AlertInfo{alerts.back()->title(), alerts.back()->message(), alerts.back()->displayedButtonTitles()};
  }
  return std::nullopt;
}

Result<void> pressAlertButton(const std::string& title) {
  if (auto alert = kindCast<AlertController>(topViewController())) {
    if (alert->tapButton(title)) return success();
    std::vector<std::string> titles;
    for (const auto& a : alert->displayedActions()) titles.push_back(a->title());
    return screenError("the alert has no enabled button \"" + title + "\"; buttons: " + quotedList(titles));
  }
  if (auto sheets = ActionSheet::visibleActionSheets(); !sheets.empty()) {
    if (sheets.back()->tapButton(title)) return success();
    return screenError("the action sheet has no button \"" + title + "\"; buttons: " +
                       quotedList(sheets.back()->buttonTitles()));
  }
  if (auto alerts = AlertView::visibleAlertViews(); !alerts.empty()) {
    if (alerts.back()->tapButton(title)) return success();
    return screenError("the alert view has no button \"" + title + "\"; buttons: " +
                       quotedList(alerts.back()->displayedButtonTitles()));
  }
  return screenError("no alert is showing (wanted to press \"" + title + "\")");
}

std::shared_ptr<View> findByTag(const std::shared_ptr<View>& given, long tag) {
  auto r = rootOr(given);
  return r ? r->viewWithTag(tag) : nullptr;
}

std::shared_ptr<View> findByText(const std::shared_ptr<View>& given, const std::string& text) {
  for (const auto& v : findViews<View>(rootOr(given))) {
    // Visibility is not checked here, unlike in visibleTexts, so a hidden view's text can match
    // too.
    if (v->displayedText() == text) return v;
  }
  return nullptr;
}

std::vector<std::string> visibleTexts(const std::shared_ptr<View>& given) {
  std::vector<std::string> out;
  for (const auto& v : findViews<View>(rootOr(given))) {
    if (!v->isVisibleInTree()) continue;
    auto t = v->displayedText();
    if (!t.empty()) out.push_back(std::move(t));
  }
  return out;
}

std::vector<std::shared_ptr<View>> windowOverlays() {
  std::vector<std::shared_ptr<View>> out;
  auto w = keyWindow();
  // A window shown without a screen of its own (a code shown full screen) is itself what is read.
  if (!w || !w->rootViewController()) return out;
  // The root's view is asked for only once loaded; until then this is null and excludes no
  // subview.
  auto rootView = w->rootViewController() && w->rootViewController()->isViewLoaded() ? w->rootViewController()->view() : nullptr;
  for (const auto& s : w->subviews()) {
    if (s == rootView || kindCast<TransitionView>(s)) continue;
    out.push_back(s);
  }
  return out;
}

std::vector<std::string> windowOverlayTexts() {
  std::vector<std::string> out;
  for (const auto& s : windowOverlays()) {
    auto texts = visibleTexts(s);
    out.insert(out.end(), texts.begin(), texts.end());
  }
  return out;
}

std::vector<std::string> navigationStack(const NavigationController& navigation) {
  std::vector<std::string> out;
  for (const auto& c : navigation.viewControllers()) out.push_back(c->title());
  return out;
}

std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte tells the length, so the text must be valid UTF-8: "a关" splits into one byte
    // and then three, as 关 starts with 0xE5. A character cut off at the end yields just the bytes
    // left, because substr stops there.
    const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out.push_back(text.substr(i, len));
    i += len;
  }
  return out;
}

bool type(TextField& field, const std::string& text) {
  if (!field.isVisibleInTree() || !field.isEnabled()) return false;
  if (!field.becomeFirstResponder()) return false;
  // A field whose delegate writes the text itself (grouping a card number's digits) refuses the
  // keystroke yet changes: a person sees it take the character.
  // A number pad has no blank key: a number typed as it is read ("6222 0212") gives its digits,
  // and a field that groups them adds its own blanks.
  const auto keys = field.keyboardType();
  const bool pad = keys == KeyboardType::NumberPad || keys == KeyboardType::DecimalPad || keys == KeyboardType::PhonePad;
  bool all = true;
  for (const auto& ch : characters(text)) {
    if (pad && ch == " ") continue;
    const auto before = field.text();
    // The insert stands left of `&& all` so that characters after a refused one are still typed;
    // one refusal that leaves the text unchanged makes the whole answer false. Empty text answers
    // true once the field has focus.
    all = (field.insertText(ch) || field.text() != before) && all;
  }
  return all;
}

bool type(TextView& view, const std::string& text) {
  if (!view.isVisibleInTree() || !view.isEditable()) return false;
  if (!view.becomeFirstResponder()) return false;
  bool all = true;
  // Here a refused insert counts as failure even if the text changed, without the before-and-after
  // comparison made for a field.
  for (const auto& ch : characters(text)) all = view.insertText(ch) && all;
  return all;
}

bool eraseText(TextField& field) {
  if (!field.isVisibleInTree() || !field.isEnabled() || !field.becomeFirstResponder()) return false;
  // A delete key the delegate answers itself (a grouped number's digit with its blank) is refused
  // yet takes its character: each press takes one, as a person sees.
  while (!field.text().empty()) {
    const auto before = field.text();
    // A refused press that also changed nothing ends the attempt; without this the loop would
    // never finish on a field that will not give up its text. What earlier presses deleted stays
    // deleted.
    if (!field.deleteBackward() && field.text() == before) return false;
  }
  return true;
}

bool tapView(View& view) { return playGesture<TapGestureRecognizer>(view); }

bool longPress(View& view) { return playGesture<LongPressGestureRecognizer>(view); }

bool hasTapGesture(const View& view) { return recogniserFor<TapGestureRecognizer>(view) != nullptr; }

std::shared_ptr<View> tapHost(const View& view) {
  auto g = recogniserFor<TapGestureRecognizer>(view);
  return g ? g->view() : nullptr;
}

std::shared_ptr<View> pressHost(const View& view) {
  auto g = recogniserFor<LongPressGestureRecognizer>(view);
  return g ? g->view() : nullptr;
}

}  // namespace platform::screen
