/*
 * Keeps one root controller's view at the window's size and drives that controller's appearance as
 * the window is shown or the root replaced. visible_ decides whether a new root appears now or
 * waits for makeKeyAndVisible or makeVisible. Other views added straight to the window get their
 * layout later, from the main queue.
 */
#include "platform/ui/Window.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TransitionView.h"
#include "platform/ui/ViewController.h"

namespace platform {

Window::Window() : View(Screen::main().bounds()) {}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  if (controller == root_) return;
  auto old = root_;
  // The old root starts to leave while its view is still in place, and settles only after the new
  // one has begun to appear.
  if (old && visible_) old->beginAppearanceTransition(false, false);
  if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
  root_ = std::move(controller);
  if (root_) {
    auto v = root_->view();
    v->setFrame(bounds());
    // Index 0 puts the root beneath transition views and others already here.
    insertSubview(v, 0);
    if (visible_) root_->beginAppearanceTransition(true, false);
  }
  if (old && visible_) old->endAppearanceTransition();
  if (root_ && visible_) {
    root_->layoutViewIfNeeded();
    root_->endAppearanceTransition();
  }
}

void Window::makeKeyAndVisible() {
  Application::shared().windowBecameKey(std::static_pointer_cast<Window>(shared_from_this()));
  // A repeated call still takes the keys above, but does not make the root appear again.
  if (visible_) return;
  visible_ = true;
  if (root_) {
    root_->beginAppearanceTransition(true, false);
    root_->layoutViewIfNeeded();
    root_->endAppearanceTransition();
  }
}

void Window::makeVisible() {
  Application::shared().windowShown(std::static_pointer_cast<Window>(shared_from_this()));
  setHidden(false);
  if (visible_) return;
  visible_ = true;
  if (root_) {
    root_->beginAppearanceTransition(true, false);
    root_->layoutViewIfNeeded();
    root_->endAppearanceTransition();
  }
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

void Window::layoutSubviews() {
  if (root_ && root_->isViewLoaded()) root_->view()->setFrame(bounds());
}

void Window::didAddSubview(View& subview) {
  // The root's view and presented screens are laid out as they appear.
  if ((root_ && root_->isViewLoaded() && root_->view().get() == &subview) || dynamic_cast<TransitionView*>(&subview)) return;
  // Weak links, since the view may be destroyed or moved to another parent before the queue runs.
  std::weak_ptr<View> added = subview.weak_from_this();
  std::weak_ptr<View> self = weak_from_this();
  DispatchQueue::main().async([added, self] {
    auto view = added.lock();
    if (!view || view->superview() != self.lock()) return;
    // A controller's view is laid out through its controller, which hears of the layout.
    if (auto controller = view->viewController()) controller->layoutViewIfNeeded();
    else view->layoutIfNeeded();
  });
}

}  // namespace platform
