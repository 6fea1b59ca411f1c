#pragma once

#include <memory>
#include <vector>

#include "platform/ui/TabBar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/TabBarControllerDelegate.h"

namespace platform {

// Tabs of screens; only the selected one's view is in the tree, above the tab bar's place.
class TabBarController : public ViewController {
 public:
  std::vector<std::shared_ptr<ViewController>> viewControllers() const { return childViewControllers(); }
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
  std::size_t selectedIndex() const { return selected_; }
  // The program's own choice; the delegate is not asked. A tap selects through it too, so a
  // subclass hears every change of tab here.
  virtual void setSelectedIndex(std::size_t index);
  std::shared_ptr<ViewController> selectedViewController() const;
  void setSelectedViewController(const std::shared_ptr<ViewController>& controller);
  // A person's tap on a tab: asks the delegate, selects, reports. False when refused.
  bool tapTab(std::size_t index);

  std::shared_ptr<TabBar> tabBar();
  std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TabBarControllerDelegate> d) { delegate_ = std::move(d); }
  void refreshTabBar();

  void loadView() override;
  // The selected screen lies over a shown, translucent tab bar.
  void updateScrollViewInsets() override;

 protected:
  std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

 private:
  void select(std::size_t index);

  std::shared_ptr<TabBar> tabBar_;
  std::size_t selected_ = 0;
  std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace platform
