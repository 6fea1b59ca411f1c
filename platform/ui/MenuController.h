#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace platform {

class View;

// The application-wide edit menu (copy, and items screens add) shown over a rect of a view.
class MenuController {
 public:
  struct Item {
    std::string title;
    std::function<void()> action;
  };

  static MenuController& shared();

  const std::vector<Item>& menuItems() const { return items_; }
  void setMenuItems(std::vector<Item> items) { items_ = std::move(items); }
  void setTargetRect(Rect rect, const std::shared_ptr<View>& view) {
    target_ = rect;
    view_ = view;
  }
  Rect targetRect() const { return target_; }
  std::shared_ptr<View> targetView() const { return view_.lock(); }
  bool isMenuVisible() const { return visible_; }
  void setMenuVisible(bool visible, bool animated = false) {
    (void)animated;
    visible_ = visible;
  }
  // A person's tap on an item: hides the menu, then runs it.
  bool tapItem(const std::string& title);
  void reset();

 private:
  MenuController() = default;
  std::vector<Item> items_;
  Rect target_;
  std::weak_ptr<View> view_;
  bool visible_ = false;
};

}  // namespace platform
