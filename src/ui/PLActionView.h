#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "ui/PLActionContentView.h"

class PLActionView;

// Both reports are optional; the defaults do nothing.
class PLActionViewDelegate {
 public:
  virtual ~PLActionViewDelegate() = default;
  virtual void actionView(PLActionView& actionView, long clickedItemAtIndex) {
    (void)actionView;
    (void)clickedItemAtIndex;
  }
  virtual void didCancelActionView(PLActionView& actionView) { (void)actionView; }
};

// A full-screen overlay that dims the screen and slides a panel of choices (a grid or a list)
// up from the bottom, reports the one choice and goes away.
class PLActionView : public platform::View, public platform::GestureRecognizerDelegate {
 public:
  using CompletionBlock = std::function<void(bool cancelled, long index)>;
  static constexpr long kNotFound = std::numeric_limits<long>::max();
  static constexpr double kAnimationDuration = 0.25;
  static constexpr const char* kDimingKey = "diming";
  static constexpr const char* kLightingKey = "lighting";
  static constexpr const char* kShowContentKey = "showContent";
  static constexpr const char* kDismissContentKey = "dismissContent";
  // Where the layers keep the animations handed to them, by key.
  static constexpr const char* kAnimationsAttachment = "PLActionView.animations";

  using View::View;
  ~PLActionView() override;

  static std::shared_ptr<PLActionView> init();
  static std::shared_ptr<PLActionView> initWithDelegate(std::weak_ptr<PLActionViewDelegate> delegate);
  static std::shared_ptr<PLActionView> initWithCompletionBlock(CompletionBlock completionBlock);

  void showGridViewWithTitle(const std::string& title, const std::vector<std::string>& itemTitles,
                             const std::vector<std::shared_ptr<platform::Image>>& images);
  void showSheetWithTitle(const std::string& title, const std::vector<std::string>& itemTitles,
                          const std::vector<std::optional<std::string>>& itemSubTitles,
                          const std::vector<std::shared_ptr<platform::Image>>& images);
  void showWithAnimation(bool animated);
  void dismissWithAnimation(bool animated);
  // -1 is the cancel button. Once a dismissal has begun, further choices are ignored, so a person
  // who taps twice during the slide is reported once.
  void clickedItemAtIndex(long index);
  void tapAction(platform::GestureRecognizer& recognizer);

  bool gestureRecognizerShouldBegin(platform::GestureRecognizer& recognizer) override;

  std::shared_ptr<PLActionViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PLActionViewDelegate> d) { delegate_ = std::move(d); }
  const CompletionBlock& completionBlock() const { return completionBlock_; }
  void setCompletionBlock(CompletionBlock b) { completionBlock_ = std::move(b); }
  bool roundedTopCorner() const { return roundedTopCorner_; }
  void setRoundedTopCorner(bool r) { roundedTopCorner_ = r; }
  bool useScaleAnimation() const { return useScaleAnimation_; }
  void setUseScaleAnimation(bool u) { useScaleAnimation_ = u; }
  bool useBigGridStyle() const { return useBigGridStyle_; }
  void setUseBigGridStyle(bool u) { useBigGridStyle_ = u; }
  platform::CellAccessory accessoryType() const { return accessoryType_; }
  void setAccessoryType(platform::CellAccessory a) { accessoryType_ = a; }
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool a) { allowsSelection_ = a; }
  long selectedItemIndex() const { return selectedItemIndex_; }
  void setSelectedItemIndex(long i) { selectedItemIndex_ = i; }
  bool showCancelButton() const { return showCancelButton_; }
  void setShowCancelButton(bool s) { showCancelButton_ = s; }
  std::optional<platform::Color> selectedBackgroundColor() const { return selectedBackgroundColor_; }
  void setSelectedBackgroundColor(std::optional<platform::Color> c) { selectedBackgroundColor_ = c; }
  std::shared_ptr<PLActionContentView> contentView() const { return contentView_; }
  void setContentView(std::shared_ptr<PLActionContentView> v) { contentView_ = std::move(v); }
  std::shared_ptr<platform::TapGestureRecognizer> tapGesture() const { return tapGesture_; }
  double animationDuration() const { return animationDuration_; }
  void setAnimationDuration(double d) { animationDuration_ = d; }
  bool isDismissing() const { return dismissing_; }
  // Shown with animation, the overlay holds the dimming's end: black at 0.4 over the screen.
  void draw(platform::Canvas& canvas) const override;

  PLLayerAnimationGroup showContentAnimationFromYOffset(double offset) const;
  PLLayerAnimationGroup dismissContentAnimationToYOffset(double offset) const;
  const PLLayerAnimation& dimingAnimation();
  const PLLayerAnimation& lightingAnimation();
  // The animations a layer was given under a key; empty when none.
  static PLLayerAnimationGroup animations(platform::Layer& layer, const std::string& key);

 private:
  static void addAnimation(platform::Layer& layer, const std::string& key, PLLayerAnimationGroup group);
  void detach();
  PLActionContentView::ActionBlock reportingBlock();

  std::weak_ptr<PLActionViewDelegate> delegate_;
  CompletionBlock completionBlock_;
  bool roundedTopCorner_ = false;
  bool useScaleAnimation_ = false;
  bool useBigGridStyle_ = false;
  platform::CellAccessory accessoryType_ = platform::CellAccessory::None;
  bool allowsSelection_ = false;
  long selectedItemIndex_ = kNotFound;
  bool showCancelButton_ = false;
  std::optional<platform::Color> selectedBackgroundColor_;
  std::shared_ptr<PLActionContentView> contentView_;
  std::shared_ptr<platform::TapGestureRecognizer> tapGesture_;
  std::optional<PLLayerAnimation> dimingAnimation_;
  std::optional<PLLayerAnimation> lightingAnimation_;
  double animationDuration_ = 0.3;
  bool dismissing_ = false;
  // The dimming animation's end colour is held: set by an animated show, cleared by the
  // lighting of a dismissal.
  bool dimmed_ = false;
};
