#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace platform {

class Button;
class View;

// The application-wide edit menu (copy, and items screens add) shown over a rect of a view. While
// visible it is a bar of buttons laid in the target's window above every screen, so a person sees
// it and a finger meets it as any control; a change of screen closes it.
class MenuController {
 public:
  struct Item {
    std::string title;
    std::function<void()> action;
  };

  static constexpr double kBarHeight = 36;
  static constexpr double kFontSize = 14;

  static MenuController& shared();

  const std::vector<Item>& menuItems() const { return items_; }
  void setMenuItems(std::vector<Item> items);
  void setTargetRect(Rect rect, const std::shared_ptr<View>& view);
  Rect targetRect() const { return target_; }
  std::shared_ptr<View> targetView() const { return view_.lock(); }
  bool isMenuVisible() const { return visible_; }
  void setMenuVisible(bool visible, bool animated = false);
  // The bar while shown (null when hidden), and the button of an item on it.
  std::shared_ptr<View> menuView() const { return bar_; }
  std::shared_ptr<Button> itemButton(const std::string& title) const;
  void reset();

 private:
  MenuController() = default;
  // An item's button was pressed: the menu hides, then the item runs.
  void run(const std::string& title);
  void show();
  void hide();
  std::vector<Item> items_;
  Rect target_;
  std::weak_ptr<View> view_;
  bool visible_ = false;
  std::shared_ptr<View> bar_;
  std::vector<std::shared_ptr<Button>> buttons_;
};

}  // namespace platform
