/*
 * Swaps image and title through edge insets worked out from their widths. Both setters put the
 * title in first, because the insets depend on the label width that results.
 */
#include "ui/CustomTextImageButton.h"

#include <cmath>

#include "platform/graphics/FontMetrics.h"

void CustomTextImageButton::setEdgeInsetWithTitle(const std::string& title) {
  setTitle(title);
  swapImageAndTitle(imageView()->frame().width(), titleLabel()->frame().width());
}

void CustomTextImageButton::setTitleWithHint(const std::string& title, const std::string& hint) {
  const double imageWidth = imageView()->frame().width();
  // A button 100 wide with a 20 wide image leaves 72, so the hint replaces a title needing more
  // than 144; one between 72 and 144 stays in a narrowed label.
  const double available = std::trunc(frame().width() - imageWidth - kHintMargin);
  const double needed = platform::FontMetrics::boundingSize(title, titleLabel()->font(), {2048, 28}).width;
  setTitle(needed > 2 * available ? hint : title);
  // Reading the label lays the button out; the narrowed width must come after that.
  auto label = titleLabel();
  if (label->frame().width() > available) {
    const platform::Rect f = label->frame();
    label->setFrame(platform::Rect(f.x(), f.y(), available, f.height()));
  }
  swapImageAndTitle(imageWidth, label->frame().width());
}

void CustomTextImageButton::swapImageAndTitle(double imageWidth, double titleWidth) {
  // Opposite insets shift without resizing: a 20 wide image moves the title 20 left, and a 50 wide
  // title moves the image 54 right.
  setTitleEdgeInsets({0, -imageWidth, 0, imageWidth});
  setImageEdgeInsets({0, titleWidth + kImageGap, 0, -kImageGap - titleWidth});
}
