#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace platform {

class View;
class Window;

// The application-wide edit menu (copy, and items screens add), shown as the phone shows it: a
// callout of item buttons in a window of its own over the key window, above the target rect (below
// it where there is no room above under the status bar), inside the screen. Its items are buttons a
// finger meets through the hit test like any other; a touch anywhere else closes it.
class MenuController {
 public:
  struct Item {
    std::string title;
    std::function<void()> action;
  };

  static MenuController& shared();

  const std::vector<Item>& menuItems() const { return items_; }
  // While the menu shows, it shows the new items at once.
  void setMenuItems(std::vector<Item> items);
  // `rect` in `view`'s coordinates; while the menu shows, it moves to the new place at once.
  void setTargetRect(Rect rect, const std::shared_ptr<View>& view);
  Rect targetRect() const { return target_; }
  std::shared_ptr<View> targetView() const { return view_.lock(); }
  bool isMenuVisible() const { return visible_; }
  void setMenuVisible(bool visible, bool animated = false);
  // The callout (its arrow included) in the screen's coordinates while the menu shows, else empty.
  Rect menuFrame() const;
  void reset();

  // The callout's measures, in points.
  static constexpr double kItemHeight = 36;
  static constexpr double kItemPadding = 12;
  static constexpr double kArrowWidth = 12;
  static constexpr double kArrowHeight = 6;
  static constexpr double kScreenMargin = 8;

 private:
  MenuController() = default;
  // Lays the callout out anew for the items and the target; hides the menu when nothing is left
  // to show it over.
  void place();
  // A person chose the item at `index`: the menu closes, then the item runs.
  void choose(std::size_t index);

  std::vector<Item> items_;
  Rect target_;
  std::weak_ptr<View> view_;
  bool visible_ = false;
  std::shared_ptr<Window> window_;
};

}  // namespace platform
