#include "platform/ui/ScreenElement.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/Control.h"
#include "platform/ui/PageContent.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace platform::screen {
namespace {

Error refused(const ScreenElement& e, const std::string& what) {
  return Error(kErrorDomain, 2, "[" + std::to_string(e.number) + " " + e.label + "] " + what);
}

Result<void> done(bool happened, const ScreenElement& e, const std::string& what) {
  if (happened) return success();
  return refused(e, what);
}

// The element's centre in window coordinates: a row's or item's own rect, else its view's.
std::optional<Point> centreInWindow(const ScreenElement& e) {
  auto view = e.view.lock();
  if (!view) return std::nullopt;
  Rect rect = view->bounds();
  if (e.kind == ScreenElement::Kind::Row) rect = std::static_pointer_cast<TableView>(view)->rectForRow(e.indexPath);
  if (e.kind == ScreenElement::Kind::Item) rect = std::static_pointer_cast<CollectionView>(view)->frameForItem(e.indexPath);
  return view->convertPoint({rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2}, nullptr);
}

// The nearest enabled press-and-hold recogniser on the view or one of the views around it.
std::shared_ptr<GestureRecognizer> pressRecogniser(std::shared_ptr<View> view) {
  for (; view; view = view->superview()) {
    for (const auto& g : view->gestureRecognizers()) {
      if (g->isEnabled() && std::dynamic_pointer_cast<LongPressGestureRecognizer>(g)) return g;
    }
  }
  return nullptr;
}

Point inView(const GestureRecognizer& g, Point inWindow) {
  const Point origin = g.view()->convertPoint({0, 0}, nullptr);
  return {inWindow.x - origin.x, inWindow.y - origin.y};
}

}  // namespace

Result<void> hold(const ScreenElement& e) {
  auto view = e.view.lock();
  auto at = centreInWindow(e);
  if (!view || !at) return refused(e, "is no longer on screen");
  auto press = pressRecogniser(view);
  if (!press) return refused(e, "does not react to a press and hold");
  return done(press->perform(inView(*press, *at), view), e, "did not take the press");
}

Result<void> drag(const ScreenElement& from, const ScreenElement& to) {
  auto view = from.view.lock();
  auto start = centreInWindow(from);
  auto end = centreInWindow(to);
  if (!view || !start) return refused(from, "is no longer on screen");
  if (!end) return refused(to, "is no longer on screen");
  auto press = pressRecogniser(view);
  if (!press) return refused(from, "cannot be dragged");
  auto target = to.view.lock();
  bool around = false;
  for (auto v = target; v; v = v->superview()) around = around || v == press->view();
  if (!around) return refused(to, "is not where [" + std::to_string(from.number) + " " + from.label + "] can be dragged");
  return done(press->performMove(inView(*press, *start), inView(*press, *end), view), from, "did not take the drag");
}

Result<void> tap(const ScreenElement& e) {
  if (e.kind == ScreenElement::Kind::AlertButton) return pressAlertButton(e.label);
  auto view = e.view.lock();
  if (!view) return refused(e, "is no longer on screen");
  switch (e.kind) {
    case ScreenElement::Kind::Row:
      return done(std::static_pointer_cast<TableView>(view)->tapRow(e.indexPath), e, "did not take the tap");
    case ScreenElement::Kind::Item:
      return done(std::static_pointer_cast<CollectionView>(view)->tapItem(e.indexPath), e, "did not take the tap");
    case ScreenElement::Kind::Segment:
      return done(std::static_pointer_cast<SegmentedControl>(view)->tapSegment(e.index), e, "did not take the tap");
    case ScreenElement::Kind::Field:
    case ScreenElement::Kind::TextArea:
      return done(view->becomeFirstResponder(), e, "did not take the keyboard");
    case ScreenElement::Kind::Tappable:
      return done(tapView(*view), e, "did not take the tap");
    case ScreenElement::Kind::Picker:
      return refused(e, "is a picker: pick a value in it");
    case ScreenElement::Kind::Link: {
      auto* page = dynamic_cast<PageContent*>(view.get());
      return done(page && e.index >= 0 && page->followPageLink(static_cast<std::size_t>(e.index)), e,
                  "is no longer on the page");
    }
    default:
      break;
  }
  auto control = std::dynamic_pointer_cast<Control>(view);
  return done(control && control->tap(), e, "did not take the tap");
}

Result<void> type(const ScreenElement& e, const std::string& text) {
  auto view = e.view.lock();
  if (!view) return refused(e, "is no longer on screen");
  if (auto field = std::dynamic_pointer_cast<TextField>(view)) return done(type(*field, text), e, "did not take the text");
  if (auto area = std::dynamic_pointer_cast<TextView>(view)) return done(type(*area, text), e, "did not take the text");
  return refused(e, "takes no text");
}

Result<void> erase(const ScreenElement& e) {
  auto view = e.view.lock();
  if (!view) return refused(e, "is no longer on screen");
  if (auto field = std::dynamic_pointer_cast<TextField>(view)) return done(eraseText(*field), e, "did not let its text go");
  if (auto area = std::dynamic_pointer_cast<TextView>(view)) {
    if (!area->isEditable() || !area->becomeFirstResponder()) return refused(e, "did not take the keyboard");
    while (!area->text().empty()) {
      if (!area->deleteBackward()) return refused(e, "did not let its text go");
    }
    return success();
  }
  return refused(e, "takes no text");
}

Result<std::vector<std::string>> swipeActions(const ScreenElement& e) {
  auto table = e.kind == ScreenElement::Kind::Row ? std::dynamic_pointer_cast<TableView>(e.view.lock()) : nullptr;
  if (!table) return refused(e, "is not a row");
  std::vector<std::string> titles;
  for (const auto& a : table->swipeActions(e.indexPath)) titles.push_back(a.title);
  if (titles.empty()) return refused(e, "has no swipe actions");
  return titles;
}

Result<void> pressSwipeAction(const ScreenElement& e, const std::string& action) {
  MZ_TRY(auto titles, swipeActions(e));
  auto table = std::static_pointer_cast<TableView>(e.view.lock());
  if (table->tapSwipeAction(e.indexPath, action)) return success();
  return refused(e, "has no swipe action \"" + action + "\"; actions: " + quotedList(titles));
}

Result<void> pick(const ScreenElement& e, const std::string& value) {
  auto picker = e.kind == ScreenElement::Kind::Picker ? std::dynamic_pointer_cast<PickerView>(e.view.lock()) : nullptr;
  if (!picker) return refused(e, "is not a picker");
  std::vector<std::string> choices;
  for (long r = 0; r < picker->numberOfRows(e.index); ++r) {
    auto title = picker->titleForRow(r, e.index).value_or("");
    if (title == value) return done(picker->spinToRow(r, e.index), e, "did not turn");
    choices.push_back(title);
  }
  return refused(e, "has no choice \"" + value + "\"; choices: " + quotedList(choices));
}

}  // namespace platform::screen
