#pragma once

#include <memory>

#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

class MZCustomerTagTextField;

class MZCustomerTagTextFieldDelegate : public platform::TextFieldDelegate {
 public:
  // The delete key was pressed while the field is empty (before the key takes effect).
  virtual void deleteButtonClickedWhenContentIsEmptyInCustomerTagTextField(MZCustomerTagTextField& field) { (void)field; }
};

// The tag name input: its text keeps 10 points from each end, and the delete key on an empty field
// is reported, so the chip before it can be marked and removed.
class MZCustomerTagTextField : public platform::TextField {
 public:
  explicit MZCustomerTagTextField(platform::Rect frame = {});
  std::weak_ptr<MZCustomerTagTextFieldDelegate> customerTagTextFieldDelegate;
  bool deleteBackward() override;
};
