/*
 * Supplies the text editor with a single-line field, filled from content and read back as the
 * input.
 */
#pragma once

#include <memory>

#include "account/screens/MZUserTextEditor.h"
#include "platform/ui/TextField.h"

// Edits the nickname.
class MZUserNicknameController : public MZUserTextEditor {
 public:
  static constexpr const char* kIdentifier = "user_nickname";

  // Exists from construction on, so subclasses can adjust it in viewDidLoad.
  std::shared_ptr<platform::TextField> descField =
      std::make_shared<platform::TextField>(platform::Rect(15, 0, 290, 44));

 protected:
  std::string inputText() const override { return descField->text(); }
  std::shared_ptr<platform::View> inputView() const override { return descField; }
  void showContent() override { descField->setText(content.value_or("")); }
};
