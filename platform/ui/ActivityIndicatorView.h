/*
 * Draws a ring whose visibility follows whether it is animating. The start, stop and
 * hidesWhenStopped setters each update the hidden flag at once, so draw needs no check of its own.
 */
#pragma once

#include <optional>

#include "platform/ui/View.h"

namespace platform {

// A spinner; with hidesWhenStopped it is hidden while stopped.
class ActivityIndicatorView : public View {
 public:
  enum class Style { WhiteLarge, White, Gray };

  explicit ActivityIndicatorView(Style style = Style::White) : View(Rect(0, 0, side(style), side(style))), style_(style) {
    // A new spinner is stopped and hidesWhenStopped_ starts true, so it has to begin hidden.
    setHidden(true);
  }

  Style style() const { return style_; }
  // Changes the colour draw falls back on, not the size: the frame keeps the side picked at
  // construction, 37 for WhiteLarge and 20 otherwise.
  void setStyle(Style s) { style_ = s; }
  std::optional<Color> color() const { return color_; }
  void setColor(std::optional<Color> c) { color_ = c; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool h) {
    hidesWhenStopped_ = h;
    // Passing false while stopped therefore shows the spinner, and a running one is left visible.
    if (!animating_) setHidden(h);
  }
  void startAnimating() {
    animating_ = true;
    setHidden(false);
  }
  void stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
  }
  bool isAnimating() const { return animating_; }

  void draw(Canvas& canvas) const override {
    const Rect b = bounds();
    const Color c = color_.value_or(style_ == Style::Gray ? Color::gray() : Color::whiteColor());
    canvas.strokeRoundedRect(b.inset({2, 2, 2, 2}), b.width() * 0.5, 2, c);
  }

 private:
  static double side(Style s) { return s == Style::WhiteLarge ? 37 : 20; }
  Style style_;
  std::optional<Color> color_;
  bool hidesWhenStopped_ = true;
  bool animating_ = false;
};

}  // namespace platform
