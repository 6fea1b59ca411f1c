#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Result.h"
#include "platform/ui/ScreenElement.h"

// Where a person's finger lands on an element: every command that acts goes through the hit test a
// touch takes, so what the display reads as covered and what a finger meets cannot disagree.
namespace platform {
class BarButtonItem;
class Control;
class NavigationBar;
}  // namespace platform

namespace platform::screen {

// The windows a person sees, front to back, end at the key window: the windows shown over it (the
// edit menu's) take a finger first where they meet it. The view a finger at a point of the key
// window meets among them all; null where none does.
std::shared_ptr<View> hitTestScreen(Point inKeyWindow);
// The window among them holding the view, null when none does.
std::shared_ptr<Window> shownWindowOf(const View& view);
// A point of a shown window in the key window's coordinates.
Point inKeyWindow(const Window& window, Point point);

// The element's centre in window coordinates: a row's or item's own rect, else its view's.
std::optional<Point> centreInWindow(const ScreenElement& element);
// The view a finger meets at the element's centre, by the window's hit test (`View::hitTest`), when
// it is not the element (nor inside it): a modal view in front (an alert or action sheet drawn
// over the window, the view of an alert controller, a HUD), a bar over a row scrolled under it, a
// panel or a clear view laid over it, or the view around it where it lies outside that view's
// bounds (the window, for what lies beside it). Content a list holds out of view is met as the
// list scrolls it under the finger. Null when the finger reaches the element.
std::shared_ptr<View> touchTakenBy(const ScreenElement& element);
// The part of an element a finger meets beside what lies over its middle (a row half under a panel
// or a bar): the largest band of it above, below, left or right of the cover; none when the cover
// leaves nothing of it. Both in one view's coordinates.
std::optional<Rect> partBeside(const Rect& element, const Rect& over);
// Success when the finger reaches the element; else an error naming what takes the touch.
Result<void> touchReaches(const ScreenElement& element);
// A finger coming down on the element: `touchReaches`, and where it reaches, every window shown
// over the key window that does not hold the element hears of a touch outside it (the edit menu
// closes). Every action of a finger starts so; a check that acts on nothing asks `touchReaches`.
Result<void> touchDown(const ScreenElement& element);
Result<void> touchDown(const std::shared_ptr<View>& view, const std::string& name);
// Success unless no finger can meet the view wherever it lies; else an error naming why: it is on
// no screen a person sees, or it or a view around it is hidden, clear or takes no touches.
Result<void> withinReach(const std::shared_ptr<View>& view, const std::string& name);
// The same as for an element, for a finger at the middle of a view no element names (a control a
// screen test taps, a list a command drags), `name` naming it in the error; `withinReach` first.
Result<void> touchReaches(const std::shared_ptr<View>& view, const std::string& name);
// The control in a navigation bar's back place: the back button, else the screen's own left button.
std::shared_ptr<Control> backControl(const NavigationBar& bar);
// The view a toolbar or navigation bar in the key window shows for a bar button item; null when none
// shows it.
std::shared_ptr<View> viewShowing(const BarButtonItem& item);

}  // namespace platform::screen
