#pragma once

#include "account/screens/MZUserNicknameController.h"

// Edits a one-line text (the QQ number), with the number pad when asked.
class MZUserDescController : public MZUserNicknameController {
 public:
  static constexpr const char* kIdentifier = "user_desc";

  bool isNumber = false;

  void viewDidLoad() override {
    MZUserNicknameController::viewDidLoad();
    if (isNumber) descField->setKeyboardType(platform::KeyboardType::NumberPad);
  }
};
