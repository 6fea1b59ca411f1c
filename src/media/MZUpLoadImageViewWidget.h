#pragma once

#include <cstdint>
#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// A white ring that fills clockwise from the top with the upload's progress.
class MZUploadProgressRing : public platform::View {
 public:
  using platform::View::View;
  double progress() const { return progress_; }
  void setProgress(double progress);
  void draw(platform::Canvas& canvas) const override;

 private:
  double progress_ = 0;
};

// The upload overlay: a square picture frame on the key window, darkened, with a progress ring
// and "正在上传图片". It shows itself as soon as it is made.
class MZUpLoadImageViewWidget : public platform::View {
 public:
  static constexpr const char* kUploadingText = "正在上传图片";

  // The frame's width sizes the overlay; nothing is shown without a key window.
  static std::shared_ptr<MZUpLoadImageViewWidget> initWithFrame(platform::Rect frame);

  void removeAllViewFormSuperView();
  // Kept for callers that hand the picture over; the overlay does not show it.
  void setUpLoadImage(const std::shared_ptr<platform::Image>& image);
  // Main loop only; a total of zero shows an empty ring.
  void updateImageWithTotalBytes(std::int64_t totalBytes, std::int64_t downLoadBytes);

  std::shared_ptr<platform::ImageView> imageView() const { return imageView_; }
  std::shared_ptr<MZUploadProgressRing> ring() const { return ring_; }
  std::shared_ptr<platform::Label> label() const { return label_; }

 private:
  using platform::View::View;
  std::shared_ptr<platform::ImageView> imageView_;
  std::shared_ptr<platform::View> shade_;
  std::shared_ptr<MZUploadProgressRing> ring_;
  std::shared_ptr<platform::Label> label_;
};
