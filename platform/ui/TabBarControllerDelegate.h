/*
 * Hooks around a tap on a tab, one able to refuse it, the other told afterwards; the defaults
 * allow and ignore.
 */
#pragma once

namespace platform {

class TabBarController;
class ViewController;

class TabBarControllerDelegate {
 public:
  virtual ~TabBarControllerDelegate() = default;
  virtual bool tabBarControllerShouldSelect(TabBarController&, ViewController&) { return true; }
  virtual void tabBarControllerDidSelect(TabBarController&, ViewController&) {}
};

}  // namespace platform
