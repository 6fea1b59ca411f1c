#pragma once

#include "platform/ui/ViewController.h"

// The code verification screen (a member card's or a voucher's code, scanned or typed), reached
// from the overview's function grid; in least form its title.
class MZAutoVerifyCardViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "Cards";
  static constexpr const char* kIdentifier = "MZAutoVerifyCardViewController";
  static constexpr const char* kTitle = "扫码验证";
  static void registerScreens();
  void viewDidLoad() override;
};
