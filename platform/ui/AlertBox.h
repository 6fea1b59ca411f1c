#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform {

// The box an alert or action sheet is drawn in: light and rounded, `width` wide, its title and
// message centred from the top (an empty one takes no room). `bottom` is where what follows goes.
struct AlertBox {
  std::shared_ptr<View> view;
  double bottom = 0;
};
AlertBox makeAlertBox(double width, const std::string& title, const std::string& message);

}  // namespace platform
