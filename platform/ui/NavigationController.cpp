/*
 * Keeps a stack of controllers in the children list, the last one on top, and keeps the shown
 * view, both bars and the scroll insets in step with it. Push, pop and replacement change the
 * children first, then hand showTop the controller that was on top before; it swaps views,
 * refreshes the bars and runs the appearance calls. The bars are made on first use, so they can be
 * set up before the view loads, and loadView then lays them over the top screen.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/Log.h"
#include "platform/ui/Screen.h"

namespace platform {

std::shared_ptr<NavigationController> NavigationController::make(std::shared_ptr<ViewController> root) {
  auto nav = std::make_shared<NavigationController>();
  if (root) nav->setViewControllers({std::move(root)}, false);
  return nav;
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
  if (!bar_) {
    bar_ = std::make_shared<NavigationBar>(
        Rect(0, Screen::kStatusBarHeight, Screen::main().bounds().width(), Screen::kNavigationBarHeight));
  }
  return bar_;
}

std::shared_ptr<Toolbar> NavigationController::toolbar() {
  if (!toolbar_) {
    const Rect s = Screen::main().bounds();
    toolbar_ = std::make_shared<Toolbar>(Rect(0, s.height() - Toolbar::kHeight, s.width(), Toolbar::kHeight));
    toolbar_->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleTopMargin);
    toolbar_->setHidden(toolbarHidden_);
  }
  return toolbar_;
}

void NavigationController::setToolbarHidden(bool hidden, bool) {
  toolbarHidden_ = hidden;
  toolbar()->setHidden(hidden);
  updateScrollViewInsets();
}

void NavigationController::updateToolbar() {
  auto top = topViewController();
  toolbar()->setItems(top ? top->toolbarItems() : std::vector<std::shared_ptr<BarButtonItem>>{});
}

void NavigationController::loadView() {
  auto v = std::make_shared<View>(Screen::main().bounds());
  v->setBackgroundColor(Color::whiteColor());
  // Set before frameForTop runs, since that measures against view().
  setView(v);
  if (auto top = topViewController()) {
    auto tv = top->view();
    tv->setFrame(frameForTop(*top));
    v->addSubview(tv);
  }
  auto bar = navigationBar();
  bar->setHidden(barHidden_);
  // Added after the top screen's view, so the bar lies over it; showTop keeps that order with
  // insertSubviewBelow.
  v->addSubview(bar);
  auto foot = toolbar();
  foot->setFrame(Rect(0, v->bounds().height() - Toolbar::kHeight, v->bounds().width(), Toolbar::kHeight));
  v->addSubview(foot);
  updateNavigationBar();
  updateToolbar();
  updateScrollViewInsets();
}

void NavigationController::updateScrollViewInsets() {
  auto top = topViewController();
  if (!top || !isViewLoaded() || !top->isViewLoaded()) return;
  // Starts from the overlap this controller was itself given, and its own bars can only widen it:
  // an inherited bottom of 50 and a bar ending at 64 give 64.
  BarOverlap overlap = barOverlap();
  const auto bar = navigationBar();
  if (!barHidden_ && bar->isTranslucent()) {
    const double bottom = bar->convertRect(bar->bounds(), nullptr).maxY();
    overlap.topBarsBottom = std::max(overlap.topBarsBottom.value_or(bottom), bottom);
  }
  // Reads toolbar_ itself, so asking for insets never makes a toolbar.
  if (!toolbarHidden_ && toolbar_ && toolbar_->isTranslucent()) {
    const double top = toolbar_->convertRect(toolbar_->bounds(), nullptr).minY();
    overlap.bottomBarTop = std::min(overlap.bottomBarTop.value_or(top), top);
  }
  top->setBarOverlap(overlap);
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
  const auto& c = childViewControllers();
  return c.empty() ? nullptr : c.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  if (auto p = presentedViewController()) return p;
  return topViewController();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const {
  if (auto top = topViewController()) return {top};
  return {};
}

void NavigationController::updateNavigationBar() {
  if (makingTop_) return;
  // A copy, which keeps the controllers alive while their items are used by raw pointer. With
  // three on the stack, `below` comes from index 1.
  const auto stack = childViewControllers();
  NavigationItem* top = stack.empty() ? nullptr : &stack.back()->navigationItem();
  NavigationItem* below = stack.size() < 2 ? nullptr : &stack[stack.size() - 2]->navigationItem();
  // Weak, because the controllers on this stack own the items and buttons that will hold the
  // callback; a strong pointer would close a cycle.
  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  // The two items the bar shows tell it when they change; an item that left the stack refreshes
  // the bar with what is on it now, which changes nothing.
  auto refresh = [weakSelf] {
    if (auto self = std::static_pointer_cast<NavigationController>(weakSelf.lock())) self->updateNavigationBar();
  };
  for (auto* item : {top, below}) {
    if (!item) continue;
    item->setOnChange(refresh);
  }
  // So do the top item's buttons (a done button that counts what is chosen: "完成(2)").
  if (top) {
    // Hooked again on each refresh, so a button set later gets its callback too: setting it
    // changes the item, and that change leads back here.
    for (const auto* items : {&top->leftBarButtonItems(), &top->rightBarButtonItems()}) {
      for (const auto& b : *items) b->setOnChange(refresh);
    }
  }
  navigationBar()->showItems(top, below, [weakSelf] {
    if (auto self = std::static_pointer_cast<NavigationController>(weakSelf.lock())) self->tapBackButton();
  });
}

// The whole view when the bar is hidden or the screen runs under a translucent one; otherwise what
// is left below the bar. In a view 667 high with the bar ending at 64, the screen starts at 64 and
// is 603 high. The clamp keeps the height from going negative.
Rect NavigationController::frameForTop(const ViewController& top) {
  const Rect all = view()->bounds();
  const auto bar = navigationBar();
  if (barHidden_ || (top.extendsUnderTopBars() && bar->isTranslucent())) return all;
  const double below = std::clamp(bar->frame().maxY() - all.y(), 0.0, all.height());
  return Rect(all.x(), all.y() + below, all.width(), all.height() - below);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
  barHidden_ = hidden;
  navigationBar()->setHidden(hidden);
  // Before the views are loaded only the flag and the bar change; loadView reads barHidden_ later,
  // so hiding the bar does not force a load.
  if (auto top = topViewController(); top && isViewLoaded() && top->isViewLoaded()) top->view()->setFrame(frameForTop(*top));
  updateScrollViewInsets();
}

// `from` is the top before the stack changed and may be null; the new top is read from the
// children, so they must be in their final order by now.
void NavigationController::showTop(const std::shared_ptr<ViewController>& from, bool animated) {
  auto to = topViewController();
  if (isViewLoaded()) {
    if (from && from != to && from->isViewLoaded()) from->view()->removeFromSuperview();
    if (to) {
      // The old value is put back, not plain false, so a showTop nested inside the making of a
      // view leaves the outer hold in place.
      const bool making = std::exchange(makingTop_, true);
      auto tv = to->view();
      makingTop_ = making;
      tv->setFrame(frameForTop(*to));
      view()->insertSubviewBelow(tv, *navigationBar());
    }
  }
  updateNavigationBar();
  updateToolbar();
  updateScrollViewInsets();
  // No appearance calls while off screen, or when only screens beneath the top changed.
  if (!isVisible() || from == to) return;
  if (from) from->beginAppearanceTransition(false, animated);
  if (to) {
    to->beginAppearanceTransition(true, animated);
    to->layoutViewIfNeeded();
  }
  // The strong captures keep this controller and a popped screen alive until the closing
  // appearance calls have run.
  auto self = shared_from_this();
  afterTransition(animated, [self, from, to] {
    if (from) from->endAppearanceTransition();
    if (to) to->endAppearanceTransition();
  });
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
  if (!controller) return;
  const auto stack = childViewControllers();
  if (std::find(stack.begin(), stack.end(), controller) != stack.end()) {
    logWarning("push: the controller is already on the stack");
    return;
  }
  // Read before the child is added, or it would already be the new controller.
  auto from = topViewController();
  addChildViewController(controller);
  controller->didMoveToParentViewController(this);
  showTop(from, animated);
}

// Keeps the screens up to and including `index` and returns the rest in stack order: with four
// screens and index 1, those at 2 and 3 go.
std::vector<std::shared_ptr<ViewController>> NavigationController::popTo(std::size_t index, bool animated) {
  auto stack = childViewControllers();
  // Nothing lies above `index`; an empty stack leaves here too, before back() is read.
  if (index + 1 >= stack.size()) return {};
  auto from = stack.back();
  std::vector<std::shared_ptr<ViewController>> popped(stack.begin() + static_cast<long>(index) + 1, stack.end());
  for (const auto& c : popped) {
    c->willMoveToParentViewController(nullptr);
    c->removeFromParentViewController();
  }
  showTop(from, animated);
  return popped;
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
  const auto n = childViewControllers().size();
  // Also keeps the unsigned n - 2 below from wrapping round.
  if (n < 2) return nullptr;
  auto popped = popTo(n - 2, animated);
  return popped.empty() ? nullptr : popped.back();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
  return popTo(0, animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& controller, bool animated) {
  const auto stack = childViewControllers();
  auto it = std::find(stack.begin(), stack.end(), controller);
  if (it == stack.end()) {
    logWarning("popTo: the controller is not on the stack");
    return {};
  }
  // A controller already on top gives an empty list with no warning.
  return popTo(static_cast<std::size_t>(it - stack.begin()), animated);
}

// Screens in both lists stay children and get no parent calls: replacing A, B, C with A, C, D
// removes B, adds D, then sets the order.
void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
  auto from = topViewController();
  // A copy: removing a child changes the list being walked.
  const auto current = childViewControllers();
  for (const auto& c : current) {
    if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
      c->willMoveToParentViewController(nullptr);
      c->removeFromParentViewController();
    }
  }
  for (const auto& c : controllers) {
    if (c && c->parentViewController().get() != this) {
      addChildViewController(c);
      c->didMoveToParentViewController(this);
    }
  }
  // Keep the given order.
  orderChildren(controllers);
  showTop(from, animated);
}

bool NavigationController::tapBackButton() {
  auto top = topViewController();
  if (!top || childViewControllers().size() < 2) return false;
  // The top screen is asked only here, so a pop made by code goes ahead without its consent.
  if (!top->navigationShouldPopOnBackButton()) return false;
  return popViewController(true) != nullptr;
}

}  // namespace platform
