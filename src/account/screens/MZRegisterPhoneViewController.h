/*
 * Declares a screen that holds its number field and its button by weak pointers, which keep
 * neither alive: something else must own the controls, and each use has to lock the pointer and
 * cope with null.
 */
#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

// Registration, first step: the mobile number, to which the SMS code is sent.
class MZRegisterPhoneViewController : public platform::ViewController {
 public:
  static constexpr const char* kIdentifier = "MZRegisterPhoneViewController";
  static constexpr const char* kNextSegue = "gotoCode";

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void goToNextStep(platform::Button& sender);
  void sendMeCode(platform::Button& sender);

  std::weak_ptr<platform::TextField> phoneTF;
  std::weak_ptr<platform::Button> nextBtn;
};
