#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class MZWriteOffScanViewDelegate {
 public:
  virtual ~MZWriteOffScanViewDelegate() = default;
  // The manual-input bar was tapped.
  virtual void rightBtnClickInWriteOffScanView() = 0;
};

// The write-off screen's overlay: a hint under the square scan frame and, across the bottom, the
// "手动输入" bar.
class MZWriteOffScanView : public platform::View {
 public:
  static constexpr const char* kHint = "将二维码放入框内，即可自动扫描验证";
  static constexpr const char* kManualInput = "手动输入";
  static constexpr const char* kManualInputPicture = "icon_tab_enter";
  static constexpr double kBarHeight = 64;

  // The scan frame lies beneath at top y `scanViewY` and is `scanViewWidth` square. Both buttons
  // of the bar call rightBtnClick.
  static std::shared_ptr<MZWriteOffScanView> initWithFrame(platform::Rect frame, double scanViewY, double scanViewWidth);
  explicit MZWriteOffScanView(platform::Rect frame) : platform::View(frame) {}

  // Held weakly.
  void setDelegate(std::weak_ptr<MZWriteOffScanViewDelegate> delegate) { delegate_ = std::move(delegate); }
  void rightBtnClick(platform::Control& sender);

  const std::shared_ptr<platform::Label>& hintLabel() const { return hint_; }
  const std::shared_ptr<platform::Button>& bar() const { return bar_; }
  const std::shared_ptr<platform::Button>& manualInputButton() const { return manualInput_; }

 private:
  void p_setupInitViewWith(double scanViewY, double scanViewWidth);
  void p_setupDetailLblWith(double scanViewY, double scanViewWidth);
  void p_setupToolbarInBottom();
  static std::shared_ptr<platform::Label> p_setupLabelWithFrame(platform::Rect frame, const std::string& text);
  static std::shared_ptr<platform::ImageView> p_setupUIImageViewWithFrame(platform::Rect frame,
                                                                          std::shared_ptr<platform::Image> image);

  std::weak_ptr<MZWriteOffScanViewDelegate> delegate_;
  std::shared_ptr<platform::Label> hint_;
  std::shared_ptr<platform::Button> bar_;
  std::shared_ptr<platform::Button> manualInput_;
};
