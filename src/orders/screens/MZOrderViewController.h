#pragma once

#include "platform/ui/ViewController.h"

// The trade list. Only what pushes need so far: a screen of its own class, made from its storyboard.
class MZOrderViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "Order";
  static constexpr const char* kIdentifier = "orderlist";
  static void registerScreens();
};
