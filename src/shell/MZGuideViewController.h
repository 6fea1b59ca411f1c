#pragma once

#include "platform/ui/ViewController.h"

// The application's root screen. Each time it appears it opens the main interface for a valid
// session; it is also where a shop switch ends, so it takes away the window's snapshot.
class MZGuideViewController : public platform::ViewController {
 public:
  static constexpr const char* kMainStoryboard = "Tabbar";
  static constexpr const char* kMainIdentifier = "main_nav";
  // The picture of the old main interface laid over the window while a shop switch rebuilds it.
  static constexpr long kSwitchSnapshotTag = 998866;

  void viewDidAppear(bool animated) override;
  void checkCredentials();

  // Takes the window's switch snapshot away.
  static void removeSwitchSnapshot();
};
