#pragma once

#include "platform/ui/ViewController.h"

// The system settings, opened from the More tab.
class MZSystemSettingViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "ShopSetting";
  static constexpr const char* kIdentifier = "systemsettingvc";
  static void registerScreens();
};
