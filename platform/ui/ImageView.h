#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace platform {

// Shows a picture fitted by its content mode; can fetch it by URL through the image loader.
class ImageView : public View {
 public:
  ImageView() { setUserInteractionEnabled(false); }
  explicit ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }
  explicit ImageView(std::shared_ptr<Image> image);
  // A picture and the one drawn in its place while highlighted (a tick beside a circle); sized to
  // the first, else the second.
  ImageView(std::shared_ptr<Image> image, std::shared_ptr<Image> highlightedImage);

  std::shared_ptr<Image> image() const { return image_; }
  void setImage(std::shared_ptr<Image> image) { image_ = std::move(image); }
  std::shared_ptr<Image> highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::shared_ptr<Image> image) { highlightedImage_ = std::move(image); }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h) { highlighted_ = h; }
  // The picture drawn now: the highlighted one while highlighted and given one.
  const std::shared_ptr<Image>& shownImage() const { return highlighted_ && highlightedImage_ ? highlightedImage_ : image_; }

  // Shows the placeholder at once, then the loaded picture when it arrives, unless another URL
  // (or image) was asked for meanwhile. A failed load keeps the placeholder.
  void setImageWithURL(const std::string& url, std::shared_ptr<Image> placeholder = nullptr,
                       std::function<void(const Result<std::shared_ptr<Image>>&)> completion = {});
  const std::string& imageURL() const { return url_; }
  void cancelImageLoad();

  // A frame animation; the headless view only keeps its state.
  const std::vector<std::shared_ptr<Image>>& animationImages() const { return animationImages_; }
  void setAnimationImages(std::vector<std::shared_ptr<Image>> images) { animationImages_ = std::move(images); }
  double animationDuration() const { return animationDuration_; }
  void setAnimationDuration(double d) { animationDuration_ = d; }
  int animationRepeatCount() const { return animationRepeatCount_; }
  void setAnimationRepeatCount(int n) { animationRepeatCount_ = n; }
  void startAnimating() { animating_ = true; }
  void stopAnimating() { animating_ = false; }
  bool isAnimating() const { return animating_; }

  Size sizeThatFits(Size size) const override;
  void draw(Canvas& canvas) const override;
  // Where the picture lands inside `bounds` for a content mode.
  static Rect imageRect(Size imageSize, Rect bounds, ContentMode mode);

 private:
  std::shared_ptr<Image> image_;
  std::shared_ptr<Image> highlightedImage_;
  bool highlighted_ = false;
  std::string url_;
  std::uint64_t loadGeneration_ = 0;
  std::vector<std::shared_ptr<Image>> animationImages_;
  double animationDuration_ = 0;
  int animationRepeatCount_ = 0;
  bool animating_ = false;
};

}  // namespace platform
