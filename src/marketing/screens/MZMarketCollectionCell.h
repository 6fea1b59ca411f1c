#pragma once

#include <memory>
#include <string>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

// One tool of the marketing grid: icon, title, the new-mark in the corner and the two lines that
// draw the grid. It lays its parts out once, from its first frame, so cells of the narrow and the
// wide column never share a reuse pool.
class MZMarketCollectionCell : public platform::CollectionViewCell {
 public:
  static constexpr const char* kNewSignImage = "marketcollectionnewsign";

  explicit MZMarketCollectionCell(std::string reuseIdentifier);
  void setFrame(platform::Rect frame) override;

  // Loads the icon (no placeholder) and sets the title.
  void setViewsWithTitle(const std::string& title, const std::string& imageUrl);
  void setSmallPoint();
  void setSmallPointNil();

  std::shared_ptr<platform::ImageView> imageView;
  std::shared_ptr<platform::Label> title;
  std::shared_ptr<platform::ImageView> unreadBtn;
  std::shared_ptr<platform::Layer> rightBorder;
  std::shared_ptr<platform::Layer> buttomBorder;

 private:
  bool laidOut_ = false;
};
