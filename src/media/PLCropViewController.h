#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

// Crops a list of pictures one after another with a frame of a fixed aspect ratio. It never
// dismisses itself: the result handler does, once it has (cropped images, NO) or (nothing, YES).
class PLCropViewController : public platform::ViewController {
 public:
  using Images = std::vector<std::shared_ptr<platform::Image>>;
  using ResultBlock = std::function<void(const std::optional<Images>& images, bool cancelled)>;

  static constexpr const char* kDoneTitle = "完成";
  static constexpr const char* kNextTitle = "下一张";
  static constexpr const char* kGiveUpTitle = "放弃";
  static constexpr const char* kGiveUpMessage = "确定要放弃吗？\n选择的图片将不被保存";
  static constexpr const char* kGoOnTitle = "继续裁剪";

  // To be presented inside a navigation controller.
  static std::shared_ptr<PLCropViewController> initWithImages(Images images, ResultBlock resultBlock);

  // Code 0, the only one the screens use, is a square.
  int cropRatio = 0;
  double aspectRatio() const { return 1.0; }

  std::size_t currentIndex() const { return current_; }
  // The crop frame on the current picture, in its pixels: at first the largest frame of the ratio
  // centred on it. A person's drag and pinch set it; it is kept inside the picture at the ratio.
  platform::Rect cropRect() const { return cropRect_; }
  void setCropRect(platform::Rect pixels);

  void viewDidLoad() override;

  std::shared_ptr<platform::BarButtonItem> doneItem() const { return doneItem_; }

 private:
  PLCropViewController() = default;
  void showCurrent();
  void cropCurrent();
  void nextOrFinish();
  void askToGiveUp();

  Images images_;
  ResultBlock resultBlock_;
  Images cropped_;
  std::size_t current_ = 0;
  bool finished_ = false;
  platform::Rect cropRect_;
  std::shared_ptr<platform::ImageView> imageView_;
  std::shared_ptr<platform::BarButtonItem> doneItem_;
};
