/*
 * Turns item widths into frames, line by line. A pass asks the owner for the widths, places the
 * items, stores the result and reports the height last, so the owner can already read the new
 * frames in that call.
 */
#include "customers/screens/MZCustomerTagsFlowLayout.h"

#include <algorithm>

MZCustomerTagsFlowLayout::Lines MZCustomerTagsFlowLayout::place(const std::vector<float>& widths, double width, bool hasHeader) {
  Lines lines;
  for (float asked : widths) {
    const double w = std::min<double>(asked, width - 2 * kEdge);
    if (lines.frames.empty()) {
      lines.frames.emplace_back(kEdge, hasHeader ? kFirstLineUnderHeader : kEdge, w, kItemHeight);
      continue;
    }
    const auto& p = lines.frames.back();
    const double x = p.x() + p.width() + kGap;
    if (w + x + kEdge <= width) {
      lines.frames.emplace_back(x, p.y(), w, kItemHeight);
    } else {
      lines.frames.emplace_back(kEdge, p.y() + p.height() + kGap, w, kItemHeight);
    }
  }
  lines.height = lines.frames.empty() ? kEdge : lines.frames.back().y() + lines.frames.back().height() + kEdge;
  return lines;
}

void MZCustomerTagsFlowLayout::prepareLayout(std::size_t count, double width, bool hasHeader) {
  auto owner = delegate.lock();
  itemWidthArray.clear();
  for (std::size_t i = 0; i < count; ++i) itemWidthArray.push_back(owner ? static_cast<float>(owner->widthForItemAtIndex(i)) : 0.f);
  auto lines = place(itemWidthArray, width, hasHeader);
  itemFrameArray = std::move(lines.frames);
  height_ = lines.height;
  if (owner) owner->didChangeHeightTo(height_);
}
