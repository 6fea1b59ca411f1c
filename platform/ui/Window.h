#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace platform {

class ViewController;

// The root of a view tree that is on screen. Its root controller's view fills it; presented
// controllers' views lie above it in transition views.
class Window : public View {
 public:
  static constexpr double kLevelNormal = 0;
  static constexpr double kLevelStatusBar = 1000;
  static constexpr double kLevelAlert = 2000;

  // A window as large as the screen.
  Window();
  explicit Window(Rect frame) : View(frame) {}

  std::shared_ptr<ViewController> rootViewController() const { return root_; }
  void setRootViewController(std::shared_ptr<ViewController> controller);
  // Becomes the application's key window and shows its root controller.
  void makeKeyAndVisible();
  // Shows the window at its level without taking the keys (the edit menu's, over the key window).
  void makeVisible();
  bool isKeyWindow() const;
  bool isVisible() const { return visible_; }
  // A finger came down in another window: a window that closes on a touch outside it (the edit
  // menu's) does so here; others ignore it.
  virtual void touchBeganOutside() {}
  double windowLevel() const { return level_; }
  void setWindowLevel(double level) { level_ = level; }

  void layoutSubviews() override;
  // A view laid straight in the window over the screens (a legend, a guide, a toast) is laid out
  // at the end of the turn it was added in, as the root's view is.
  void didAddSubview(View& subview) override;

 private:
  std::shared_ptr<ViewController> root_;
  bool visible_ = false;
  double level_ = kLevelNormal;
};

}  // namespace platform
