#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Observable.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

class MZMarketTagCollectionView;

// A chip of the voucher's customer tags.
class MarkdetTagCollectionViewCell : public platform::CollectionViewCell {
 public:
  static constexpr const char* kIdentifier = "UserTagCollection";
  MarkdetTagCollectionViewCell();

  std::shared_ptr<platform::Label> tagLb;
  std::shared_ptr<platform::View> bgView;
  std::shared_ptr<platform::ImageView> checkMarkImageView;

 protected:
  void willMoveToSuperview(platform::View* newSuperview) override;
};

// The chips' data: their titles, and how a chip is made and measured.
class MarketTagsViewModel {
 public:
  using CellConfigBlock = std::function<std::shared_ptr<platform::CollectionViewCell>(
      MZMarketTagCollectionView& collection, long index, const std::string& text)>;
  using CellSizeBlock = std::function<platform::Size(long index, const std::string& text)>;

  std::vector<std::string> userTags;
  CellConfigBlock cellConfigBlock;
  CellSizeBlock cellSizeBlock;

  long numberOfItems() const { return static_cast<long>(userTags.size()); }
  std::shared_ptr<platform::CollectionViewCell> cellForItem(MZMarketTagCollectionView& collection, long index) const;
  platform::Size sizeForItem(long index) const;
};

// Places the chips in wrapping lines: 15 in from the left, 5 apart, 30 high on lines 35 apart. A
// chip is its text width + 30, at most S − 65 on the first line and S − 20 below it (S the screen
// width); it wraps when it would pass the view's width V less 5. `layoutHeight` tells observers the
// height the last chip's line ends at.
class MZMarketTagLayout {
 public:
  std::function<platform::Size(long index)> delegate;  // the chips' measured sizes
  long cellCount = 0;
  std::int32_t lineIndex = 0;
  double itemOriginX = 0;
  platform::Observable<double> layoutHeight{0};
  std::map<std::string, std::int32_t> heights;

  void prepareLayout(long count);
  // Places every chip, in order, for screen width S and view width V.
  std::vector<platform::Rect> layoutAttributesForElements(double S, double V);
  platform::Rect layoutAttributesForItem(long index, double S, double V);
  platform::Size collectionViewContentSize(double S) const { return {S, 35.0 * lineIndex + 35}; }
  double contentHeightWithIndexPath(long index) const;
};

// The chips' area: asks the view model for its chips and the layout for their places.
class MZMarketTagCollectionView : public platform::View {
 public:
  explicit MZMarketTagCollectionView(platform::Rect frame) : platform::View(frame) {}

  std::shared_ptr<MarketTagsViewModel> viewModel;
  std::shared_ptr<MZMarketTagLayout> layout = std::make_shared<MZMarketTagLayout>();

  void reloadData();
  // The size of the last layout pass.
  platform::Size contentSize() const { return layout->collectionViewContentSize(platform::Screen::main().bounds().width()); }
  const std::vector<std::shared_ptr<platform::CollectionViewCell>>& cells() const { return cells_; }
  std::shared_ptr<platform::CollectionViewCell> dequeueReusableCell(const std::string& identifier);

 private:
  std::vector<std::shared_ptr<platform::CollectionViewCell>> cells_;
};
