#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

// The crop box's outline; touches pass through it to the picture behind.
class PLCropRectView : public platform::View {
 public:
  explicit PLCropRectView(platform::Rect frame);

  bool showsGridMajor() const { return gridMajor_; }
  void setShowsGridMajor(bool on) { gridMajor_ = on; }
  bool showsGridMinor() const { return gridMinor_; }
  void setShowsGridMinor(bool on) { gridMinor_ = on; }
  platform::Rect initialRect() const { return initialRect_; }
  void setInitialRect(platform::Rect rect) { initialRect_ = rect; }
  bool isLiveResizing() const { return liveResizing_; }
  void setLiveResizing(bool on) { liveResizing_ = on; }

 private:
  bool gridMajor_ = false;
  bool gridMinor_ = false;
  platform::Rect initialRect_;
  bool liveResizing_ = false;
};

// One picture behind a fixed box of a width-to-height ratio: the picture is moved and zoomed
// (1 to 20 times, never smaller than the box), the outside is dimmed, and croppedImage cuts the
// pixels under the box.
class PLCropView : public platform::View {
 public:
  static constexpr double kMaximumZoomScale = 20;
  static constexpr double kSideMargin = 30;
  static constexpr double kOverlayAlpha = 0.4;

  explicit PLCropView(platform::Rect frame);

  std::shared_ptr<platform::Image> image() const { return image_; }
  void setImage(std::shared_ptr<platform::Image> image);
  double cropRatio() const { return cropRatio_; }
  // Ignored when within 0.001 of the current ratio.
  void setCropRatio(double ratio);
  double aspectRatio() const;
  // The box in this view's coordinates.
  platform::Rect cropRect() const { return scrollView_->frame(); }
  void setCropRect(platform::Rect rect);
  void setAspectRatio(double ratio);

  // The picture's pixels under the box, at scale 1; null without a picture.
  std::shared_ptr<platform::Image> croppedImage();
  // The same rectangle in the picture's pixels, before rounding.
  platform::Rect croppedPixelRect();

  // A person's pinch and drag: the zoom is kept within 1 to 20 and the picture always covers the box.
  double zoomScale() const { return zoom_; }
  void setZoomScale(double scale);
  void setContentOffset(platform::Point offset);
  // Shows the given pixels of the picture in the box, as near as the zoom limits allow.
  void showPixelRect(platform::Rect pixels);

  std::shared_ptr<platform::ScrollView> scrollView() const { return scrollView_; }
  std::shared_ptr<platform::View> zoomingView() const { return zoomingView_; }
  std::shared_ptr<platform::ImageView> imageView() const { return imageView_; }
  std::shared_ptr<PLCropRectView> cropRectView() const { return cropRectView_; }
  std::shared_ptr<platform::View> topOverlayView() const { return overlays_[0]; }
  std::shared_ptr<platform::View> leftOverlayView() const { return overlays_[1]; }
  std::shared_ptr<platform::View> rightOverlayView() const { return overlays_[2]; }
  std::shared_ptr<platform::View> bottomOverlayView() const { return overlays_[3]; }
  platform::Rect insetRect() const { return insetRect_; }
  platform::Rect editingRect() const { return editingRect_; }

  void layoutSubviews() override;
  // Fits the box to `rect` scaled into the editing area, keeping what was shown.
  void zoomToCropRect(platform::Rect rect);

 private:
  void setupImageView();
  void layoutCropRectViewWithCropRect(platform::Rect rect);
  void layoutOverlayViewsWithCropRect(platform::Rect rect);
  // Box points per picture pixel at zoom 1.
  double fillScale() const;
  void applyZoom(double scale);

  std::shared_ptr<platform::Image> image_;
  double cropRatio_ = 1;
  std::shared_ptr<platform::ScrollView> scrollView_;
  std::shared_ptr<platform::View> zoomingView_;
  std::shared_ptr<platform::ImageView> imageView_;
  std::shared_ptr<PLCropRectView> cropRectView_;
  std::shared_ptr<platform::View> overlays_[4];
  platform::Rect insetRect_;
  platform::Rect editingRect_;
  platform::Size baseContent_;
  double zoom_ = 1;
  bool landscape_ = false;
};
