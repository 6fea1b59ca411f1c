/*
 * Holds a page count and a current page, and draws a centred row of dots with the current one in
 * its own colour. The setters clamp, so the current page stays within the count, or at 0 when
 * there are no pages.
 */
#pragma once

#include <algorithm>
#include <optional>

#include "platform/ui/Control.h"

namespace platform {

// Page dots. With hidesForSinglePage a single page shows no dots.
class PageControl : public Control {
 public:
  using Control::Control;

  long numberOfPages() const { return pages_; }
  void setNumberOfPages(long n) {
    pages_ = std::max(0L, n);
    // Shrinking the count pulls the current page back: on page 4 of 5, a new count of 3 gives page
    // 2.
    current_ = std::clamp(current_, 0L, std::max(0L, pages_ - 1));
  }
  long currentPage() const { return current_; }
  void setCurrentPage(long p) { current_ = std::clamp(p, 0L, std::max(0L, pages_ - 1)); }
  bool hidesForSinglePage() const { return hidesForSingle_; }
  void setHidesForSinglePage(bool h) { hidesForSingle_ = h; }
  bool showsDots() const { return !isHidden() && pages_ > (hidesForSingle_ ? 1 : 0); }
  std::optional<Color> pageIndicatorTintColor() const { return tint_; }
  void setPageIndicatorTintColor(std::optional<Color> c) { tint_ = c; }
  std::optional<Color> currentPageIndicatorTintColor() const { return currentTint_; }
  void setCurrentPageIndicatorTintColor(std::optional<Color> c) { currentTint_ = c; }

  void draw(Canvas& canvas) const override {
    if (!showsDots()) return;
    const Rect b = bounds();
    const double step = 16, d = 7;
    // Each dot sits centred in a 16-point step: three pages around a middle of 100 start at 80.5,
    // 96.5 and 112.5.
    double x = b.midX() - step * static_cast<double>(pages_) * 0.5 + (step - d) * 0.5;
    for (long i = 0; i < pages_; ++i, x += step) {
      const Color c = i == current_ ? currentTint_.value_or(Color::whiteColor()) : tint_.value_or(Color::white(1, 0.2));
      canvas.fillRoundedRect(Rect(x, b.midY() - d * 0.5, d, d), d * 0.5, c);
    }
  }

 private:
  long pages_ = 0;
  long current_ = 0;
  bool hidesForSingle_ = false;
  std::optional<Color> tint_;
  std::optional<Color> currentTint_;
};

}  // namespace platform
