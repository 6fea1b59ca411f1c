/*
 * Lets its implementer veto and follow taps on items, prepare cells about to show, and override
 * flow-layout values per item or section. The layout questions are asked again on each layout
 * computation, so their answers may change between reloads.
 */
#pragma once

#include <optional>

#include "platform/graphics/Geometry.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"

namespace platform {

class CollectionView;

// Selection and flow-layout questions; unanswered ones take the layout's values.
class CollectionViewDelegate : public ScrollViewDelegate {
 public:
  // Asked for taps only; false leaves the selection untouched.
  virtual bool shouldSelectItem(CollectionView&, IndexPath) { return true; }
  virtual void didSelectItem(CollectionView&, IndexPath) {}
  virtual void didDeselectItem(CollectionView&, IndexPath) {}
  // By now the cell has its frame and selection and has been added and laid out.
  virtual void willDisplayCell(CollectionView&, CollectionViewCell&, IndexPath) {}
  virtual std::optional<Size> sizeForItem(CollectionView&, IndexPath) { return std::nullopt; }
  virtual std::optional<EdgeInsets> insetForSection(CollectionView&, long section) {
    (void)section;
    return std::nullopt;
  }
  virtual std::optional<double> minimumLineSpacing(CollectionView&, long section) {
    (void)section;
    return std::nullopt;
  }
  virtual std::optional<double> minimumInteritemSpacing(CollectionView&, long section) {
    (void)section;
    return std::nullopt;
  }
};

}  // namespace platform
