#pragma once

#include "platform/ui/ViewController.h"

// The shop's revenue hub, reached from the overview's income panel; in least form its title.
class MZShopRevenueController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "Overview";
  static constexpr const char* kIdentifier = "shopRevenue";
  static constexpr const char* kTitle = "店铺收入";
  static void registerScreens();
  void viewDidLoad() override;
};
