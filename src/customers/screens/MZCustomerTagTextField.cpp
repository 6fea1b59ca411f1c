/*
 * Pads the text with two empty side views and reports the delete key on an empty field.
 */
#include "customers/screens/MZCustomerTagTextField.h"

MZCustomerTagTextField::MZCustomerTagTextField(platform::Rect frame) : platform::TextField(frame) {
  setLeftView(std::make_shared<platform::View>(platform::Rect(0, 0, 10, 0)));
  setLeftViewMode(platform::ViewMode::Always);
  setRightView(std::make_shared<platform::View>(platform::Rect(0, 0, 10, 0)));
  setRightViewMode(platform::ViewMode::Always);
}

bool MZCustomerTagTextField::deleteBackward() {
  // Tested before the base call; afterwards a field that had just lost its last character would
  // look empty too.
  if (text().empty()) {
    if (auto d = customerTagTextFieldDelegate.lock()) d->deleteButtonClickedWhenContentIsEmptyInCustomerTagTextField(*this);
  }
  // The key itself always goes through.
  return platform::TextField::deleteBackward();
}
