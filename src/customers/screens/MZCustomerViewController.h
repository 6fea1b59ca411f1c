#pragma once

#include "platform/ui/ViewController.h"
#include "shell/MZTabbarProtocol.h"

// The customers inbox, the second tab.
class MZCustomerViewController : public platform::ViewController, public MZTabbarProtocol {
 public:
  static constexpr const char* kStoryboard = "Customers";
  static constexpr const char* kIdentifier = "customers";
  static void registerScreens();
  std::optional<std::string> titleForTabbarNav() override { return "客户"; }
};
