#pragma once

#include <functional>
#include <memory>

#include "cards/MZMemberCardModel.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewController.h"

class MZMemberInfoView;
class MZPartialTransparentView;

// The crop screen: the photo pans (and zooms 1 to 2) under a card-shaped hole; the confirm cuts
// what lies under the hole into the card's `bgImage` and returns to the chooser's opener.
class MZCardCutImageController : public platform::ViewController, public platform::ScrollViewDelegate {
 public:
  static constexpr const char* kStoryboard = "CreateCard";
  static constexpr const char* kIdentifier = "cutImage";
  static constexpr long kImageTag = 1090;
  static constexpr double kBarsHeight = 64;
  static constexpr double kMinZoom = 1;
  static constexpr double kMaxZoom = 2;
  // The card's shape, wide to high, and the width of the picture a crop gives.
  static constexpr double kCardWidth = 300;
  static constexpr double kCardHeight = 167;
  static constexpr int kCutPixelWidth = 640;
  static constexpr const char* kConfirmTitle = "确定";
  static constexpr const char* kNothingUnderHole = "卡片区域内没有图片，请移动图片后再试";

  std::shared_ptr<MZMemberCardModel> memberCard;
  std::shared_ptr<platform::Image> needCutImage;
  std::function<void()> backReloadBG;
  std::shared_ptr<platform::ScrollView> scrollView;
  std::shared_ptr<platform::ImageView> imageViewContent;
  double viewWidth = 0;
  double viewHeight = 0;
  double showingImageHeight = 0;
  double scale = 1;
  platform::Rect holeFrame;

  // The hole for a screen of `screen` points: 10 points in from each side, its top at 83/504 of
  // the height below the bars, 300:167 in shape.
  static platform::Rect holeFrameFor(platform::Size screen);
  // The picture under `hole` (in the scroll view's frame coordinates, the scroll view at the
  // screen's origin) for a photo view at `photoFrame` (content coordinates) scrolled to `offset`:
  // the hole's shape at kCutPixelWidth pixels wide, with what lies outside the photo left clear.
  // An error when no pixel of the photo lies under the hole or a size is zero.
  static platform::Result<platform::Image> cutUnderHole(const platform::Image& photo, platform::Rect photoFrame,
                                                        platform::Point offset, platform::Rect hole);

  void viewDidLoad() override;
  void addMemberInfoView(platform::Rect frame);
  void addPartialTransparentView(platform::Rect frame);
  void showImageViewContent();
  void saveAction();
  // The cut of the photo as placed now; see cutUnderHole.
  platform::Result<platform::Image> cutImage(const platform::Image& image) const;
  std::shared_ptr<platform::View> viewForZoomingInScrollView(platform::ScrollView& scroll) const;
  void scrollViewDidEndZooming(platform::ScrollView& scroll, platform::View& view, double atScale);
  // A pinch ending at `zoom` (held within 1 to 2): the photo view takes the zoomed size, then the
  // end-of-zoom layout runs.
  void zoomTo(double zoom);

  std::shared_ptr<MZMemberInfoView> infoView;
  std::shared_ptr<MZPartialTransparentView> coverView;

 private:
  std::shared_ptr<MZCardCutImageController> self();
};

// Goes back to the screen that opened the chooser: the one below `screen`'s caller (third from the
// top of the stack), skipping the chooser.
void MZCardBackToOpener(platform::ViewController& screen);
