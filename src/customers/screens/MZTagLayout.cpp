/*
 * Computes chip frames in one pass, breaking lines by a running x position.
 */
#include "customers/screens/MZTagLayout.h"

#include <algorithm>

std::vector<platform::Rect> MZTagLayout::prepareLayout(std::size_t count, double screenWidth, double width) {
  cellCount = count;
  lineIndex = 0;
  itemOriginX = 0;
  heights.clear();
  auto owner = delegate.lock();
  std::vector<platform::Rect> frames;
  for (std::size_t i = 0; i < count; ++i) {
    if (i == 0) {
      frames.emplace_back(0, 0, screenWidth, 44);
      continue;
    }
    if (i == 1) {
      frames.emplace_back(10, 54, 114, 40);
      itemOriginX = 134;
      continue;
    }
    // With no delegate the chip is just the 30 of padding.
    double w = (owner ? owner->sizeForItemAtIndex(i).width : 0) + 30;
    w = std::min(w, lineIndex == 0 ? screenWidth - 65 : screenWidth - 20);
    // With both widths 320 and chips of 130, item 2 sits at x 134; item 3 would need 404, so it
    // moves to x 15, y 94, and the content height is 134.
    if (w + itemOriginX + 5 > width) {
      ++lineIndex;
      itemOriginX = 15;
    }
    const double y = 45.0 * static_cast<double>(lineIndex) + 49;
    frames.emplace_back(itemOriginX, y, w, 40);
    itemOriginX += w + 5;
    heights["indexpath_" + std::to_string(i)] = y + 40;
  }
  contentSize_ = platform::Size(screenWidth, 45.0 * static_cast<double>(lineIndex) + 89);
  return frames;
}

// Gives 0 for items 0 and 1, whose bottoms are not recorded.
double MZTagLayout::contentHeightWithIndexPath(std::size_t item) const {
  const auto found = heights.find("indexpath_" + std::to_string(item));
  return found == heights.end() ? 0 : found->second;
}
