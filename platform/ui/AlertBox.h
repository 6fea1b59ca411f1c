#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform {

// The box an alert or action sheet is drawn in: light and rounded, `width` wide, its title and
// message centred from the top (an empty one takes no room); an alert's title bold 17 points, a
// sheet's bold 13 and grey, the message 13 points (grey in a sheet). `bottom` is where what
// follows goes.
struct AlertBox {
  std::shared_ptr<View> view;
  double bottom = 0;
};
inline const Color kSheetWordsColour = Color::rgb255(143, 142, 148);
AlertBox makeAlertBox(double width, const std::string& title, const std::string& message, bool sheet);

class Button;

// An alert's box is 270 points wide; a sheet's leaves 8 points each side of the screen (screens
// size the wheels they lay in a sheet to the screen's width less 16).
double alertBoxWidth(const Rect& screen, bool sheet);

// The order a person sees the buttons of an alert or sheet in, as indices into their titles
// (`cancel` is the cancel button's, -1 for none): an alert's two lie side by side with the cancel
// one on the left; otherwise the cancel one comes last, at the foot of the stack.
std::vector<std::size_t> shownButtonOrder(std::size_t count, long cancel, bool sheet);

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

// The buttons of an alert or sheet in the order a person sees them, laid in a box `width` wide from
// `top` down, a hairline above each row: an alert's two side by side with a hairline between them,
// otherwise one above the other; a sheet's cancel button (`cancelApart`, else -1) in a box of its
// own.
struct AlertButtons {
  std::vector<std::shared_ptr<View>> parts;      // what goes in the box: buttons and the hairline
  std::vector<std::shared_ptr<Button>> buttons;  // one a title, in their order
  std::shared_ptr<View> cancelBox;               // a sheet's cancel button's own box, else null
  double bottom = 0;                             // the box's height
};
AlertButtons layAlertButtons(double width, double top, const std::vector<std::string>& titles, bool sheet, long cancelApart);

// Where the box (`height` high) and a sheet's cancel box lie on the screen: an alert's box in the
// middle; a sheet's at the foot, its cancel box 10 points above the screen's foot and the others'
// box a gap above it.
struct AlertPlace {
  Rect box;
  Rect cancelBox;  // empty without one
};
AlertPlace placeAlertBox(const Rect& screen, double width, double height, bool sheet, bool cancelApart);

}  // namespace platform
