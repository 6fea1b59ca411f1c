#pragma once

#include "platform/graphics/Geometry.h"

namespace platform {

// Items in rows (vertical scrolling) or columns (horizontal): each section starts on a new line,
// inside its insets; items follow one another with at least the inter-item spacing and wrap
// when the next would pass the edge; lines are the tallest item high, apart by the line spacing.
struct CollectionViewFlowLayout {
  enum class Direction { Vertical, Horizontal };
  Size itemSize{50, 50};
  double minimumLineSpacing = 10;
  double minimumInteritemSpacing = 10;
  EdgeInsets sectionInset;
  Size headerReferenceSize;
  Size footerReferenceSize;
  Direction scrollDirection = Direction::Vertical;
};

}  // namespace platform
