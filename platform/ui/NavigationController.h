#pragma once

#include <memory>
#include <vector>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"

namespace platform {

// A stack of screens under a navigation bar. The stack is the controller's children in order;
// the top one's view fills the navigation controller's view, under the bar, or below a shown
// bar when the screen does not extend under it or the bar is opaque.
class NavigationController : public ViewController {
 public:
  static std::shared_ptr<NavigationController> make(std::shared_ptr<ViewController> root);

  std::vector<std::shared_ptr<ViewController>> viewControllers() const { return childViewControllers(); }
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
  std::shared_ptr<ViewController> topViewController() const;
  // The presented controller when there is one, else the top.
  std::shared_ptr<ViewController> visibleViewController() const;

  void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
  // Null when only the root is left.
  std::shared_ptr<ViewController> popViewController(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
  // Empty when `controller` is not on the stack.
  std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& controller,
                                                                   bool animated);
  // A person's tap on the back button: the top screen may keep itself (navigationShouldPopOnBackButton).
  bool tapBackButton();

  std::shared_ptr<NavigationBar> navigationBar();
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);
  void updateNavigationBar();
  // The bar at the foot, hidden until asked for; it shows the top screen's toolbar items over the
  // foot of its view.
  std::shared_ptr<Toolbar> toolbar();
  bool isToolbarHidden() const { return toolbarHidden_; }
  void setToolbarHidden(bool hidden, bool animated = false);
  void updateToolbar();

  void loadView() override;
  // The top screen lies under the bar when it is shown and translucent.
  void updateScrollViewInsets() override;

 protected:
  std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

 private:
  void showTop(const std::shared_ptr<ViewController>& from, bool animated);
  Rect frameForTop(const ViewController& top);
  std::vector<std::shared_ptr<ViewController>> popTo(std::size_t index, bool animated);

  std::shared_ptr<NavigationBar> bar_;
  bool barHidden_ = false;
  std::shared_ptr<Toolbar> toolbar_;
  bool toolbarHidden_ = true;
  // While the top screen's view is made: a title it sets meanwhile waits for the bar's one update after.
  bool makingTop_ = false;
};

}  // namespace platform
