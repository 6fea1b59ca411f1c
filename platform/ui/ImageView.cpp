/*
 * Draws one picture placed by content mode and fills it in from a URL when asked. Each URL request
 * takes a new generation number, and a result is shown only if its number is still current, so a
 * slow earlier load can't replace a later one. Drawing reads whichever picture is held at that
 * moment.
 */
#include "platform/ui/ImageView.h"

#include <algorithm>

#include "platform/ui/ImageLoader.h"

namespace platform {

ImageView::ImageView(std::shared_ptr<Image> image) : image_(std::move(image)) {
  setUserInteractionEnabled(false);
  if (image_) setFrame(Rect(Point{}, image_->size()));
}

ImageView::ImageView(std::shared_ptr<Image> image, std::shared_ptr<Image> highlightedImage)
    : image_(std::move(image)), highlightedImage_(std::move(highlightedImage)) {
  setUserInteractionEnabled(false);
  // With neither picture given, the frame is left alone.
  if (const auto& sized = image_ ? image_ : highlightedImage_) setFrame(Rect(Point{}, sized->size()));
}

void ImageView::setImageWithURL(const std::string& url, std::shared_ptr<Image> placeholder,
                                std::function<void(const Result<std::shared_ptr<Image>>&)> completion) {
  // Advanced before the empty check, so an empty URL also retires any load in progress.
  const auto generation = ++loadGeneration_;
  url_ = url;
  image_ = std::move(placeholder);
  if (url.empty()) {
    if (completion) completion(Error(ImageLoader::kErrorDomain, 2, "empty image URL"));
    return;
  }
  std::weak_ptr<View> weakSelf = weak_from_this();
  ImageLoader::shared()->load(url, [weakSelf, generation, completion = std::move(completion)](Result<std::shared_ptr<Image>> result) {
    auto self = std::static_pointer_cast<ImageView>(weakSelf.lock());
    if (self && self->loadGeneration_ == generation && result.ok() && *result) self->image_ = *result;
    // Runs even if the view is gone or the result is outdated, and after any update, so the caller
    // sees the new picture in place.
    if (completion) completion(result);
  });
}

void ImageView::cancelImageLoad() {
  // The loader isn't stopped; its result is just no longer shown, and the completion still runs.
  ++loadGeneration_;
  url_.clear();
}

Size ImageView::sizeThatFits(Size) const { return image_ ? image_->size() : Size{0, 0}; }

Rect ImageView::imageRect(Size is, Rect b, ContentMode mode) {
  // Avoids dividing by zero below.
  if (is.width <= 0 || is.height <= 0) return b;
  switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
      return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
      const double sx = b.width() / is.width, sy = b.height() / is.height;
      // Fitting takes the smaller ratio, filling the larger. A 100x50 picture in a 200x200 box has
      // ratios 2 and 4: fit gives 200x100 at y 50, fill gives 400x200 starting at x -100.
      const double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      const double w = is.width * s, h = is.height * s;
      return Rect(b.x() + (b.width() - w) * 0.5, b.y() + (b.height() - h) * 0.5, w, h);
    }
    case ContentMode::Center:
      return Rect(b.x() + (b.width() - is.width) * 0.5, b.y() + (b.height() - is.height) * 0.5, is.width, is.height);
    case ContentMode::Top:
      return Rect(b.x() + (b.width() - is.width) * 0.5, b.y(), is.width, is.height);
    case ContentMode::Bottom:
      return Rect(b.x() + (b.width() - is.width) * 0.5, b.maxY() - is.height, is.width, is.height);
    case ContentMode::Left:
      return Rect(b.x(), b.y() + (b.height() - is.height) * 0.5, is.width, is.height);
    case ContentMode::Right:
      return Rect(b.maxX() - is.width, b.y() + (b.height() - is.height) * 0.5, is.width, is.height);
  }
  return b;
}

void ImageView::draw(Canvas& canvas) const {
  const auto& img = shownImage();
  if (!img) return;
  canvas.drawImage(*img, imageRect(img->size(), bounds(), contentMode()));
}

}  // namespace platform
