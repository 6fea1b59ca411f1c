#pragma once

#include <memory>

#include "platform/ui/TextField.h"

// Told of the delete key pressed while the search field is empty.
class ChatTextFieldDelegate {
 public:
  virtual ~ChatTextFieldDelegate() = default;
  virtual void textFieldDidDelete() {}
};

// The admin picker's search field: one report per delete key on an empty field, before the
// field's own delete, so a backspace can reach the chosen admins left of the text.
class ChatTextField : public platform::TextField {
 public:
  using platform::TextField::TextField;

  // Not retained.
  std::weak_ptr<ChatTextFieldDelegate> deleteDelegate;

  bool deleteBackward() override;
};
