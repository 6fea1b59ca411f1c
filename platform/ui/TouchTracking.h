#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/Control.h"

namespace platform {

// A finger held on a control and moved off and back onto it. The moves are control events of
// their own; the control may end the touch itself (a recording that reached its limit), after
// which the finger's moves and release reach nothing.
inline constexpr std::uint32_t kTouchDragEnter = 1u << 4;
inline constexpr std::uint32_t kTouchDragExit = 1u << 5;

class TouchTracking {
 public:
  // The finger goes down on the control: it is highlighted and hears touch-down.
  static void touchDown(const std::shared_ptr<Control>& control);
  // The held finger leaves (false) or comes back onto (true) the control; nothing when it is
  // already there or the touch has ended.
  static void move(const std::shared_ptr<Control>& control, bool inside);
  // The finger lifts: touch-up inside or outside, as it lies; nothing when the touch has ended.
  static void release(const std::shared_ptr<Control>& control);
  // The control ends the touch it is tracking.
  static void endTracking(const Control& control);
  static bool isTracking(const Control& control);
  static bool isInside();
};

}  // namespace platform
