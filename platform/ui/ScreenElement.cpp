/*
 * Carries out on a numbered screen element what a finger or keyboard would do: tap, hold, drag,
 * type, erase, swipe, turn a picker or touch a chart. An element holds only a weak reference to
 * its view, so each action locks it and refuses when the view is needed but gone. Apart from alert
 * buttons, the actions go through touchDown and stop if it fails, before the view's own method or
 * a gesture recogniser does the work. Window points are converted to the recogniser's view on the
 * way. Refusals come back as errors that name the element, so the caller can show them as they
 * are.
 */
#include "platform/ui/ScreenElement.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/CollectionView.h"
#include "platform/ui/Control.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/KindCast.h"
#include "platform/ui/LineChartView.h"
#include "platform/ui/PieChartView.h"
#include "platform/ui/PageContent.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/ScreenTouch.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace platform::screen {
namespace {

// Puts the element in front of the reason: number 7 with the label Save gives "[7 Save] did not
// take the tap". The refusals made here share one error code, so only the text tells them apart.
Error refused(const ScreenElement& e, const std::string& what) {
  return Error(kErrorDomain, 2, "[" + std::to_string(e.number) + " " + e.label + "] " + what);
}

Result<void> done(bool happened, const ScreenElement& e, const std::string& what) {
  if (happened) return success();
  return refused(e, what);
}

// The nearest enabled press-and-hold recogniser on the view or one of the views around it.
std::shared_ptr<GestureRecognizer> pressRecogniser(std::shared_ptr<View> view) {
  for (; view; view = view->superview()) {
    for (const auto& g : view->gestureRecognizers()) {
      if (g->isEnabled() && kindCast<LongPressGestureRecognizer>(g)) return g;
    }
  }
  return nullptr;
}

// Subtracts the window position of the recogniser's view: with that view at (20, 100), the window
// point (50, 130) becomes (30, 30). This is a pure shift, and the recogniser must still be
// attached to a view, as the pointer is used unchecked.
Point inView(const GestureRecognizer& g, Point inWindow) {
  const Point origin = g.view()->convertPoint({0, 0}, nullptr);
  return {inWindow.x - origin.x, inWindow.y - origin.y};
}

// Tap recognisers around the touched view that leave the touch to it (a whole screen's tap that
// closes a tooltip or a menu) see a person's tap too, before the view acts on it; each one's
// delegate still decides.
void tapsAroundSee(const std::shared_ptr<View>& touched, std::optional<Point> inWindow) {
  if (!touched || !inWindow) return;
  // Collected before any of them runs, because a handler may change the view tree while the walk
  // up the superviews is still using it. The walk starts above the touched view, so its own
  // recognisers are not among them.
  std::vector<std::shared_ptr<GestureRecognizer>> around;
  for (auto v = touched->superview(); v; v = v->superview()) {
    for (const auto& g : v->gestureRecognizers()) {
      if (g->isEnabled() && !g->cancelsTouchesInView() && kindCast<TapGestureRecognizer>(g)) around.push_back(g);
    }
  }
  for (const auto& g : around) {
    // Asked again for each one, since an earlier handler may have removed or disabled this host.
    // Whether the recogniser accepted the tap is ignored: the touch goes on to the view either
    // way.
    if (auto host = g->view(); host && host->takesTouchesInTree()) g->perform(inView(*g, *inWindow), touched);
  }
}

// A tap recogniser inside an item, on the view the finger meets or one around it up to the item
// (an editing grid's picture), takes the tap as on the phone: it cancels the touches the list would
// select the item with.
std::shared_ptr<GestureRecognizer> tapInsideItem(const std::shared_ptr<View>& cell, std::optional<Point> inWindow) {
  if (!cell || !inWindow) return nullptr;
  const Point origin = cell->convertPoint({0, 0}, nullptr);
  // The hit test wants a point in the cell's own coordinates, hence the subtraction of the cell's
  // origin.
  auto met = cell->hitTest({inWindow->x - origin.x, inWindow->y - origin.y});
  for (auto v = met; v; v = v->superview()) {
    for (const auto& g : v->gestureRecognizers()) {
      if (g->isEnabled() && kindCast<TapGestureRecognizer>(g)) return g;
    }
    // The cell's own recognisers have been looked at by now; stopping here keeps those of the list
    // around it from taking the item's tap.
    if (v == cell) break;
  }
  return nullptr;
}

// A row or item element holds its list, not its cell, which is why the casts rely on the kind. The
// cell can be null when the list has none for that index path, and the callers' helpers accept
// that.
std::shared_ptr<View> touchedView(const ScreenElement& e, const std::shared_ptr<View>& view) {
  if (e.kind == ScreenElement::Kind::Row) return std::static_pointer_cast<TableView>(view)->cellForRow(e.indexPath);
  if (e.kind == ScreenElement::Kind::Item) return std::static_pointer_cast<CollectionView>(view)->cellForItem(e.indexPath);
  return view;
}

}  // namespace

// Looks for the recogniser from the element's view outwards, so it may belong to a container. The
// point is therefore converted to the recogniser's view, while the element's view is passed along
// as the one touched.
Result<void> hold(const ScreenElement& e) {
  MZ_TRY_VOID(touchDown(e));
  auto view = e.view.lock();
  auto at = centreInWindow(e);
  if (!view || !at) return refused(e, "is no longer on screen");
  auto press = pressRecogniser(view);
  if (!press) return refused(e, "does not react to a press and hold");
  return done(press->perform(inView(*press, *at), view), e, "did not take the press");
}

// Both ends must pass touchDown before anything moves. One recogniser, found from the starting
// element, makes the whole move, so start and end are both expressed in the coordinates of its
// view.
Result<void> drag(const ScreenElement& from, const ScreenElement& to) {
  MZ_TRY_VOID(touchDown(from));
  MZ_TRY_VOID(touchDown(to));
  auto view = from.view.lock();
  auto start = centreInWindow(from);
  auto end = centreInWindow(to);
  if (!view || !start) return refused(from, "is no longer on screen");
  if (!end) return refused(to, "is no longer on screen");
  auto press = pressRecogniser(view);
  if (!press) return refused(from, "cannot be dragged");
  auto target = to.view.lock();
  bool around = false;
  // The target has to be the recogniser's view or lie inside it. If the target's view is gone, the
  // loop does not run and the drag is refused as well.
  for (auto v = target; v; v = v->superview()) around = around || v == press->view();
  if (!around) return refused(to, "is not where [" + std::to_string(from.number) + " " + from.label + "] can be dragged");
  return done(press->performMove(inView(*press, *start), inView(*press, *end), view), from, "did not take the drag");
}

Result<void> tap(const ScreenElement& e) {
  // An alert button is pressed by its label and needs no view, so it has to be handled before the
  // lock below, which would refuse an element without one.
  if (e.kind == ScreenElement::Kind::AlertButton) return pressAlertButton(e.label);
  auto view = e.view.lock();
  if (!view) return refused(e, "is no longer on screen");
  MZ_TRY_VOID(touchDown(e));
  if (e.kind == ScreenElement::Kind::Row || e.kind == ScreenElement::Kind::Item || e.kind == ScreenElement::Kind::Segment ||
      (e.kind == ScreenElement::Kind::Button && view->takesTouchesInTree())) {
    // Runs before the element acts. A surrounding tap may take the touched view off the screen,
    // but the shared pointer held here keeps it alive for the switch.
    tapsAroundSee(touchedView(e, view), centreInWindow(e));
  }
  switch (e.kind) {
    case ScreenElement::Kind::Row:
      return done(std::static_pointer_cast<TableView>(view)->tapRow(e.indexPath), e, "did not take the tap");
    case ScreenElement::Kind::Item: {
      // Measured afresh, as the surrounding taps may have moved the item.
      const auto at = centreInWindow(e);
      // A recogniser inside the item replaces the selection instead of adding to it. Reading the
      // point is sound here, because tapInsideItem returns nothing when there is no point.
      if (auto g = tapInsideItem(touchedView(e, view), at)) return done(g->perform(inView(*g, *at)), e, "did not take the tap");
      return done(std::static_pointer_cast<CollectionView>(view)->tapItem(e.indexPath), e, "did not take the tap");
    }
    case ScreenElement::Kind::Segment:
      return done(std::static_pointer_cast<SegmentedControl>(view)->tapSegment(e.index), e, "did not take the tap");
    case ScreenElement::Kind::Field:
    case ScreenElement::Kind::TextArea:
      return done(view->becomeFirstResponder(), e, "did not take the keyboard");
    case ScreenElement::Kind::Tappable:
      return done(tapView(*view), e, "did not take the tap");
    case ScreenElement::Kind::Picker:
      return refused(e, "is a picker: pick a value in it");
    case ScreenElement::Kind::Chart:
      return refused(e, "is a chart: touch one of its points");
    case ScreenElement::Kind::Link: {
      auto* page = dynamic_cast<PageContent*>(view.get());
      // The sign is tested before the cast, which would turn -1 into a huge index. A view that is
      // not a page is refused with the same words.
      return done(page && e.index >= 0 && page->followPageLink(static_cast<std::size_t>(e.index)), e,
                  "is no longer on the page");
    }
    default:
      break;
  }
  // Kinds without a case of their own, buttons among them, are tapped as controls; a view that is
  // no control gives null and is refused.
  auto control = kindCast<Control>(view);
  return done(control && control->tap(), e, "did not take the tap");
}

Result<void> type(const ScreenElement& e, const std::string& text) {
  auto view = e.view.lock();
  if (!view) return refused(e, "is no longer on screen");
  MZ_TRY_VOID(touchDown(e));
  // The inner call picks the overload for a field, not this method again; the same holds for the
  // text area below.
  if (auto field = kindCast<TextField>(view)) return done(type(*field, text), e, "did not take the text");
  if (auto area = kindCast<TextView>(view)) return done(type(*area, text), e, "did not take the text");
  return refused(e, "takes no text");
}

Result<void> erase(const ScreenElement& e) {
  auto view = e.view.lock();
  if (!view) return refused(e, "is no longer on screen");
  MZ_TRY_VOID(touchDown(e));
  if (auto field = kindCast<TextField>(view)) return done(eraseText(*field), e, "did not let its text go");
  if (auto area = kindCast<TextView>(view)) {
    if (!area->isEditable() || !area->becomeFirstResponder()) return refused(e, "did not take the keyboard");
    // Deletes step by step as the keyboard would, so the view can refuse each step. The loop ends
    // only if each accepted step shortens the text. A refusal midway does not bring back what was
    // already deleted.
    while (!area->text().empty()) {
      if (!area->deleteBackward()) return refused(e, "did not let its text go");
    }
    return success();
  }
  return refused(e, "takes no text");
}

Result<std::vector<std::string>> swipeActions(const ScreenElement& e) {
  auto table = e.kind == ScreenElement::Kind::Row ? kindCast<TableView>(e.view.lock()) : nullptr;
  if (!table) return refused(e, "is not a row");
  MZ_TRY_VOID(touchDown(e));
  std::vector<std::string> titles;
  for (const auto& a : table->swipeActions(e.indexPath)) titles.push_back(a.title);
  // An empty list is reported as a refusal, so a successful result holds at least one title.
  if (titles.empty()) return refused(e, "has no swipe actions");
  return titles;
}

Result<void> pressSwipeAction(const ScreenElement& e, const std::string& action) {
  // This call also does the checking: once it succeeds, the element is known to be a row with a
  // live table that passed touchDown, which is what the unchecked cast below relies on. The titles
  // are kept for the error text.
  MZ_TRY(auto titles, swipeActions(e));
  auto table = std::static_pointer_cast<TableView>(e.view.lock());
  if (table->tapSwipeAction(e.indexPath, action)) return success();
  return refused(e, "has no swipe action \"" + action + "\"; actions: " + quotedList(titles));
}

namespace {

// Drops spaces and tabs only, so "1 200" and "1200" compare equal. Other blanks, such as a
// no-break space, stay.
std::string withoutBlanks(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c != ' ' && c != '\t') out += c;
  }
  return out;
}

// "#N" names the Nth row from 1.
std::optional<long> rowNumber(const std::string& value) {
  long n = 0;
  const char* end = value.data() + value.size();
  if (value.size() < 2 || value[0] != '#') return std::nullopt;
  // The number must fill the rest of the text: "#3" gives index 2, while "#0", "#-1", "#3a" and a
  // number too large for long give nothing. The caller then takes the text as a title.
  if (auto [p, ec] = std::from_chars(value.data() + 1, end, n); ec != std::errc() || p != end || n < 1) return std::nullopt;
  return n - 1;
}

// The row a person turns column `component` to for `value`, or the reason there is none.
Result<long> wheelRow(const ScreenElement& e, const PickerView& picker, long component, const std::string& value) {
  const long rows = picker.numberOfRows(component);
  // The row form wins over titles. A well-formed "#N" beyond the last row is refused at once and
  // is not looked up as a title.
  if (auto n = rowNumber(value)) {
    if (*n < rows) return *n;
    return refused(e, "column " + std::to_string(component + 1) + " has " + std::to_string(rows) + " rows, not " + value.substr(1));
  }
  const auto wanted = withoutBlanks(value);
  // A negative selection counts as row 0, so distances are measured from the top.
  const long current = std::max(0L, picker.selectedRow(component));
  std::optional<long> best;
  std::vector<std::string> choices;
  for (long r = 0; r < rows; ++r) {
    const auto title = picker.titleForRow(r, component).value_or("");
    // Titles may repeat, so the match nearest the current row wins. From row 5, matches at 2 and 9
    // lie 3 and 4 away, and row 2 is taken; on a tie the earlier row stays, because the comparison
    // is strict.
    if (withoutBlanks(title) == wanted && (!best || std::labs(r - current) < std::labs(*best - current))) best = r;
    // Gathers up to 40 different titles, used only in the refusal; the search itself goes on over
    // the remaining rows.
    if (choices.size() < 40 && std::find(choices.begin(), choices.end(), title) == choices.end()) choices.push_back(title);
  }
  if (best) return *best;
  return refused(e, "column " + std::to_string(component + 1) + " has no choice \"" + value + "\"; choices: " + quotedList(choices));
}

constexpr int kSecondsPerDay = 24 * 3600;

// "yyyy-MM-dd", "HH:mm" or both, read in the wheel's zone.
std::optional<TimePoint> wheelDate(const DatePicker& wheel, const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  char rest = 0;
  const bool date = wheel.mode() == DatePicker::Mode::Date || wheel.mode() == DatePicker::Mode::DateAndTime;
  const bool time = wheel.mode() != DatePicker::Mode::Date;
  bool read = false;
  // The closing %c catches anything left over: "10:30" on a time wheel reads two fields, "10:30x"
  // reads three and fails the comparison. The widths are upper limits, so single digits are
  // accepted too.
  if (date && time) read = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &y, &mo, &d, &h, &mi, &rest) == 5;
  else if (date) read = std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &mo, &d, &rest) == 3;
  else read = std::sscanf(text.c_str(), "%2d:%2d%c", &h, &mi, &rest) == 2;
  if (!read || h < 0 || h > 23 || mi < 0 || mi > 59) return std::nullopt;
  std::chrono::sys_days day{};
  if (date) {
    const std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(mo)),
                                          std::chrono::day(static_cast<unsigned>(d))};
    // Refuses days the calendar lacks, such as 30 February, which the scan lets through.
    if (!ymd.ok()) return std::nullopt;
    day = ymd;
  } else {
    // A time wheel keeps the day it shows.
    const auto shown = wheel.date().value_or(TimePoint{}) + std::chrono::seconds(wheel.timeZoneOffset());
    // The offset was added first so that the cut falls on local midnight: 23:30 UTC with an offset
    // of 3600 seconds is 00:30 on the next day, and that next day is kept. Flooring also holds for
    // times before the epoch, where truncation would give a day too late.
    day = std::chrono::floor<std::chrono::days>(shown);
  }
  // Day and time were read as local, so the offset comes off again: 08:00 with an offset of 3600
  // seconds is 07:00 UTC.
  return TimePoint(day) + std::chrono::hours(h) + std::chrono::minutes(mi) - std::chrono::seconds(wheel.timeZoneOffset());
}

}  // namespace

namespace {

// The charts a finger can reach through the element: itself, or those inside its row or view.
std::vector<std::shared_ptr<View>> chartsOf(const ScreenElement& e) {
  auto view = e.view.lock();
  if (!view) return {};
  std::shared_ptr<View> root = view;
  if (e.kind == ScreenElement::Kind::Row) root = std::static_pointer_cast<TableView>(view)->cellForRow(e.indexPath);
  std::vector<std::shared_ptr<View>> out;
  for (const auto& v : findViews<View>(root)) {
    if (!v->isVisibleInTree()) continue;
    if (kindCast<LineChartView>(v) || kindCast<PieChartView>(v)) out.push_back(v);
  }
  return out;
}

}  // namespace

Result<void> touchChart(const ScreenElement& e, long index) {
  const auto charts = chartsOf(e);
  if (charts.empty()) return refused(e, "holds no chart");
  MZ_TRY_VOID(touchDown(e));
  // The index alone cannot say which chart is meant, so a row with several is refused and the
  // caller has to name a chart.
  if (charts.size() > 1) return refused(e, "holds " + std::to_string(charts.size()) + " charts: name one of them");
  const auto& chart = charts.front();
  if (!chart->takesTouchesInTree()) return refused(e, "does not take touches");
  // Points and slices are counted from 1 by the caller. An index of 0 wraps to a huge value here,
  // so the tests for index < 1 must come before i is used.
  const auto i = static_cast<std::size_t>(index - 1);
  if (auto line = kindCast<LineChartView>(chart)) {
    if (index < 1 || i >= line->pointCount()) {
      return refused(e, "has " + std::to_string(line->pointCount()) + " points, not " + std::to_string(index));
    }
    // A finger on the point's column, halfway down the plot.
    line->touch({line->xOfPoint(i), line->plotRect().midY()});
    return success();
  }
  // The cast holds because chartsOf returns only line and pie charts, and the line chart has been
  // dealt with above.
  auto pie = std::static_pointer_cast<PieChartView>(chart);
  const auto& slices = pie->slices();
  if (index < 1 || i >= slices.size()) return refused(e, "has " + std::to_string(slices.size()) + " slices, not " + std::to_string(index));
  // A finger in the middle of the slice's ring.
  const double angle = pie->startAngle + (slices[i].startAngle + slices[i].endAngle) / 2;
  const double radius = (pie->holeRadius() + pie->pieRadius()) / 2;
  const Point centre = pie->pieCenter();
  const Point at{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
  // Asks the chart which slice the point meets before touching, so that a neighbour is not touched
  // in place of a very thin slice.
  if (pie->sliceAtPoint(at) != i) return refused(e, "slice " + std::to_string(index) + " is too thin to touch");
  pie->touch(at);
  return success();
}

// Joins the columns with the same punctuation that wheelDate reads. Date mode needs three columns;
// with date and time, the first column holds the whole day and hour and minute follow; other modes
// use two.
std::string dateWheelText(const DatePicker& wheel) {
  const auto c = wheel.columnTitles();
  if (c.empty()) return "(no date)";
  switch (wheel.mode()) {
    case DatePicker::Mode::Date:
      return c[0] + "-" + c[1] + "-" + c[2];
    case DatePicker::Mode::DateAndTime:
      return c[0] + " " + c[1] + ":" + c[2];
    default:
      return c[0] + ":" + c[1];
  }
}

// Turns a date wheel in one go, or a plain picker column by column starting at the element's own
// column. An element of another kind leaves the view null and is refused as not being a picker.
Result<void> pick(const ScreenElement& e, const std::vector<std::string>& values) {
  auto view = e.kind == ScreenElement::Kind::Picker ? e.view.lock() : nullptr;
  if (values.empty()) return refused(e, "needs a value to turn to");
  MZ_TRY_VOID(touchDown(e));
  if (auto wheel = kindCast<DatePicker>(view)) {
    std::string text;
    // A date and a time given as two values become one text with a space between, the form
    // wheelDate expects.
    for (const auto& v : values) text += (text.empty() ? "" : " ") + v;
    auto date = wheelDate(*wheel, text);
    if (!date) return refused(e, "reads no date in \"" + text + "\"; write it as the wheel shows it");
    return done(wheel->pickDate(*date), e, "did not turn");
  }
  auto picker = kindCast<PickerView>(view);
  if (!picker) return refused(e, "is not a picker");
  // Column by column, as a person turns them: a column may change the ones after it.
  for (std::size_t i = 0; i < values.size(); ++i) {
    const long component = e.index + static_cast<long>(i);
    // With three columns and an element at index 1, two values fit and a third is refused. The
    // test runs per value, so columns turned before a refusal stay turned.
    if (component >= picker->numberOfComponents()) {
      return refused(e, "has " + std::to_string(picker->numberOfComponents() - e.index) + " column(s) from here, not " +
                            std::to_string(values.size()));
    }
    // Looked up only after the previous column has turned, so the rows and titles searched are
    // those that turn left behind.
    MZ_TRY(const long row, wheelRow(e, *picker, component, values[i]));
    if (!picker->spinToRow(row, component)) return refused(e, "did not turn");
  }
  return success();
}

}  // namespace platform::screen
