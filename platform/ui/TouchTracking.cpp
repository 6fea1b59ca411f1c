/*
 * Keeps one shared record of the control a finger is held on and whether the finger lies over it,
 * and turns each step of the touch into a highlight change and a control event. A touch begins
 * with touchDown; a move or release for a control that is not the recorded one does nothing.
 */
#include "platform/ui/TouchTracking.h"

namespace platform {

namespace {
// One finger: the program and the tests hold one control at a time.
struct Held {
  std::weak_ptr<Control> control;
  bool inside = true;
};
Held& held() {
  static Held finger;
  return finger;
}
}  // namespace

void TouchTracking::touchDown(const std::shared_ptr<Control>& control) {
  if (!control) return;
  held() = {control, true};
  control->setHighlighted(true);
  control->sendActions(kTouchDown);
}

bool TouchTracking::isTracking(const Control& control) { return held().control.lock().get() == &control; }

bool TouchTracking::isInside() { return held().inside; }

void TouchTracking::move(const std::shared_ptr<Control>& control, bool inside) {
  if (!control || !isTracking(*control) || held().inside == inside) return;
  held().inside = inside;
  control->setHighlighted(inside);
  control->sendActions(inside ? kTouchDragEnter : kTouchDragExit);
}

void TouchTracking::release(const std::shared_ptr<Control>& control) {
  if (!control || !isTracking(*control)) return;
  const bool inside = held().inside;
  // The record is cleared before the event goes out, so an action that asks isTracking hears
  // false, and one that starts a new touch keeps it.
  held() = {};
  control->setHighlighted(false);
  control->sendActions(inside ? kTouchUpInside : kTouchUpOutside);
}

void TouchTracking::endTracking(const Control& control) {
  if (isTracking(control)) held() = {};
}

}  // namespace platform
