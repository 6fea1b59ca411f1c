#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/View.h"

namespace platform::screen {

// Something on screen a person can act on, as the text display numbers it.
struct ScreenElement {
  enum class Kind { Button, Field, TextArea, Switch, Segment, Row, Item, Picker, Tappable, AlertButton, Link };

  int number = 0;
  Kind kind = Kind::Button;
  std::string label;           // what a person reads on it
  std::weak_ptr<View> view;    // the control, field, table, collection, picker or tapped view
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
// Spins a picker's component to the row titled `value`.
Result<void> pick(const ScreenElement& picker, const std::string& value);
// A press held on the element: the nearest press-and-hold recogniser on it or around it sees it.
Result<void> hold(const ScreenElement& element);
// A press held on `from` and dragged onto `to` (reordering a grid): one recogniser around both
// sees the finger begin on the first and end on the second.
Result<void> drag(const ScreenElement& from, const ScreenElement& to);

}  // namespace platform::screen
