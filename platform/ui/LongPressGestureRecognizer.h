#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace platform {

// A press held past its minimum duration: the actions see Began, then Ended when it lifts.
class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  double minimumPressDuration() const { return minimum_; }
  void setMinimumPressDuration(double d) { minimum_ = d; }

 protected:
  std::vector<State> recognisedStates() const override { return {State::Began, State::Ended}; }

 private:
  double minimum_ = 0.5;
};

}  // namespace platform
