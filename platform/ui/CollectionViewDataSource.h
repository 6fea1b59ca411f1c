/*
 * Tells a collection view how many sections and items it has and supplies the cell for each item
 * entering the visible window.
 */
#pragma once

#include <memory>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/IndexPath.h"

namespace platform {

class CollectionView;

class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual long numberOfSections(CollectionView&) { return 1; }
  // A negative count is treated as zero.
  virtual long numberOfItems(CollectionView&, long section) = 0;
  virtual std::shared_ptr<CollectionViewCell> cellForItem(CollectionView&, IndexPath) = 0;
};

}  // namespace platform
