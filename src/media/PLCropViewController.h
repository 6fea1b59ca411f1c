#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "media/PLCropView.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

// Crops a list of pictures one after another with a box of a fixed width-to-height ratio, page by
// page on a strip. It never dismisses itself: the result handler does, once it has (cropped
// images, NO) or (nothing, YES).
class PLCropViewController : public platform::ViewController {
 public:
  using Images = std::vector<std::shared_ptr<platform::Image>>;
  using ResultBlock = std::function<void(const std::optional<Images>& images, bool cancelled)>;

  static constexpr const char* kDoneTitle = "完成";
  static constexpr const char* kNextTitle = "裁剪";
  static constexpr const char* kGiveUpTitle = "放弃";
  static constexpr const char* kGiveUpMessage = "确定要放弃吗？\n选择的图片将不被保存";
  static constexpr const char* kGoOnTitle = "继续裁剪";
  static constexpr const char* kResetTitle = "还原";
  static constexpr const char* kPreviousImage = "CorwinImageCropper.bundle/previous";
  static constexpr const char* kNextImage = "CorwinImageCropper.bundle/next";
  static constexpr double kPageGap = 20;
  static constexpr double kSlideDuration = 0.3;

  // To be presented inside a navigation controller.
  static std::shared_ptr<PLCropViewController> initWithImages(Images images, ResultBlock resultBlock);

  // Width to height for a ratio index: 0 → 1, 1 → 2/3, 2 → 3/4, 3 → 4/3, 4 → 3/2, 5 → 16/9,
  // 6 → 16/5, anything else 1.
  static double cropRatioForIndex(std::int64_t index);

  // Index into the ratio table; set before the screen is shown.
  std::int64_t cropRatio = 0;
  void setCropRatio(std::int64_t index) { cropRatio = index; }
  bool canSkip() const { return canSkip_; }
  void setCanSkip(bool canSkip) { canSkip_ = canSkip; }
  double aspectRatio() const { return cropRatioForIndex(cropRatio); }

  std::size_t currentIndex() const { return current_; }
  const Images& croppedImages() const { return cropped_; }
  // The box on the current picture, in its pixels: at first the largest box of the ratio centred
  // on it. A person's drag and pinch move it; setting it shows those pixels in the box as nearly
  // as the zoom limits and the picture's edges allow.
  platform::Rect cropRect() const;
  void setCropRect(platform::Rect pixels);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  std::shared_ptr<platform::BarButtonItem> doneItem() const { return doneItem_; }
  std::shared_ptr<PLCropView> currentCropView() const { return currentCropView_; }
  std::shared_ptr<platform::ScrollView> scrollView() const { return scrollView_; }
  // The items of the navigation stack's toolbar, shown while this screen is; none without skipping.
  const std::vector<std::shared_ptr<platform::BarButtonItem>>& bottomToolbarItems() const { return toolbarItems(); }
  bool isToolbarHidden() const;

  // The screen's actions.
  void cancel();
  void cropAndGoToNext();
  void done();
  void goToPrevious();
  void skipToNext();
  void resetCurrentImage();

 private:
  PLCropViewController() = default;
  double pageWidth();
  std::shared_ptr<PLCropView> makePage();
  void moveTo(std::size_t target, std::shared_ptr<platform::Image> image);
  void cropImage();
  void keep(std::shared_ptr<platform::Image> image);
  void goToNext();
  void doCancel();
  void refreshBars();
  void updateBottomToolBarIfNeeds();

  Images images_;
  ResultBlock resultBlock_;
  Images cropped_;
  std::size_t current_ = 0;
  bool canSkip_ = false;
  bool finished_ = false;
  bool sliding_ = false;
  std::shared_ptr<platform::ScrollView> scrollView_;
  std::shared_ptr<PLCropView> currentCropView_;
  std::shared_ptr<PLCropView> nextCropView_;
  std::shared_ptr<platform::BarButtonItem> doneItem_;
};
