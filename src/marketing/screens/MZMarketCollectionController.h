#pragma once

#include "platform/ui/ViewController.h"
#include "ui/MZTabbarProtocol.h"

// The marketing tools tab.
class MZMarketCollectionController : public platform::ViewController, public MZTabbarProtocol {
 public:
  std::optional<std::string> titleForTabbarNav() override { return "营销"; }
  // Reloads the tools.
  void fetchNewData() {}
};
