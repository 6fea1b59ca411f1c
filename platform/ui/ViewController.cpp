/*
 * Runs a screen from loading its view to dismissing it. Showing and hiding go in two halves:
 * beginAppearanceTransition moves the state to Appearing or Disappearing, endAppearanceTransition
 * settles it, and both pass on to appearanceChildren(). Presentation and dismissal start the first
 * half themselves and leave the second to afterTransition. Their links sit on the topmost
 * ancestor, so a contained screen and its container share them. Parents own their children and
 * presenters what they present; the links back are weak.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/foundation/Hook.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoopCheck.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TransitionView.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// The hooks live on the heap and are not deleted, so they stay usable while other statics are
// destroyed. A reset empties them in place, which keeps the returned reference valid.
ViewController::LifeCycleHooks& lifeCycleHooks() {
  static auto* hooks = [] {
    auto* created = new ViewController::LifeCycleHooks;
    registerResetHook([created] { *created = {}; });
    return created;
  }();
  return *hooks;
}

const HookDeclaration pageHooks("page hooks", [] { return ViewController::hasLifeCycleHooks(); });

}  // namespace

// While loadView runs, loading_ makes a nested call return view_ as it stands, possibly null,
// instead of recursing. If an override sets no view, a plain one takes its place before
// viewDidLoad. After setView(nullptr) the next call loads again and runs viewDidLoad once more.
std::shared_ptr<View> ViewController::view() {
  assertMainLoop("a screen");
  if (!view_ && !loading_) {
    loading_ = true;
    loadView();
    if (!view_) setView(std::make_shared<View>(Screen::main().bounds()));
    loading_ = false;
    viewDidLoad();
  }
  return view_;
}

// The old view's back link is cut first, so setting the same view again still ends with it linked
// to this controller.
void ViewController::setView(std::shared_ptr<View> view) {
  if (view_) view_->controller_.reset();
  view_ = std::move(view);
  if (view_) view_->controller_ = weak_from_this();
}

void ViewController::loadView() {
  auto v = std::make_shared<View>(Screen::main().bounds());
  v->setBackgroundColor(Color::whiteColor());
  setView(std::move(v));
}

// The two layout hooks run only when this controller's own view needs layout; the children are
// visited in both cases. Layout does not load a view that is still missing.
void ViewController::layoutViewIfNeeded() {
  if (!view_) return;
  if (view_->needsLayout()) {
    viewWillLayoutSubviews();
    view_->layoutIfNeeded();
    viewDidLayoutSubviews();
  } else {
    view_->layoutIfNeeded();
  }
  for (const auto& c : appearanceChildren()) c->layoutViewIfNeeded();
}

// Repeating the direction under way or already reached runs no callback and stops before the
// children. A reversal is accepted: after begin(false) and then begin(true), the first end call
// settles on Appeared and a second finds nothing left to settle here. `keep` holds the controller
// should a callback drop its last owner.
void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  auto keep = shared_from_this();
  lastAnimated_ = animated;
  if (appearing) {
    if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
    view();
    appearance_ = Appearance::Appearing;
    viewWillAppear(animated);
  } else {
    if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
    appearance_ = Appearance::Disappearing;
    viewWillDisappear(animated);
    // Called through a copy, so a hook that replaces the hooks does not destroy the function being
    // run.
    if (auto hook = lifeCycleHooks().willDisappear) hook(*this);
  }
  for (const auto& c : appearanceChildren()) c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
  auto keep = shared_from_this();
  if (appearance_ == Appearance::Appearing) {
    appearance_ = Appearance::Appeared;
    layoutViewIfNeeded();
    viewDidAppear(lastAnimated_);
    if (auto hook = lifeCycleHooks().didAppear) hook(*this);
  } else if (appearance_ == Appearance::Disappearing) {
    appearance_ = Appearance::Disappeared;
    viewDidDisappear(lastAnimated_);
    if (auto hook = lifeCycleHooks().didDisappear) hook(*this);
  }
  for (const auto& c : appearanceChildren()) c->endAppearanceTransition();
}

void ViewController::afterTransition(bool animated, std::function<void()> finish) {
  if (!animated) {
    finish();
    return;
  }
  RunLoop::main().schedule(std::chrono::milliseconds(static_cast<int>(kTransitionDuration * 1000)), std::move(finish));
}

void ViewController::setTitle(std::string title) {
  title_ = std::move(title);
  navigationItem_.setTitle(title_);
  if (auto nav = std::dynamic_pointer_cast<NavigationController>(parentViewController())) nav->updateNavigationBar();
}

void ViewController::setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
  toolbarItems_ = std::move(items);
  if (auto nav = std::dynamic_pointer_cast<NavigationController>(parentViewController())) nav->updateToolbar();
}

void ViewController::setBarOverlap(BarOverlap overlap) {
  barOverlap_ = overlap;
  updateScrollViewInsets();
}

void ViewController::updateScrollViewInsets() {
  if (!view_) return;
  auto scroll = std::dynamic_pointer_cast<ScrollView>(view_);
  if (!scroll && !view_->subviews().empty()) scroll = std::dynamic_pointer_cast<ScrollView>(view_->subviews().front());
  if (!scroll) return;
  EdgeInsets bars;
  if (adjustsScrollViewInsets_) {
    // Only what of a bar lies over the scroll view counts: one a screen placed below the bar gets nothing.
    const auto parent = scroll->superview();
    // Converting to null gives root coordinates, the ones BarOverlap uses. With top bars ending at
    // 64, a tall scroll view starting at 0 gets a top inset of 64, one starting at 40 gets 24, and
    // one starting at 64 or below gets 0. The upper limit keeps an inset within the view's height.
    const Rect r = parent ? parent->convertRect(scroll->frame(), nullptr) : scroll->frame();
    if (barOverlap_.topBarsBottom) bars.top = std::clamp(*barOverlap_.topBarsBottom - r.minY(), 0.0, r.height());
    if (barOverlap_.bottomBarTop) bars.bottom = std::clamp(r.maxY() - *barOverlap_.bottomBarTop, 0.0, r.height());
  }
  scroll->setBarInsets(bars);
}

// Null, the controller itself and a child already here are ignored, so a child is listed once. A
// child with another parent leaves it first and hears didMoveToParentViewController(nullptr)
// before willMoveToParentViewController.
void ViewController::addChildViewController(std::shared_ptr<ViewController> child) {
  if (!child || child.get() == this) return;
  if (child->parentViewController().get() == this) return;
  child->removeFromParentViewController();
  child->willMoveToParentViewController(this);
  child->parent_ = weak_from_this();
  children_.push_back(std::move(child));
}

void ViewController::removeFromParentViewController() {
  auto parent = parentViewController();
  if (!parent) return;
  // The parent's list may hold the last reference; this one carries the controller through the
  // erase and the callback.
  auto keep = shared_from_this();
  auto& list = parent->children_;
  list.erase(std::remove(list.begin(), list.end(), keep), list.end());
  parent_.reset();
  didMoveToParentViewController(nullptr);
}

void ViewController::orderChildren(const std::vector<std::shared_ptr<ViewController>>& order) {
  // A child missing from `order` ranks as order.size(), and the stable sort leaves such children
  // as they stood. For children A, B, C, D and order C, A the ranks are 1, 2, 0, 2, giving C, A,
  // B, D.
  auto rank = [&](const std::shared_ptr<ViewController>& c) { return std::find(order.begin(), order.end(), c) - order.begin(); };
  std::stable_sort(children_.begin(), children_.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  for (auto p = parentViewController(); p; p = p->parentViewController()) {
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
  }
  return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
  for (auto p = parentViewController(); p; p = p->parentViewController()) {
    if (auto tab = std::dynamic_pointer_cast<TabBarController>(p)) return tab;
  }
  return nullptr;
}

std::shared_ptr<ViewController> ViewController::rootAncestor() const {
  auto self = std::const_pointer_cast<ViewController>(shared_from_this());
  while (auto p = self->parentViewController()) self = p;
  return self;
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const { return rootAncestor()->presented_; }

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
  return rootAncestor()->presenting_.lock();
}

// A null controller or a refused request returns without running `completion`. If the host has no
// window the links are still set, but no view is placed.
void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion) {
  if (!controller) return;
  auto host = rootAncestor();
  if (host->presented_) {
    logWarning("present: the controller already presents another; the new one is not shown");
    return;
  }
  // Having no parent also makes the controller its own root, so the presenting_ set below is the
  // one its queries read.
  if (controller->presentingViewController() || controller->parentViewController()) {
    logWarning("present: the controller is already shown elsewhere");
    return;
  }
  host->presented_ = controller;
  controller->presenting_ = host;
  auto window = host->isViewLoaded() ? host->view()->window() : nullptr;
  if (window) {
    auto container = std::make_shared<TransitionView>(window->bounds());
    auto v = controller->view();
    v->setFrame(container->bounds());
    container->addSubview(v);
    window->addSubview(container);
    controller->transitionView_ = container;
  }
  // Read before any transition begins: beginning one takes the host to Disappearing, and
  // isVisible() would then say false.
  const bool hostVisible = host->isVisible();
  const bool covers = controller->modalPresentationStyle() == ModalPresentationStyle::FullScreen;
  if (hostVisible && covers) host->beginAppearanceTransition(false, animated);
  if (hostVisible) controller->beginAppearanceTransition(true, animated);
  controller->layoutViewIfNeeded();
  afterTransition(animated, [host, controller, covers, hostVisible, completion = std::move(completion)] {
    if (hostVisible && covers) host->endAppearanceTransition();
    if (hostVisible) controller->endAppearanceTransition();
    if (completion) completion();
  });
}

void ViewController::setLifeCycleHooks(LifeCycleHooks hooks) { lifeCycleHooks() = std::move(hooks); }
bool ViewController::hasLifeCycleHooks() { return lifeCycleHooks().didAppear != nullptr; }

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
  if (auto hook = lifeCycleHooks().dismiss) {
    auto self = shared_from_this();
    // `proceed` leads to dismissUnhooked, since dismissViewController would enter the hook again.
    // It owns this controller, so the hook may keep a copy and call it later.
    hook(*this, animated, std::move(completion),
         [self](bool a, std::function<void()> c) { self->dismissUnhooked(a, std::move(c)); });
    return;
  }
  dismissUnhooked(animated, std::move(completion));
}

void ViewController::dismissUnhooked(bool animated, std::function<void()> completion) {
  auto host = rootAncestor();
  // When the host neither presents nor is presented, `completion` is not run.
  if (host->presented_) {
    host->dismissPresented(animated, std::move(completion));
  } else if (auto presenter = host->presenting_.lock()) {
    presenter->dismissPresented(animated, std::move(completion));
  } else {
    logWarning("dismiss: nothing is presented");
  }
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
  std::vector<std::shared_ptr<ViewController>> chain;
  for (auto c = presented_; c; c = c->presented_) chain.push_back(c);
  if (chain.empty()) return;
  auto self = shared_from_this();
  // Only the first screen lies directly over this controller, so its style alone decides whether
  // this one was covered.
  const bool covers = chain.front()->modalPresentationStyle() == ModalPresentationStyle::FullScreen;
  // The presenter comes back when any screen of the chain was showing, also when the first one
  // was itself covered by a later presentation.
  const bool reappear =
      covers && std::any_of(chain.begin(), chain.end(), [](const auto& c) { return c->isVisible(); });
  // Topmost first, and before the views are taken out below, so viewWillDisappear comes ahead of
  // their removal. A screen already covered is Disappeared and hears nothing.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->beginAppearanceTransition(false, animated);
  if (reappear) beginAppearanceTransition(true, animated);
  // `chain` keeps the controllers alive while the links that owned them are cut. Cutting them now,
  // not after the animation, lets a new presentation start at once.
  for (const auto& c : chain) {
    if (c->transitionView_) c->transitionView_->removeFromSuperview();
    if (c->isViewLoaded()) c->view()->removeFromSuperview();
    c->transitionView_.reset();
    c->presenting_.reset();
    c->presented_.reset();
  }
  presented_.reset();
  afterTransition(animated, [self, chain, reappear, completion = std::move(completion)] {
    for (const auto& c : chain) c->endAppearanceTransition();
    if (reappear) self->endAppearanceTransition();
    if (completion) completion();
  });
}

void ViewController::addSegue(std::string identifier, SegueKind kind, DestinationFactory destination, CustomPerform perform) {
  segues_[std::move(identifier)] = SegueEntry{kind, std::move(destination), std::move(perform)};
}

Result<void> ViewController::performSegue(const std::string& identifier, const std::any& sender) {
  auto it = segues_.find(identifier);
  if (it == segues_.end()) {
    Error e(kErrorDomain, 1, "no segue named \"" + identifier + "\"");
    logError(e.message);
    return e;
  }
  auto destination = it->second.destination ? it->second.destination() : nullptr;
  if (!destination) {
    Error e(kErrorDomain, 2, "segue \"" + identifier + "\" has no destination");
    logError(e.message);
    return e;
  }
  StoryboardSegue segue(identifier, shared_from_this(), destination, it->second.kind);
  prepareForSegue(segue, sender);
  // `it` still holds after prepareForSegue, even if that adds segues: inserting into a std::map
  // moves no entry.
  switch (it->second.kind) {
    case SegueKind::Push:
      if (auto nav = std::dynamic_pointer_cast<NavigationController>(shared_from_this())) nav->pushViewController(destination, true);
      else if (auto parentNav = navigationController()) parentNav->pushViewController(destination, true);
      else presentViewController(destination, true);
      break;
    case SegueKind::Modal:
      presentViewController(destination, true);
      break;
    case SegueKind::Custom:
      if (it->second.perform) it->second.perform(segue);
      break;
  }
  return success();
}

}  // namespace platform
