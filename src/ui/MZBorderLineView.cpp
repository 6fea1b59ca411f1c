/*
 * Draws thin lines along the edges picked by a bit mask, each as a new sublayer; a repeated call
 * adds more lines and leaves the earlier ones in place.
 */
#include "ui/MZBorderLineView.h"

#include <memory>

void MZBorderLineView::addBorderLineWithOption(std::uint64_t option, platform::Color color, platform::View& view) {
  const double w = view.frame().width();
  const double h = view.frame().height();
  auto add = [&](platform::Rect frame) {
    auto line = std::make_shared<platform::Layer>(frame);
    line->setBackgroundColor(color);
    view.layer().addSublayer(line);
  };
  // The bits are tested one by one, so kTop | kBottom, which is 9, gives two lines. On a view 100
  // by 40 the right line starts at x 99.5 and the bottom one at y 39.5, just inside the edges.
  if (option & kTop) add(platform::Rect(0, 0, w, kLineWidth));
  if (option & kLeft) add(platform::Rect(0, 0, kLineWidth, h));
  if (option & kRight) add(platform::Rect(w - kLineWidth, 0, kLineWidth, h));
  if (option & kBottom) add(platform::Rect(0, h - kLineWidth, w, kLineWidth));
}
