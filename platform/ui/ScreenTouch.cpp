#include "platform/ui/ScreenTouch.h"

#include <algorithm>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/Control.h"
#include "platform/ui/KindCast.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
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
  if (kindCast<AlertController>(topViewController())) return nullptr;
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
    auto list = kindCast<ScrollView>(around);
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

// The list around the view that cuts away the point a finger would touch it at: a list that clips
// shows nothing of its content outside its bounds. Null when every such list shows the point.
std::shared_ptr<ScrollView> listCuttingAway(const View& touched, const View& window, Point inWindow) {
  for (auto around = touched.superview(); around; around = around->superview()) {
    auto list = kindCast<ScrollView>(around);
    if (list && list->clipsToBounds() && !list->bounds().contains(window.convertPoint(inWindow, list.get()))) return list;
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
  const Rect shown = partShown(view, window);
  if (shown.contains(centre) || shown.isEmpty()) return centre;
  const Rect whole = view.convertRect(view.bounds(), nullptr);
  if (!reading::fingertipShows(shown.height(), whole.height()) || !reading::fingertipShows(shown.width(), whole.width())) return centre;
  return {shown.midX(), shown.midY()};
}

// Where in the windows shown a view lies: its own window among them, and its window's subview
// holding it (a callout in the menu's window) by which a view there is named.
std::shared_ptr<View> topViewIn(const Window& window, std::shared_ptr<View> view) {
  while (view && view->superview().get() != &window) view = view->superview();
  return view;
}

// What a finger at a point of the element's window meets in the element's stead; null when it
// meets the element, or the part of it left beside what lies over its middle.
std::shared_ptr<View> touchAt(const std::shared_ptr<View>& touched, const std::shared_ptr<Window>& window, Point finger) {
  // A finger meets the windows shown over the key window first, then the element's own.
  const auto meet = [&window](Point p) { return hitTestScreen(inKeyWindow(*window, p)); };
  auto by = meet(finger);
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
  // What lies in another window is placed in the element's window's coordinates, up to that
  // window's own view (a callout, not the whole window it lies in).
  for (auto over = by; over && !touched->isDescendantOf(*over) && !kindCast<Window>(over); over = over->superview()) {
    Rect area = over->convertRect(over->bounds(), nullptr);
    if (auto overWindow = over->window(); overWindow && overWindow != window) {
      const Point a = inKeyWindow(*overWindow, area.origin), b = inKeyWindow(*window, {0, 0});
      area = Rect(a.x - b.x, a.y - b.y, area.width(), area.height());
    }
    if (const auto best = partBeside(element, area)) {
      if (auto beside = meet({best->midX(), best->midY()}); beside && within(beside, *touched)) return nullptr;
    }
  }
  return by;
}

void tellWindowsOfTouch(const std::shared_ptr<View>& touched) {
  for (const auto& w : Application::shared().windowsOverKeyWindow()) {
    if (!touched || !touched->isDescendantOf(*w)) w->touchBeganOutside();
  }
}

}  // namespace

Point inKeyWindow(const Window& window, Point point) {
  auto key = keyWindow();
  if (!key || key.get() == &window) return point;
  return {point.x + window.frame().x() - window.bounds().x() - key->frame().x() + key->bounds().x(),
          point.y + window.frame().y() - window.bounds().y() - key->frame().y() + key->bounds().y()};
}

std::shared_ptr<View> hitTestScreen(Point inKey) {
  auto key = keyWindow();
  if (!key) return nullptr;
  auto over = Application::shared().windowsOverKeyWindow();
  for (auto w = over.rbegin(); w != over.rend(); ++w) {
    const Point p{inKey.x + key->frame().x() - key->bounds().x() - (*w)->frame().x() + (*w)->bounds().x(),
                  inKey.y + key->frame().y() - key->bounds().y() - (*w)->frame().y() + (*w)->bounds().y()};
    if (auto hit = (*w)->hitTest(p)) return hit;
  }
  return key->hitTest(inKey);
}

std::shared_ptr<Window> shownWindowOf(const View& view) {
  auto key = keyWindow();
  if (key && view.isDescendantOf(*key)) return key;
  for (const auto& w : Application::shared().windowsOverKeyWindow()) {
    if (view.isDescendantOf(*w)) return w;
  }
  return nullptr;
}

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
    if (auto* alert = kindCast<const AlertView>(front.get())) {
      for (long i = 0; i < 2; ++i) {
        if (auto field = alert->textFieldAtIndex(i); field && within(view, *field)) return nullptr;
      }
    }
    return within(view, *front) ? nullptr : front;
  }
  // What a screen laid in an alert or sheet behind the one in front is not in the window either.
  auto window = shownWindowOf(*view);
  if (!window) return nullptr;
  auto touched = meant(e, view);
  auto at = centreInWindow(e);
  if (!touched || !at) return nullptr;
  const Point finger = fingerOn(*touched, *at, *window);
  // A list that clips cuts away what lies past its edges, as the reading counts it among the rows
  // out of view: no finger meets it until the list is scrolled to it, unless a fingertip of it shows.
  if (auto list = listCuttingAway(*touched, *window, finger)) return list;
  // Content a list that does not clip holds out of view is touched once the list has moved it
  // under the finger: the hit test runs from the list's content down, and the list itself must be
  // in reach.
  if (auto list = listToScroll(*touched, *window, *at)) {
    auto hit = list->hitTestSubviews(window->convertPoint(*at, list.get()));
    if (!hit || !within(hit, *touched)) return hit ? hit : list;
    ScreenElement whole;
    whole.kind = ScreenElement::Kind::Tappable;
    whole.view = list;
    return touchTakenBy(whole);
  }
  return touchAt(touched, window, finger);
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
  const auto view = e.view.lock();
  // A list that clips cuts away what it holds past its edges (a row's element is its table).
  const auto at = centreInWindow(e);
  const auto window = shownWindowOf(*by);
  if (view && at && window && within(view, *by) && kindCast<ScrollView>(by) && by->clipsToBounds() &&
      !by->bounds().contains(window->convertPoint(*at, by.get()))) {
    return Error(kErrorDomain, 2, name + " lies past the edge of the " + reading::className(*by) +
                                      " that holds it, which cuts it away: the list is scrolled to it first");
  }
  if (view && view->isDescendantOf(*by)) {
    const bool beside = kindCast<Window>(by) != nullptr;
    return Error(kErrorDomain, 2, name + " lies outside " + (beside ? std::string("the window") : "the " + reading::className(*by) + " that holds it") +
                                      ", where no finger reaches it");
  }
  // The view that takes it goes by its words, else its class; in a window shown over the key
  // window, by that window's view holding it (the menu's callout).
  if (auto home = by->window(); home && home != keyWindow()) {
    if (auto top = topViewIn(*home, by)) by = top;
  }
  std::string what = reading::className(*by);
  if (auto* alert = kindCast<const AlertView>(by.get())) what = "the alert \"" + alert->title() + "\"";
  else if (auto* sheet = kindCast<const ActionSheet>(by.get())) what = "the action sheet \"" + sheet->title() + "\"";
  else {
    // A button's title is both its own and its label's: each words once.
    auto texts = visibleTexts(by);
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    if (auto words = reading::joinTexts(texts, " "); !words.empty()) what += " \"" + words + "\"";
  }
  return Error(kErrorDomain, 2, name + " is covered by " + what + " and does not act");
}

Result<void> withinReach(const std::shared_ptr<View>& view, const std::string& name) {
  const auto refused = [&](const std::string& why) { return Error(kErrorDomain, 2, "[" + name + "] " + why); };
  bool shown = shownWindowOf(*view) != nullptr;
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
  e.kind = kindCast<Control>(view) ? ScreenElement::Kind::Button : ScreenElement::Kind::Tappable;
  e.label = name;
  e.view = view;
  return touchReaches(e);
}

Result<void> touchDown(const ScreenElement& e) {
  MZ_TRY_VOID(touchReaches(e));
  tellWindowsOfTouch(e.view.lock());
  return success();
}

Result<void> touchDown(const std::shared_ptr<View>& view, const std::string& name) {
  MZ_TRY_VOID(touchReaches(view, name));
  tellWindowsOfTouch(view);
  return success();
}

std::shared_ptr<Control> backControl(const NavigationBar& bar) {
  if (auto button = bar.backButton(); button && button->isVisibleInTree()) return button;
  // The left bar buttons lie left of the bar's middle, the right ones right of it.
  std::shared_ptr<Control> left;
  for (const auto& v : bar.subviews()) {
    auto control = kindCast<Control>(v);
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
      auto* button = kindCast<const Button>(v.get());
      if (button && button != bar->backButton().get() && button->titleForState(kStateNormal).value_or("") == item.title() &&
          button->imageForState(kStateNormal) == item.image() && button->tag() == item.tag()) {
        return v;
      }
    }
  }
  return nullptr;
}

}  // namespace platform::screen
