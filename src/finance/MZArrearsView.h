#pragma once

#include <memory>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

// The overlay that covers a tab's screen while the shop's account is in arrears. One for the
// application; the bar items it hides are given back when it goes.
class MZArrearsView : public platform::View {
 public:
  static constexpr long kTag = 300201;

  static std::shared_ptr<MZArrearsView> shareInstance();

  // Lays the overlay over the screen's view (a tab bar's: the tab in front) and hides its bar
  // items; a second call while shown moves it to the new screen.
  void showInController(const std::shared_ptr<platform::ViewController>& controller);
  void removeFromController();
  bool isShown() const { return superview() != nullptr; }

 private:
  std::weak_ptr<platform::ViewController> controller_;
  std::vector<std::shared_ptr<platform::BarButtonItem>> left_, right_;
};
