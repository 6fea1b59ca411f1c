#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/ui/ScreenElement.h"

// Where a person's finger lands on an element: every command that acts goes through the hit test a
// touch takes, so what the display reads as covered and what a finger meets cannot disagree.
namespace platform::screen {

// The element's centre in window coordinates: a row's or item's own rect, else its view's.
std::optional<Point> centreInWindow(const ScreenElement& element);
// The view a finger meets at the element's centre when it is not the element (nor inside it): a
// modal view in front (an alert or action sheet drawn over the window, the view of an alert
// controller, a HUD), a bar over a row scrolled under it, a panel laid over it. Null when the
// finger reaches the element, or when its centre lies outside the window (content below it, which
// its list scrolls into view as the finger moves it).
std::shared_ptr<View> touchTakenBy(const ScreenElement& element);
// The part of an element a finger meets beside what lies over its middle (a row half under a panel
// or a bar): the largest band of it above, below, left or right of the cover; none when the cover
// leaves nothing of it. Both in one view's coordinates.
std::optional<Rect> partBeside(const Rect& element, const Rect& over);
// Success when the finger reaches the element; else an error naming what takes the touch.
Result<void> touchReaches(const ScreenElement& element);
// The check beside the display's own rules: each numbered element a finger at its centre does not
// reach, "untouchable: [n label] is covered by <what> ... in <screen>".
std::vector<std::string> untouchableElements(const std::vector<ScreenElement>& elements, const std::string& where);

}  // namespace platform::screen
