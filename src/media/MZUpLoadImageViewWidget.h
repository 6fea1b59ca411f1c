#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "media/MZUpLoadWidget.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The upload overlay: a dark rounded box on the key window with a white progress ring and
// "正在上传图片". It shows itself as soon as it is made; only the box is on screen, the widget
// keeps its parts.
class MZUpLoadImageViewWidget : public platform::View {
 public:
  static constexpr const char* kUploadingText = "正在上传图片";

  // Only the frame's width counts: e = the width cut to a whole number sizes everything. Nothing
  // is shown without a key window.
  static std::shared_ptr<MZUpLoadImageViewWidget> initWithFrame(platform::Rect frame);

  void setMessageLabelText(const std::string& text);
  // Main loop only; the screens pass 100 and the percentage done.
  void updateImageWithTotalBytes(std::int32_t totalBytes, std::int32_t downLoadBytes);
  void setCloseImageColor(platform::Color trackColor, platform::Color fillColor);
  void removeAllViewFormSuperView();
  // Kept for callers that hand the picture over; the overlay does not show it.
  void setUpLoadImage(const std::shared_ptr<platform::Image>& image);

  std::shared_ptr<platform::Label> mesLabel() const { return mesLabel_; }
  std::shared_ptr<platform::ImageView> imageView() const { return imageView_; }
  std::shared_ptr<platform::View> imageBgView() const { return imageBgView_; }
  std::shared_ptr<MZUpLoadWidget> ring() const { return uploadImageView_; }

 private:
  using platform::View::View;
  void styleLabel();

  std::weak_ptr<platform::View> keyWindowView_;
  std::shared_ptr<platform::ImageView> imageView_;
  std::shared_ptr<platform::View> imageBgView_;
  std::shared_ptr<MZUpLoadWidget> uploadImageView_;
  std::shared_ptr<platform::Label> mesLabel_;
  std::shared_ptr<platform::Control> bgView_;  // stays empty
};
