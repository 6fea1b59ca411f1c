#pragma once

#include "platform/ui/View.h"

namespace platform {

// The window's container for a presented controller's view; the top-controller lookup passes
// through it to find what is really in front.
class TransitionView : public View {
 public:
  using View::View;
};

}  // namespace platform
