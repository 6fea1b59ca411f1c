#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

namespace platform {

// The bar of tabs: one button per item, side by side in equal widths, so markers can be put on
// a tab's button and found again.
class TabBar : public View {
 public:
  using View::View;

  // Rebuilds the buttons; `onTap` gets the index of a tapped tab.
  void showItems(std::vector<TabBarItem*> items, std::size_t selected, std::function<void(std::size_t)> onTap);
  const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }
  void setSelectedIndex(std::size_t index);
  std::optional<Color> barTintColor() const { return barTint_; }
  void setBarTintColor(std::optional<Color> c) { barTint_ = c; }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool t) { translucent_ = t; }
  std::optional<Color> selectedTintColor() const { return selectedTint_; }
  void setSelectedTintColor(std::optional<Color> c) { selectedTint_ = c; }
  std::shared_ptr<Image> backgroundImage() const { return background_; }
  void setBackgroundImage(std::shared_ptr<Image> i) { background_ = std::move(i); }
  std::shared_ptr<Image> shadowImage() const { return shadow_; }
  void setShadowImage(std::shared_ptr<Image> i) { shadow_ = std::move(i); }

  void layoutSubviews() override;
  void draw(Canvas& canvas) const override;

 private:
  std::vector<std::shared_ptr<Button>> buttons_;
  std::optional<Color> barTint_;
  bool translucent_ = true;
  std::optional<Color> selectedTint_;
  std::shared_ptr<Image> background_;
  std::shared_ptr<Image> shadow_;
};

}  // namespace platform
