#pragma once

#include <memory>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

namespace platform {

// The bar at the foot of a navigation stack showing its top screen's toolbar items, left to right,
// as real subviews a finger meets: a button for an item of words or a picture, the item's own view
// for a custom one. An item with neither words, picture nor view is a flexible space: the spaces
// share the room the others leave.
class Toolbar : public View {
 public:
  static constexpr double kHeight = 44;
  // Between the bar's edges and its outer items, and between two items side by side.
  static constexpr double kGap = 8;

  using View::View;

  void setItems(std::vector<std::shared_ptr<BarButtonItem>> items);
  const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
  // The view that shows `item` on the bar; null for a space or an item the bar does not hold.
  std::shared_ptr<View> viewForItem(const BarButtonItem& item) const;
  std::optional<Color> barTintColor() const { return barTint_; }
  void setBarTintColor(std::optional<Color> c) { barTint_ = c; }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool t) { translucent_ = t; }

  void layoutSubviews() override;
  void draw(Canvas& canvas) const override;

 private:
  std::vector<std::shared_ptr<BarButtonItem>> items_;
  // One a item, null for a space.
  std::vector<std::shared_ptr<View>> views_;
  std::vector<std::shared_ptr<View>> retired_;
  std::optional<Color> barTint_;
  bool translucent_ = true;
};

}  // namespace platform
