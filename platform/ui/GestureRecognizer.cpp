#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/View.h"

namespace platform {

Point GestureRecognizer::locationInView(const View* in) const {
  auto v = view();
  if (!v) return location_;
  const Point inWindow = v->convertPoint(location_, nullptr);
  if (!in) return inWindow;
  const Point origin = in->convertPoint({0, 0}, nullptr);
  return {inWindow.x - origin.x, inWindow.y - origin.y};
}

bool GestureRecognizer::perform(Point location, std::shared_ptr<View> touched) {
  auto v = view();
  if (!enabled_ || !v || !v->takesTouchesInTree()) return false;
  if (!touched) touched = v;
  auto keep = shared_from_this();
  location_ = location;
  if (auto d = delegate(); d && !d->gestureRecognizerShouldReceiveTouch(*this, *touched)) return false;
  if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(*this)) {
    state_ = State::Failed;
    state_ = State::Possible;
    return false;
  }
  for (State s : recognisedStates()) {
    state_ = s;
    const auto snapshot = actions_;
    for (const auto& a : snapshot) a(*this);
  }
  state_ = State::Possible;
  return true;
}

}  // namespace platform
