#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

namespace platform {

// The bar above a navigation stack. It shows the top item: the back button (titled after the
// item below), the left items, the title (or title view) and the right items, as real subviews so
// they can be read and tapped.
class NavigationBar : public View {
 public:
  static constexpr const char* kDefaultBackTitle = "Back";  // in the bundle's words
  // The room the back button's chevron takes before its title.
  static constexpr double kBackChevronRoom = 18;

  // A bar takes the application's look when it is made.
  NavigationBar();
  explicit NavigationBar(Rect frame);

  std::optional<Color> barTintColor() const { return barTint_; }
  void setBarTintColor(std::optional<Color> c) { barTint_ = c; }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool t) { translucent_ = t; }
  int barStyle() const { return barStyle_; }
  void setBarStyle(int s) { barStyle_ = s; }
  std::optional<Font> titleFont() const { return titleFont_; }
  std::optional<Color> titleColor() const { return titleColor_; }
  void setTitleTextAttributes(std::optional<Font> font, std::optional<Color> color) {
    titleFont_ = std::move(font);
    titleColor_ = color;
  }
  std::shared_ptr<Image> backgroundImage() const { return background_; }
  void setBackgroundImage(std::shared_ptr<Image> i) { background_ = std::move(i); }
  std::shared_ptr<Image> shadowImage() const { return shadow_; }
  void setShadowImage(std::shared_ptr<Image> i) { shadow_ = std::move(i); }

  // Shows `top` with a back button to `below` (null: no back button). `onBack` runs on its tap.
  void showItems(NavigationItem* top, NavigationItem* below, std::function<void()> onBack);
  std::shared_ptr<Button> backButton() const { return backButton_; }
  std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
  std::string title() const { return titleLabel_ ? titleLabel_->text() : std::string(); }

  void layoutSubviews() override;
  void draw(Canvas& canvas) const override;
  // Where the bar's background is drawn, in its own coordinates: its bounds and, below the
  // status bar, the strip above it.
  Rect backgroundRect() const;

 private:
  void takeAppearance();

  std::optional<Color> barTint_;
  bool translucent_ = true;
  int barStyle_ = 0;
  std::optional<Font> titleFont_;
  std::optional<Color> titleColor_;
  std::shared_ptr<Image> background_;
  std::shared_ptr<Image> shadow_;
  std::shared_ptr<Button> backButton_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<View> titleView_;
  std::vector<std::shared_ptr<View>> left_;
  std::vector<std::shared_ptr<View>> right_;
  std::vector<std::shared_ptr<View>> retired_;
};

}  // namespace platform
