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

class Button;

// An alert's or sheet's button is one row of the box this high.
inline constexpr double kAlertButtonHeight = 44;
// A sheet's cancel button lies apart from the others, as the phone's does: in a box of its own with
// the alert box's look, this far below theirs, its title bold so it reads as the way out.
inline constexpr double kSheetCancelGap = 8;
struct SheetCancelBox {
  std::shared_ptr<View> view;  // `width` wide, one button high
  std::shared_ptr<Button> button;
};
SheetCancelBox makeSheetCancelBox(double width, const std::string& title);

}  // namespace platform
