#pragma once

#include "platform/ui/ViewController.h"
#include "shell/MZTabbarProtocol.h"

// The More tab.
class MZMoreViewController : public platform::ViewController, public MZTabbarProtocol {
 public:
  std::optional<std::string> titleForTabbarNav() override { return "更多"; }
  // Reloads the menu.
  void fetchNewData() {}
};
