#pragma once

#include "platform/ui/ViewController.h"
#include "ui/MZTabbarProtocol.h"

// The customers inbox, the second tab, in least form: its hook into the chat dispatcher. While the
// tab is in front it holds the dispatcher "at the chat screen" (no unread mark for this tab), and
// each time it appears it opens the chat connection, which is what brings chat back after a sign-in
// or a shop switch closed it.
class MZCustomerViewController : public platform::ViewController, public MZTabbarProtocol {
 public:
  static constexpr const char* kStoryboard = "Customers";
  static constexpr const char* kIdentifier = "customers";
  static void registerScreens();
  std::optional<std::string> titleForTabbarNav() override { return "客户"; }

  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
};
