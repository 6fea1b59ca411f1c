#pragma once

#include "platform/ui/ViewController.h"

// The brochure list, opened from the marketing tab. Its brochures come later; for now it is the
// screen the tab's brochure tool reaches.
class MZBrochuresViewConrtoller : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "MZBrochureList";
  static constexpr const char* kIdentifier = "brochureVC";
  static constexpr const char* kTitle = "画册";

  static void registerScreens();
  void viewDidLoad() override;
};
