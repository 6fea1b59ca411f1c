#pragma once

#include <memory>

#include "platform/ui/View.h"

// The ground under a form's fields laid in rows, as a table of rows shows them: white rows 44
// points high, a hairline above and below them and one between rows from under their text.
class MZFormRows {
 public:
  static constexpr double kRowHeight = 44;
  static constexpr double kTextInset = 15;

  // Rows from `top` across `width`; the caller lays it under the fields.
  static std::shared_ptr<platform::View> make(double top, double width, int rows);
};
