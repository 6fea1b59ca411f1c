#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"

// What the chip layout asks of its owner: the width wanted for each item, and (optionally) hears
// the total height after every pass.
class MZCustomerTagsFlowLayoutDelegate {
 public:
  virtual ~MZCustomerTagsFlowLayoutDelegate() = default;
  virtual double widthForItemAtIndex(std::size_t index) = 0;
  virtual void didChangeHeightTo(double height) { (void)height; }
};

// Chips 25 high flowing in lines from the left edge: 13 from the edges, 8 apart; a chip wider than
// a line is cut to it. With a header (38 high) the first line starts lower.
class MZCustomerTagsFlowLayout {
 public:
  static constexpr double kEdge = 13, kGap = 8, kItemHeight = 25, kHeaderHeight = 38, kFirstLineUnderHeader = 51;

  std::weak_ptr<MZCustomerTagsFlowLayoutDelegate> delegate;
  std::vector<float> itemWidthArray;
  std::vector<platform::Rect> itemFrameArray;

  // One layout pass over `count` items in a view `width` wide; tells the delegate the height.
  void prepareLayout(std::size_t count, double width, bool hasHeader);
  // The content height of the last pass.
  double contentHeight() const { return height_; }
  static platform::Rect headerFrame(double width) { return {0, 0, width, kHeaderHeight}; }

  struct Lines {
    std::vector<platform::Rect> frames;
    double height = 0;
  };
  // The placement itself, on widths as asked.
  static Lines place(const std::vector<float>& widths, double width, bool hasHeader);

 private:
  double height_ = kEdge;
};
