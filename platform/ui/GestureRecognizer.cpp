/*
 * Plays gestures synchronously: begins decides whether the touch is accepted, then report sends
 * each state to the actions. Both entry points return to Possible afterwards, so a recogniser can
 * be played again.
 */
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>

#include "platform/ui/View.h"

namespace platform {

Point GestureRecognizer::locationInView(const View* in) const {
  auto v = view();
  if (!v) return location_;
  // Both points go through window coordinates; subtracting the target's origin accounts for its
  // position only.
  const Point inWindow = v->convertPoint(location_, nullptr);
  if (!in) return inWindow;
  const Point origin = in->convertPoint({0, 0}, nullptr);
  return {inWindow.x - origin.x, inWindow.y - origin.y};
}

bool GestureRecognizer::begins(Point location, std::shared_ptr<View> touched) {
  auto v = view();
  if (!enabled_ || !v || !v->takesTouchesInTree()) return false;
  if (!touched) touched = v;
  location_ = location;
  // The location is stored before the delegate is asked, so it can already read where the touch
  // fell.
  if (auto d = delegate(); d && !d->gestureRecognizerShouldReceiveTouch(*this, *touched)) return false;
  if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(*this)) {
    state_ = State::Failed;
    state_ = State::Possible;
    return false;
  }
  return true;
}

void GestureRecognizer::report(State state) {
  state_ = state;
  // Iterating a copy lets an action add others without invalidating the loop.
  const auto snapshot = actions_;
  for (const auto& a : snapshot) a(*this);
}

bool GestureRecognizer::perform(Point location, std::shared_ptr<View> touched) {
  // An action may drop the last outside reference to this recogniser.
  auto keep = shared_from_this();
  if (!begins(location, std::move(touched))) return false;
  for (State s : recognisedStates()) report(s);
  state_ = State::Possible;
  return true;
}

bool GestureRecognizer::performMove(Point from, Point to, std::shared_ptr<View> touched) {
  const auto states = recognisedStates();
  if (std::find(states.begin(), states.end(), State::Began) == states.end()) return false;
  auto keep = shared_from_this();
  if (!begins(from, std::move(touched))) return false;
  report(State::Began);
  location_ = to;
  report(State::Changed);
  report(State::Ended);
  state_ = State::Possible;
  return true;
}

}  // namespace platform
