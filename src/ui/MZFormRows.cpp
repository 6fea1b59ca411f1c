/*
 * Builds the white box behind a form's rows, with border lines at its top and bottom and a thin
 * layer between neighbouring rows.
 */
#include "ui/MZFormRows.h"

#include "platform/ui/Layer.h"
#include "ui/MZBorderLineView.h"

std::shared_ptr<platform::View> MZFormRows::make(double top, double width, int rows) {
  const auto line = platform::Color::rgb255(217, 217, 217);
  auto box = std::make_shared<platform::View>(platform::Rect(0, top, width, kRowHeight * rows));
  box->setBackgroundColor(platform::Color::whiteColor());
  box->setUserInteractionEnabled(false);
  MZBorderLineView::addBorderLineWithOption(MZBorderLineView::kTop | MZBorderLineView::kBottom, line, *box);
  // Starts at 1 because the top edge already has its line: 3 rows get lines at 44 and 88, one row
  // gets none.
  for (int row = 1; row < rows; ++row) {
    auto between = std::make_shared<platform::Layer>(
        platform::Rect(kTextInset, kRowHeight * row, width - kTextInset,
                       MZBorderLineView::kLineWidth));
    between->setBackgroundColor(line);
    box->layer().addSublayer(between);
  }
  return box;
}
