#pragma once

#include "platform/ui/ViewController.h"
#include "ui/MZTabbarProtocol.h"

// The shop overview, the first tab.
class MZOverviewViewController : public platform::ViewController, public MZTabbarProtocol {
 public:
  static constexpr const char* kStoryboard = "Overview";
  static constexpr const char* kIdentifier = "overview";
  static void registerScreens();
  std::optional<std::string> titleForTabbarNav() override { return "店铺"; }
};
