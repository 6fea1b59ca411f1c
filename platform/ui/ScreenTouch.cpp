#include "platform/ui/ScreenTouch.h"

#include <algorithm>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/Control.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/ScreenReading.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"

namespace platform::screen {
namespace {

// The view a finger on the element means: a row's or item's cell, else the element's view.
std::shared_ptr<View> meant(const ScreenElement& e, const std::shared_ptr<View>& view) {
  if (e.kind == ScreenElement::Kind::Row) return std::static_pointer_cast<TableView>(view)->cellForRow(e.indexPath);
  if (e.kind == ScreenElement::Kind::Item) return std::static_pointer_cast<CollectionView>(view)->cellForItem(e.indexPath);
  return view;
}

// The alert view or action sheet in front, drawn over the window from outside its tree; null when
// none is, or an alert controller in the window is in front of them.
std::shared_ptr<View> frontModalOutside() {
  if (std::dynamic_pointer_cast<AlertController>(topViewController())) return nullptr;
  if (auto sheets = ActionSheet::visibleActionSheets(); !sheets.empty()) return sheets.back();
  if (auto alerts = AlertView::visibleAlertViews(); !alerts.empty()) return alerts.back();
  return nullptr;
}

bool within(const std::shared_ptr<View>& view, const View& around) { return view.get() == &around || view->isDescendantOf(around); }

// The list around the view that holds the point in its content but not in view: the finger moves
// the list before it touches what lies there. Null when the point lies in view in every list
// around it, or beyond what any list around it can scroll into view.
std::shared_ptr<ScrollView> listToScroll(const View& touched, const View& window, Point inWindow) {
  for (auto around = touched.superview(); around; around = around->superview()) {
    auto list = std::dynamic_pointer_cast<ScrollView>(around);
    if (!list) continue;
    const Point p = window.convertPoint(inWindow, list.get());
    if (list->bounds().contains(p)) continue;
    const auto inset = list->contentInset();
    const Rect content(-inset.left, -inset.top, list->contentSize().width + inset.left + inset.right,
                       list->contentSize().height + inset.top + inset.bottom);
    return list->isScrollEnabled() && content.contains(p) ? list : nullptr;
  }
  return nullptr;
}

// What of a view shows: the window and every box around it that clips cut it down.
Rect partShown(const View& view, const Window& window) {
  Rect shown = view.convertRect(view.bounds(), nullptr).intersection(window.bounds());
  for (auto around = view.superview(); around && !shown.isEmpty(); around = around->superview()) {
    if (around->clipsToBounds()) shown = shown.intersection(around->convertRect(around->bounds(), nullptr));
  }
  return shown;
}

// Where a finger touches a view: at its centre, else, where the window or a box around it cuts the
// centre away, in the middle of what shows of it, when a fingertip of it shows (22 points, or half
// of a smaller side) as the reading counts beside a bar.
Point fingerOn(const View& view, Point centre, const Window& window) {
  constexpr double kFingertip = 22;
  const Rect shown = partShown(view, window);
  if (shown.contains(centre) || shown.isEmpty()) return centre;
  const Rect whole = view.convertRect(view.bounds(), nullptr);
  if (shown.height() < std::min(kFingertip, whole.height() / 2) || shown.width() < std::min(kFingertip, whole.width() / 2)) return centre;
  return {shown.midX(), shown.midY()};
}

}  // namespace

std::optional<Point> centreInWindow(const ScreenElement& e) {
  auto view = e.view.lock();
  if (!view) return std::nullopt;
  Rect rect = view->bounds();
  if (e.kind == ScreenElement::Kind::Row) rect = std::static_pointer_cast<TableView>(view)->rectForRow(e.indexPath);
  if (e.kind == ScreenElement::Kind::Item) rect = std::static_pointer_cast<CollectionView>(view)->frameForItem(e.indexPath);
  return view->convertPoint({rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2}, nullptr);
}

std::shared_ptr<View> touchTakenBy(const ScreenElement& e) {
  // An alert's buttons are pressed on the alert in front, whichever it is.
  if (e.kind == ScreenElement::Kind::AlertButton) return nullptr;
  auto view = e.view.lock();
  if (!view) return nullptr;
  if (auto front = frontModalOutside()) {
    // An alert view's own fields are its, though they lie in no view's tree.
    if (auto* alert = dynamic_cast<const AlertView*>(front.get())) {
      for (long i = 0; i < 2; ++i) {
        if (auto field = alert->textFieldAtIndex(i); field && within(view, *field)) return nullptr;
      }
    }
    return within(view, *front) ? nullptr : front;
  }
  // What a screen laid in an alert or sheet behind the one in front is not in the window either.
  auto window = keyWindow();
  if (!window || !view->isDescendantOf(*window)) return nullptr;
  auto touched = meant(e, view);
  auto at = centreInWindow(e);
  if (!touched || !at) return nullptr;
  // Content a list holds out of view is touched once the list has moved it under the finger: the
  // hit test runs from the list's content down, and the list itself must be in reach.
  if (auto list = listToScroll(*touched, *window, *at)) {
    auto hit = list->hitTestSubviews(window->convertPoint(*at, list.get()));
    if (!hit || !within(hit, *touched)) return hit ? hit : list;
    ScreenElement whole;
    whole.kind = ScreenElement::Kind::Tappable;
    whole.view = list;
    return touchTakenBy(whole);
  }
  const Point finger = fingerOn(*touched, *at, *window);
  auto by = window->hitTest(finger);
  if (!by) return window;
  if (within(by, *touched)) return nullptr;
  // A finger meets the view around the element where it lies outside that view's bounds: no
  // finger reaches it there.
  if (touched->isDescendantOf(*by)) return by;
  // A person touches the part left in view beside what lies over its middle (a row half under a
  // panel or a bar): the larger band of the element above, below, left or right of it.
  // What of it shows: a list that clips its content leaves a row scrolled past its top in view
  // only below that top.
  const Rect element = partShown(*touched, *window);
  // What lies over it is the view met and the views around it up to the one that holds the element
  // too (one state of a strip of states, then the strip): the part beside the strip is what shows.
  for (auto over = by; over && !touched->isDescendantOf(*over); over = over->superview()) {
    if (const auto best = partBeside(element, over->convertRect(over->bounds(), nullptr))) {
      if (auto beside = window->hitTest({best->midX(), best->midY()}); beside && within(beside, *touched)) return nullptr;
    }
  }
  return by;
}

std::optional<Rect> partBeside(const Rect& element, const Rect& over) {
  std::optional<Rect> best;
  for (const auto& band : reading::bandsAround(element, over)) {
    if (!best || band.width() * band.height() > best->width() * best->height()) best = band;
  }
  return best;
}

Result<void> touchReaches(const ScreenElement& e) {
  auto by = touchTakenBy(e);
  if (!by) return success();
  const std::string name = "[" + (e.number > 0 ? std::to_string(e.number) + " " : std::string()) + e.label + "]";
  if (auto view = e.view.lock(); view && view->isDescendantOf(*by)) {
    const bool window = std::dynamic_pointer_cast<Window>(by) != nullptr;
    return Error(kErrorDomain, 2, name + " lies outside " + (window ? std::string("the window") : "the " + reading::className(*by) + " that holds it") +
                                      ", where no finger reaches it");
  }
  // The view that takes it goes by its words, else its class.
  std::string what = reading::className(*by);
  if (auto* alert = dynamic_cast<const AlertView*>(by.get())) what = "the alert \"" + alert->title() + "\"";
  else if (auto* sheet = dynamic_cast<const ActionSheet*>(by.get())) what = "the action sheet \"" + sheet->title() + "\"";
  else if (auto words = reading::joinTexts(visibleTexts(by), " "); !words.empty()) what += " \"" + words + "\"";
  return Error(kErrorDomain, 2, name + " is covered by " + what + " and does not act");
}

Result<void> withinReach(const std::shared_ptr<View>& view, const std::string& name) {
  const auto refused = [&](const std::string& why) { return Error(kErrorDomain, 2, "[" + name + "] " + why); };
  auto window = keyWindow();
  bool shown = window && view->isDescendantOf(*window);
  if (auto front = frontModalOutside(); front && within(view, *front)) shown = true;
  // An alert view's fields are its, though they lie in no view's tree.
  for (const auto& alert : AlertView::visibleAlertViews()) {
    for (long i = 0; i < 2; ++i) {
      if (auto field = alert->textFieldAtIndex(i); field && within(view, *field)) shown = true;
    }
  }
  if (!shown) return refused("is on no screen a person sees (its screen is not in the key window)");
  for (auto v = view; v; v = v->superview()) {
    const std::string whose = v == view ? std::string("it is ") : "the " + reading::className(*v) + " around it is ";
    if (v->isHidden()) return refused("is out of reach: " + whose + "hidden");
    if (v->alpha() < 0.01) return refused("is out of reach: " + whose + "clear (alpha below 0.01)");
    if (!v->isUserInteractionEnabled()) return refused("is out of reach: " + whose + "taking no touches");
  }
  return success();
}

Result<void> touchReaches(const std::shared_ptr<View>& view, const std::string& name) {
  MZ_TRY_VOID(withinReach(view, name));
  ScreenElement e;
  e.kind = std::dynamic_pointer_cast<Control>(view) ? ScreenElement::Kind::Button : ScreenElement::Kind::Tappable;
  e.label = name;
  e.view = view;
  return touchReaches(e);
}

std::shared_ptr<Control> backControl(const NavigationBar& bar) {
  if (auto button = bar.backButton(); button && button->isVisibleInTree()) return button;
  // The left bar buttons lie left of the bar's middle, the right ones right of it.
  std::shared_ptr<Control> left;
  for (const auto& v : bar.subviews()) {
    auto control = std::dynamic_pointer_cast<Control>(v);
    if (!control || !control->isVisibleInTree() || control->frame().midX() >= bar.bounds().midX()) continue;
    if (!left || control->frame().x() < left->frame().x()) left = control;
  }
  return left;
}

std::shared_ptr<View> viewShowing(const BarButtonItem& item) {
  for (const auto& bar : findViews<Toolbar>(keyWindow())) {
    if (auto v = bar->viewForItem(item)) return v;
  }
  for (const auto& bar : findViews<NavigationBar>(keyWindow())) {
    for (const auto& v : bar->subviews()) {
      if (item.customView()) {
        if (v == item.customView()) return v;
        continue;
      }
      // The bar shows an item as a button of the item's words, picture and tag.
      auto* button = dynamic_cast<const Button*>(v.get());
      if (button && button != bar->backButton().get() && button->titleForState(kStateNormal).value_or("") == item.title() &&
          button->imageForState(kStateNormal) == item.image() && button->tag() == item.tag()) {
        return v;
      }
    }
  }
  return nullptr;
}

}  // namespace platform::screen
