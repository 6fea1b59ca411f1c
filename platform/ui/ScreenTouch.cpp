#include "platform/ui/ScreenTouch.h"

#include <algorithm>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/ScreenReading.h"
#include "platform/ui/TableView.h"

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

// A clear view that acts on nothing (a container laid out over others) lets a touch through to what
// lies under it; whatever draws itself, acts or scrolls takes it.
bool letsTouchesThrough(const View& v) {
  if (const auto c = v.backgroundColor(); c && c->alpha * v.alpha() >= 0.05) return false;
  if (!v.gestureRecognizers().empty() || dynamic_cast<const Control*>(&v) || dynamic_cast<const ScrollView*>(&v)) return false;
  if (dynamic_cast<const NavigationBar*>(&v) || dynamic_cast<const TabBar*>(&v)) return false;
  return !dynamic_cast<const TableViewCell*>(&v) && !dynamic_cast<const CollectionViewCell*>(&v) && !v.layer().contents();
}

// The hit test a finger takes (the deepest visible view taking touches under the point, later
// views first), where clear views that act on nothing let it through. The view meant is met
// wherever the finger reaches it.
std::shared_ptr<View> touchTarget(const std::shared_ptr<View>& v, Point p, const View& meant) {
  if (v->isHidden() || v->alpha() <= 0.01 || !v->isUserInteractionEnabled() || !v->bounds().contains(p)) return nullptr;
  const auto& subviews = v->subviews();
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
    const auto& s = *it;
    const Point q{p.x - s->frame().x() + s->bounds().x(), p.y - s->frame().y() + s->bounds().y()};
    if (auto hit = touchTarget(s, q, meant)) return hit;
  }
  if (within(v, meant)) return v;
  return letsTouchesThrough(*v) ? nullptr : v;
}

// Toasts lie over the screen and take no touch: a window overlay that acts on nothing and turns
// no spinner.
bool isToast(const std::shared_ptr<View>& overlay) { return !reading::actsInTree(overlay) && !reading::holdsSpinner(*overlay); }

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
  if (!touched || !at || !window->bounds().contains(*at)) return nullptr;
  if (!window->isUserInteractionEnabled()) return window;
  const auto overlays = windowOverlays();
  auto meets = [&](Point p) -> std::shared_ptr<View> {
    const auto& layers = window->subviews();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
      if (std::find(overlays.begin(), overlays.end(), *it) != overlays.end() && isToast(*it)) continue;
      const Point q{p.x - (*it)->frame().x() + (*it)->bounds().x(), p.y - (*it)->frame().y() + (*it)->bounds().y()};
      if (auto hit = touchTarget(*it, q, *touched)) return within(hit, *touched) ? nullptr : hit;
    }
    // Nothing takes the touch there (the element lies outside the views around it): nothing covers it.
    return nullptr;
  };
  auto by = meets(*at);
  // Nothing lies over it where the finger meets a view around it (the element lies outside that
  // view's bounds): that is no cover, and is left to the screen's own layout.
  if (!by || touched->isDescendantOf(*by)) return nullptr;
  // A person touches the part left in view beside what lies over its middle (a row half under a
  // panel or a bar): the larger band of the element above, below, left or right of it.
  // What of it shows: a list that clips its content leaves a row scrolled past its top in view
  // only below that top.
  Rect element = touched->convertRect(touched->bounds(), nullptr).intersection(window->bounds());
  for (auto around = touched->superview(); around && !element.isEmpty(); around = around->superview()) {
    if (around->clipsToBounds()) element = element.intersection(around->convertRect(around->bounds(), nullptr));
  }
  // What lies over it is the view met and the views around it up to the one that holds the element
  // too (one state of a strip of states, then the strip): the part beside the strip is what shows.
  for (auto over = by; over && !touched->isDescendantOf(*over); over = over->superview()) {
    if (const auto best = partBeside(element, over->convertRect(over->bounds(), nullptr))) {
      auto beside = meets({best->midX(), best->midY()});
      if (!beside || touched->isDescendantOf(*beside)) return nullptr;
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
  // The view that takes it goes by its words, else its class.
  std::string what = reading::className(*by);
  if (auto* alert = dynamic_cast<const AlertView*>(by.get())) what = "the alert \"" + alert->title() + "\"";
  else if (auto* sheet = dynamic_cast<const ActionSheet*>(by.get())) what = "the action sheet \"" + sheet->title() + "\"";
  else if (auto words = reading::joinTexts(visibleTexts(by), " "); !words.empty()) what += " \"" + words + "\"";
  return Error(kErrorDomain, 2, "[" + std::to_string(e.number) + " " + e.label + "] is covered by " + what + " and does not act");
}

std::vector<std::string> untouchableElements(const std::vector<ScreenElement>& elements, const std::string& where) {
  std::vector<std::string> out;
  for (const auto& e : elements) {
    if (auto reached = touchReaches(e); !reached) out.push_back("untouchable: " + reached.error().message + ", in " + where);
  }
  return out;
}

}  // namespace platform::screen
