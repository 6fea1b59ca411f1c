/*
 * Holds the tap and touch counts a tap gesture is configured with, one of each until set; the
 * setters keep numbers as given.
 */
#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace platform {

class TapGestureRecognizer : public GestureRecognizer {
 public:
  int numberOfTapsRequired() const { return taps_; }
  void setNumberOfTapsRequired(int n) { taps_ = n; }
  int numberOfTouchesRequired() const { return touches_; }
  void setNumberOfTouchesRequired(int n) { touches_ = n; }

 private:
  int taps_ = 1;
  int touches_ = 1;
};

}  // namespace platform
