/*
 * Keeps a tab bar and a list of child screens in step, with selected_ as the index into that list.
 * A tap runs from the button's action to tapTab, then through setSelectedIndex to select, which
 * puts the new view under the bar and sends its appearance calls. The bar holds copies of titles
 * and images, so refreshTabBar has to run again when the children or their items change.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace platform {

std::shared_ptr<TabBar> TabBarController::tabBar() {
  if (!tabBar_) {
    const Rect s = Screen::main().bounds();
    tabBar_ = std::make_shared<TabBar>(Rect(0, s.height() - Screen::kTabBarHeight, s.width(), Screen::kTabBarHeight));
  }
  return tabBar_;
}

void TabBarController::loadView() {
  auto v = std::make_shared<View>(Screen::main().bounds());
  v->setBackgroundColor(Color::whiteColor());
  setView(v);
  if (auto sel = selectedViewController()) {
    auto sv = sel->view();
    sv->setFrame(v->bounds());
    v->addSubview(sv);
  }
  v->addSubview(tabBar());
  refreshTabBar();
  updateScrollViewInsets();
}

void TabBarController::updateScrollViewInsets() {
  auto selected = selectedViewController();
  // Both views must exist already; asking for one here would load it too early.
  if (!selected || !isViewLoaded() || !selected->isViewLoaded()) return;
  BarOverlap overlap = barOverlap();
  const auto bar = tabBar();
  if (!bar->isHidden() && bar->isTranslucent()) {
    const double top = bar->convertRect(bar->bounds(), nullptr).minY();
    // The higher bar edge wins: with 700 already noted and this bar starting at 618, the result is
    // 618.
    overlap.bottomBarTop = std::min(overlap.bottomBarTop.value_or(top), top);
  }
  selected->setBarOverlap(overlap);
}

std::vector<std::shared_ptr<ViewController>> TabBarController::appearanceChildren() const {
  if (auto s = selectedViewController()) return {s};
  return {};
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
  const auto& c = childViewControllers();
  return selected_ < c.size() ? c[selected_] : nullptr;
}

void TabBarController::refreshTabBar() {
  std::vector<TabBarItem*> items;
  for (const auto& c : childViewControllers()) {
    TabBarItem* item = &c->tabBarItem();
    // A navigation stack without an item of its own shows its root screen's.
    auto nav = std::dynamic_pointer_cast<NavigationController>(c);
    if (nav && item->title().empty() && !item->image() && !nav->viewControllers().empty()) {
      item = &nav->viewControllers().front()->tabBarItem();
    }
    // Raw pointers suffice, since showItems reads the items during the call and keeps none.
    items.push_back(item);
  }
  // The bar belongs to this controller and its buttons hold the action, so a strong pointer here
  // would be a cycle.
  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  tabBar()->showItems(items, selected_, [weakSelf](std::size_t i) {
    if (auto self = std::static_pointer_cast<TabBarController>(weakSelf.lock())) self->tapTab(i);
  });
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
  // Held so that the old screen outlives its removal and can still get its disappearance calls.
  auto from = selectedViewController();
  // A copy: removing a child changes the list being walked.
  const auto current = childViewControllers();
  for (const auto& c : current) {
    if (c->isViewLoaded()) c->view()->removeFromSuperview();
    c->removeFromParentViewController();
  }
  for (const auto& c : controllers) {
    if (!c) continue;
    addChildViewController(c);
    c->didMoveToParentViewController(this);
  }
  selected_ = 0;
  if (from && isVisible()) from->beginAppearanceTransition(false, false);
  select(0);
  if (from && isVisible()) from->endAppearanceTransition();
  refreshTabBar();
}

void TabBarController::select(std::size_t index) {
  // With no children, index 0 finds no screen and only the bar, if made, is updated.
  selected_ = index;
  auto to = selectedViewController();
  if (isViewLoaded() && to) {
    auto tv = to->view();
    tv->setFrame(view()->bounds());
    view()->insertSubviewBelow(tv, *tabBar());
    updateScrollViewInsets();
  }
  if (tabBar_) tabBar_->setSelectedIndex(index);
  if (to && isVisible()) {
    to->beginAppearanceTransition(true, false);
    to->layoutViewIfNeeded();
    to->endAppearanceTransition();
  }
}

void TabBarController::setSelectedIndex(std::size_t index) {
  // Tapping the current tab changes nothing here, yet tapTab still reports it to the delegate.
  if (index >= childViewControllers().size() || index == selected_) return;
  auto from = selectedViewController();
  if (from && isVisible()) from->beginAppearanceTransition(false, false);
  if (from && from->isViewLoaded()) from->view()->removeFromSuperview();
  select(index);
  if (from && isVisible()) from->endAppearanceTransition();
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
  const auto c = childViewControllers();
  auto it = std::find(c.begin(), c.end(), controller);
  if (it != c.end()) setSelectedIndex(static_cast<std::size_t>(it - c.begin()));
}

bool TabBarController::tapTab(std::size_t index) {
  // A copy, so c[index] stays alive even if the delegate replaces the children.
  const auto c = childViewControllers();
  if (index >= c.size()) return false;
  auto keep = shared_from_this();
  if (auto d = delegate(); d && !d->tabBarControllerShouldSelect(*this, *c[index])) return false;
  setSelectedIndex(index);
  if (auto d = delegate()) d->tabBarControllerDidSelect(*this, *c[index]);
  return true;
}

}  // namespace platform
