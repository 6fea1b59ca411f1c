/*
 * Replaces the system's page dots with its own views. A new page count rebuilds them; a new
 * current page just restyles them through updateDots.
 */
#include "shell/MZPageControl.h"

void MZPageControl::setNumberOfPages(long pages) {
  platform::PageControl::setNumberOfPages(pages);
  // The parent view holds the old dots too, so clearing the vector alone would leave them on
  // screen.
  for (const auto& dot : dots_) dot->removeFromSuperview();
  dots_.clear();
  // The dots sit where the system control would draw them: 16 points apart, centred.
  const auto b = bounds();
  const double step = 16;
  // With three pages and a middle at 50, x starts at 50 - 24 + 4 = 30; the dots, 8 wide after
  // updateDots, cover 30 to 70.
  double x = b.midX() - step * static_cast<double>(numberOfPages()) * 0.5 + (step - 8) * 0.5;
  for (long i = 0; i < numberOfPages(); ++i, x += step) {
    auto dot = std::make_shared<platform::View>(platform::Rect{x, b.midY() - 4, 7, 7});
    addSubview(dot);
    dots_.push_back(dot);
  }
  updateDots();
}

void MZPageControl::setCurrentPage(long page) {
  platform::PageControl::setCurrentPage(page);
  updateDots();
}

void MZPageControl::updateDots() {
  const auto red = platform::Color::rgb255(255, 80, 80);
  for (std::size_t i = 0; i < dots_.size(); ++i) {
    auto& dot = *dots_[i];
    const auto origin = dot.frame().origin;
    dot.setFrame({origin.x, origin.y, 8, 8});
    dot.layer().setBorderWidth(0.5);
    dot.layer().setCornerRadius(4);
    dot.layer().setMasksToBounds(true);
    const bool current = static_cast<long>(i) == currentPage();
    dot.setBackgroundColor(current ? red : platform::Color::whiteColor());
    dot.layer().setBorderColor(current ? red : platform::Color::rgb255(187, 187, 187));
    dot.setAlpha(current ? 1 : 0.7);
  }
}
