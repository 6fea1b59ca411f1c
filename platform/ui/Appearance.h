#pragma once

#include <optional>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace platform {

// The look the application gives every view of a kind, set once at launch (its appearance
// table). A view takes it when it is made; what a screen then sets on the view itself wins.
struct Appearance {
  struct NavigationBar {
    // The bar's background (a plain picture of one colour) and the hairline under it.
    std::optional<Color> background;
    std::optional<Color> hairline;
    // The colour of its back chevron and of its items' words and pictures.
    std::optional<Color> tint;
    std::optional<Font> titleFont;
    std::optional<Color> titleColor;
  };
  NavigationBar navigationBar;
  // The words of bar items the bars make themselves (not a screen's own views), the back
  // button's included.
  std::optional<Font> barButtonTitleFont;
  // The cursor's colour in text fields and text views.
  std::optional<Color> textInputTint;

  // The application's table: empty until the launch sets it, and again after a reset.
  static const Appearance& current();
  static void set(Appearance appearance);
};

}  // namespace platform
