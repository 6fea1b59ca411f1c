/*
 * Reports a delete only when the field was already empty, so removing the last character reports
 * nothing.
 */
#include "chat/screens/ChatTextField.h"

bool ChatTextField::deleteBackward() {
  if (text().empty()) {
    if (auto d = deleteDelegate.lock()) d->textFieldDidDelete();
  }
  return platform::TextField::deleteBackward();
}
