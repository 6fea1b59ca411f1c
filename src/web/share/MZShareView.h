#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

// An icon over a title, for screens that draw their own row of share channels.
class MZShareButton {
 public:
  static std::shared_ptr<platform::Button> createButton(const std::string& imageName, const std::string& title,
                                                        platform::Rect frame);
};

// A self-contained share panel: a grid of share buttons on a white sheet at the bottom of the
// screen, with "取消"; the block receives the tapped channel button (its tag is its index).
class MZShareView : public platform::View {
 public:
  using Block = std::function<void(platform::Button& button)>;
  static constexpr double kCellHeight = 95;
  static constexpr double kCancelHeight = 44;
  static constexpr double kDimSeconds = 0.4;
  static constexpr double kCloseSeconds = 0.25;
  static constexpr double kPushSeconds = 0.3;

  // Full screen, transparent, no buttons; a tap outside the sheet closes it.
  static std::shared_ptr<MZShareView> init();
  // Count 6: the six social channels; otherwise a seventh, "发送给客户" or "店铺二维码".
  static std::shared_ptr<MZShareView> initWithButtonNum(int count, bool ifHasOtherType);
  static std::shared_ptr<MZShareView> initWithTitle(const std::vector<std::string>& titles);

  Block clickBtnblock;
  std::shared_ptr<platform::View> container;
  std::vector<std::string> shareImageArray;
  std::vector<std::string> shareTitleArray;

  // The panel always goes onto the key window.
  void showInView(const std::shared_ptr<platform::View>& view);
  void tappedCancel();
  void buttonAction(platform::Button& button);
  std::shared_ptr<platform::Button> cancelButton() const { return cancel_; }
  std::vector<std::shared_ptr<platform::Button>> buttons() const { return buttons_; }

  using View::View;

 private:
  void createWithButtons();
  std::vector<std::shared_ptr<platform::Button>> buttons_;
  std::shared_ptr<platform::Button> cancel_;
  bool closing_ = false;
};
