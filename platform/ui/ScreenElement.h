#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/View.h"

namespace platform {
class DatePicker;
}

namespace platform::screen {

// Something on screen a person can act on, as the text display numbers it.
struct ScreenElement {
  enum class Kind { Button, Field, TextArea, Switch, Segment, Row, Item, Picker, Tappable, AlertButton, Link, Chart };

  int number = 0;
  Kind kind = Kind::Button;
  std::string label;           // what a person reads on it
  std::weak_ptr<View> view;    // the control, field, table, collection, picker, chart or tapped view
  IndexPath indexPath;         // rows and items
  long index = 0;              // the segment, the picker's component, or the page's link

  bool takesText() const { return kind == Kind::Field || kind == Kind::TextArea; }
};

// Each answers an error that says why the action did not happen (gone, disabled, refused).
Result<void> tap(const ScreenElement& element);
Result<void> type(const ScreenElement& element, const std::string& text);
Result<void> erase(const ScreenElement& element);
// The titles of a row's swipe actions, or a press of the one titled `action`.
Result<std::vector<std::string>> swipeActions(const ScreenElement& row);
Result<void> pressSwipeAction(const ScreenElement& row, const std::string& action);
// Turns a wheel as a finger does, so its delegate hears each turn. Each value chooses a row of one
// column, from the element's column on: the row with that title (blanks aside; the one nearest the
// chosen row when the title repeats, as on an endless wheel), or "#N", the Nth row from 1. A date
// wheel takes its whole text instead ("2027-06-01", "10:30", "2027-06-01 10:30" by its mode).
Result<void> pick(const ScreenElement& picker, const std::vector<std::string>& values);
// A date wheel's value as the display prints it and `pick` reads it.
std::string dateWheelText(const DatePicker& wheel);
// A finger on point `index` (from 1) of a line chart or slice `index` of a pie: the element's own
// chart, or the one chart a row holds.
Result<void> touchChart(const ScreenElement& element, long index);
// A press held on the element: the nearest press-and-hold recogniser on it or around it sees it.
Result<void> hold(const ScreenElement& element);
// A press held on `from` and dragged onto `to` (reordering a grid): one recogniser around both
// sees the finger begin on the first and end on the second.
Result<void> drag(const ScreenElement& from, const ScreenElement& to);

}  // namespace platform::screen
