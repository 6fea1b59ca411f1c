/*
 * Shows one picture behind a box of a given ratio and works out which bitmap pixels lie under the
 * box. Setting a picture or a ratio throws the picture views away, and the layout pass that
 * follows builds them again at zoom 1, filling the box. The box is the scroll view's frame, so
 * zooming, scrolling and cropping all work from that frame, the content offset and zoom_. Code
 * that changes the zoom must set the offset afterwards, because that step pulls the picture back
 * over the box.
 */
#include "media/PLCropView.h"

#include <algorithm>
#include <cmath>

#include "media/UIImage+MZVAddition.h"
#include "platform/foundation/Log.h"

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::View;

PLCropRectView::PLCropRectView(Rect frame) : View(frame) {
  setBackgroundColor(platform::Color::clear());
  setUserInteractionEnabled(false);  // touches pass through to the picture
  layer().setBorderWidth(1);
  layer().setBorderColor(platform::Color::whiteColor());
}

PLCropView::PLCropView(Rect frame) : View(frame) {
  setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
  setBackgroundColor(platform::Color::clear());
  scrollView_ = std::make_shared<platform::ScrollView>(bounds());
  scrollView_->setAutoresizingMask(kFlexibleLeftMargin | kFlexibleRightMargin | kFlexibleTopMargin |
                                   kFlexibleBottomMargin);
  scrollView_->setBackgroundColor(platform::Color::clear());
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setClipsToBounds(false);  // the picture shows outside the box, dimmed
  addSubview(scrollView_);
  cropRectView_ = std::make_shared<PLCropRectView>(scrollView_->frame());
  addSubview(cropRectView_);
  // Added after the scroll view, so they lie over the parts of the picture that spill out of the
  // box.
  for (auto& overlay : overlays_) {
    overlay = std::make_shared<View>(Rect());
    overlay->setBackgroundColor(platform::Color::black().withAlpha(kOverlayAlpha));
    addSubview(overlay);
  }
}

// A missing image view tells layoutSubviews to rebuild, so both views are dropped and layout is
// forced at once. With a null picture the layout stops early and the box keeps its frame.
void PLCropView::setImage(std::shared_ptr<platform::Image> image) {
  image_ = std::move(image);
  if (zoomingView_) zoomingView_->removeFromSuperview();
  zoomingView_.reset();
  imageView_.reset();
  setNeedsLayout();
  layoutIfNeeded();
}

void PLCropView::setCropRatio(double ratio) {
  if (std::fabs(ratio - cropRatio_) <= 0.001) return;
  cropRatio_ = ratio;
  if (zoomingView_) zoomingView_->removeFromSuperview();
  zoomingView_.reset();
  imageView_.reset();
  setNeedsLayout();
  layoutIfNeeded();
}

double PLCropView::aspectRatio() const {
  const auto box = cropRect();
  return box.height() > 0 ? box.width() / box.height() : cropRatio_;
}

void PLCropView::layoutSubviews() {
  if (!image_) return;
  const bool landscape = bounds().width() > bounds().height();
  const platform::EdgeInsets insets{landscape ? kSideMargin : 0, kSideMargin, landscape ? kSideMargin : 0, kSideMargin};
  editingRect_ = bounds().inset(insets);
  if (!imageView_) {
    insetRect_ = editingRect_;
    setupImageView();
  }
  layoutCropRectViewWithCropRect(scrollView_->frame());
  if (landscape != landscape_) {
    landscape_ = landscape;
    zoomToCropRect(scrollView_->frame());
  }
}

void PLCropView::setupImageView() {
  const double w = insetRect_.width();
  const double h = insetRect_.height();
  const double r = cropRatio_;
  // The full width is tried first, then the height limits it. In a 260 by 480 area, ratio 1 gives
  // 260 by 260; ratio 0.5 would need a height of 520, so the box becomes 240 by 480.
  Size box(w, w / r);
  if (w / r > h) box = Size(h * r, h);
  const Rect frame(insetRect_.midX() - box.width / 2, insetRect_.midY() - box.height / 2, box.width, box.height);
  scrollView_->setFrame(frame);

  const double pw = image_->size().width;
  const double ph = image_->size().height;
  Point offset;
  // The picture fills the box, and the side that overhangs is centred through the offset. A 400 by
  // 300 picture over a 260 by 260 box becomes about 347 by 260, scrolled by 43. A zero side gives
  // a zero extent instead of a division by zero.
  if (pw > ph * r) {
    baseContent_ = Size(ph > 0 ? box.height * pw / ph : 0, box.height);
    offset = Point{(baseContent_.width - box.width) / 2, 0};
  } else {
    baseContent_ = Size(box.width, pw > 0 ? box.width * ph / pw : 0);
    offset = Point{0, (baseContent_.height - box.height) / 2};
  }
  zoom_ = 1;
  zoomingView_ = std::make_shared<View>(Rect(Point{0, 0}, baseContent_));
  imageView_ = std::make_shared<platform::ImageView>(Rect(Point{0, 0}, baseContent_));
  imageView_->setContentMode(platform::ContentMode::ScaleAspectFit);
  imageView_->setBackgroundColor(platform::Color::clear());
  imageView_->setImage(image_);
  imageView_->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
  zoomingView_->addSubview(imageView_);
  scrollView_->addSubview(zoomingView_);
  scrollView_->setContentSize(baseContent_);
  scrollView_->setContentOffset(offset);
}

void PLCropView::layoutCropRectViewWithCropRect(Rect rect) {
  cropRectView_->setFrame(rect);
  layoutOverlayViewsWithCropRect(rect);
}

// The four strips cover everything outside the box without overlapping, so no spot is dimmed
// twice: top and bottom take the full width, left and right only the box's height.
void PLCropView::layoutOverlayViewsWithCropRect(Rect rect) {
  const double W = bounds().width();
  const double H = bounds().height();
  overlays_[0]->setFrame(Rect(0, 0, W, rect.minY()));
  overlays_[1]->setFrame(Rect(0, rect.minY(), rect.minX(), rect.height()));
  overlays_[2]->setFrame(Rect(rect.maxX(), rect.minY(), W - rect.maxX(), rect.height()));
  overlays_[3]->setFrame(Rect(0, rect.maxY(), W, H - rect.maxY()));
}

// Must pick the same side as setupImageView. A picture of 400 by 300 points at scale 2 under a 260
// by 260 box gives 260 / 300 = 0.867 per point, so 0.433 per pixel. A missing or empty picture
// gives 1, which callers can divide by.
double PLCropView::fillScale() const {
  if (!image_ || image_->size().width <= 0 || image_->size().height <= 0) return 1;
  const auto box = cropRect();
  // Box points per picture point, then per bitmap pixel.
  const double perPoint = image_->size().width > image_->size().height * cropRatio_ ? box.height() / image_->size().height
                                                                           : box.width() / image_->size().width;
  return perPoint / image_->scale();
}

// Scales from baseContent_ rather than the current size, so repeated zooming doesn't pile up
// rounding errors. The offset is left for the caller to set.
void PLCropView::applyZoom(double scale) {
  zoom_ = std::clamp(scale, 1.0, kMaximumZoomScale);
  const Size content(baseContent_.width * zoom_, baseContent_.height * zoom_);
  if (zoomingView_) zoomingView_->setFrame(Rect(Point{0, 0}, content));
  if (imageView_) imageView_->setFrame(Rect(Point{0, 0}, content));
  scrollView_->setContentSize(content);
}

void PLCropView::setZoomScale(double scale) {
  const auto box = cropRect();
  const auto offset = scrollView_->contentOffset();
  // The zoom keeps the box's centre on the same spot of the picture.
  const Point centre{(offset.x + box.width() / 2) / zoom_, (offset.y + box.height() / 2) / zoom_};
  // The centre had to be taken with the old zoom_, which this call replaces. For a 260 wide box at
  // offset 0 and zoom 1 it is 130; at zoom 2 that spot lies at 260, so the offset becomes 130.
  applyZoom(scale);
  setContentOffset(Point{centre.x * zoom_ - box.width() / 2, centre.y * zoom_ - box.height() / 2});
}

void PLCropView::setContentOffset(Point offset) {
  const auto box = cropRect();
  const auto content = scrollView_->contentSize();
  // The inner maximum keeps the upper bound at 0 or more, as std::clamp requires, when the content
  // is smaller than the box. Content 520 wide over a 260 wide box allows 0 to 260.
  offset.x = std::clamp(offset.x, 0.0, std::max(0.0, content.width - box.width()));
  offset.y = std::clamp(offset.y, 0.0, std::max(0.0, content.height - box.height()));
  scrollView_->setContentOffset(offset);
}

// The width alone decides the zoom. At 0.433 points per pixel, 300 pixels across a 260 wide box
// need zoom 2, and a left edge at pixel 100 becomes an offset of about 87.
void PLCropView::showPixelRect(Rect pixels) {
  if (!image_ || pixels.width() <= 0) return;
  const double fill = fillScale();
  applyZoom(cropRect().width() / (pixels.width() * fill));
  setContentOffset(Point{pixels.x() * fill * zoom_, pixels.y() * fill * zoom_});
}

// Reverses the arithmetic of showPixelRect: dividing by zoom_ gives points at zoom 1, dividing by
// fill gives pixels. Pending layout runs first because it may still change the box.
Rect PLCropView::croppedPixelRect() {
  layoutIfNeeded();
  const auto box = cropRect();
  const auto offset = scrollView_->contentOffset();
  const Rect inZooming(offset.x / zoom_, offset.y / zoom_, box.width() / zoom_, box.height() / zoom_);
  const double fill = fillScale();
  return Rect(inZooming.x() / fill, inZooming.y() / fill, inZooming.width() / fill, inZooming.height() / fill);
}

std::shared_ptr<platform::Image> PLCropView::croppedImage() {
  if (!image_) return nullptr;
  const auto r = croppedPixelRect();
  const Rect pixels(std::round(r.x()), std::round(r.y()), std::round(r.width()), std::round(r.height()));
  auto piece = cutImageWithRect(*image_, pixels);
  // A failed cut yields the whole picture, so callers get null only when no picture is set.
  if (!piece) {
    platform::logWarning("crop: " + piece.error().describe());
    return image_;
  }
  return std::make_shared<platform::Image>(std::move(*piece));
}

// An empty rectangle is refused because the scale divides by its sides. In a 260 by 480 editing
// area, a 130 by 130 rectangle is scaled by min(2, 3.69) to 260 by 260.
void PLCropView::zoomToCropRect(Rect rect) {
  if (rect == scrollView_->frame() || rect.isEmpty()) return;
  const double scale = std::min(editingRect_.width() / rect.width(), editingRect_.height() / rect.height());
  const Size size(rect.width() * scale, rect.height() * scale);
  const Rect box(bounds().midX() - size.width / 2, bounds().midY() - size.height / 2, size.width, size.height);
  // What the old box showed, in the zooming view's points.
  const Point offset = scrollView_->contentOffset();
  // Read before the frame changes, because the offset still belongs to the old box.
  const Rect old = scrollView_->frame();
  const Point shown{(offset.x + rect.x() - old.x()) / zoom_, (offset.y + rect.y() - old.y()) / zoom_};
  View::animate(0.25, [&] {
    scrollView_->setFrame(box);
    const double visibleWidth = box.width() / (scale * zoom_);
    applyZoom(box.width() / visibleWidth);
    baseContent_ = Size(scrollView_->contentSize().width / zoom_, scrollView_->contentSize().height / zoom_);
    setContentOffset(Point{shown.x * zoom_, shown.y * zoom_});
    layoutCropRectViewWithCropRect(box);
  });
}

void PLCropView::setCropRect(Rect rect) { zoomToCropRect(rect); }

// The longer side stays and the other follows: a 260 by 260 box at ratio 2 becomes 260 by 130,
// which zoomToCropRect then fits and centres.
void PLCropView::setAspectRatio(double ratio) {
  if (ratio <= 0) return;
  auto box = cropRect();
  if (box.height() > box.width()) {
    box.size.width = box.height() * ratio;
  } else {
    box.size.height = box.width() / ratio;
  }
  zoomToCropRect(box);
}
