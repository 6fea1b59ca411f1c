#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

// Gives the second chip layout the size of each item (only the width is used).
class WaterFlowLayoutDelegate {
 public:
  virtual ~WaterFlowLayoutDelegate() = default;
  virtual platform::Size sizeForItemAtIndex(std::size_t index) = 0;
};

// A second chip layout, for a screen whose layout resource selects it: a full-width row on top, a
// fixed first chip, then chips 40 high flowing in lines 45 apart.
class MZTagLayout {
 public:
  std::weak_ptr<WaterFlowLayoutDelegate> delegate;
  std::size_t cellCount = 0;
  long lineIndex = 0;
  double itemOriginX = 0;
  // Each flowing item's line bottom, under "indexpath_<item>".
  std::map<std::string, double> heights;

  // Rebuilds the placement of `count` items: `screenWidth` is the screen's, `width` the view's.
  std::vector<platform::Rect> prepareLayout(std::size_t count, double screenWidth, double width);
  platform::Size contentSize() const { return contentSize_; }
  double contentHeightWithIndexPath(std::size_t item) const;

 private:
  platform::Size contentSize_;
};
