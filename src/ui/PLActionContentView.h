#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// One animation as the overlay hands it to a layer: a key path run from one value to another,
// kept when it ends (the overlay stays dimmed, the panel in place).
struct PLLayerAnimation {
  std::string keyPath;
  double from = 0;
  double to = 0;
  friend bool operator==(const PLLayerAnimation&, const PLLayerAnimation&) = default;
};
using PLLayerAnimationGroup = std::vector<PLLayerAnimation>;

// The base of the panels the action overlay slides up: the title label, the cancel button that
// reports -1, optional rounded top corners, and the block through which a choice is reported.
class PLActionContentView : public platform::View {
 public:
  using ActionBlock = std::function<void(long index)>;
  static constexpr const char* kCancelTitle = "取    消";
  static constexpr long kCancelIndex = -1;
  static constexpr double kTopCornerRadius = 8;

  using View::View;

  bool roundedTopCorner() const { return roundedTopCorner_; }
  // The mask is made from the bounds at this moment and is not redone when they change.
  void setRoundedTopCorner(bool rounded);
  const ActionBlock& actionBlock() const { return actionBlock_; }
  void setActionBlock(ActionBlock block) { actionBlock_ = std::move(block); }

  std::shared_ptr<platform::Label> titleLabel();
  std::shared_ptr<platform::Button> cancelButton();
  // 0.6 of the panel's current height.
  double maxContentScrollViewHeight() const { return 0.6 * bounds().height(); }

  // Reports the tag of the pressed button.
  virtual void tapAction(platform::Control& sender);

 protected:
  static std::shared_ptr<platform::Label> makeTitleLabel();
  void setTitleLabel(std::shared_ptr<platform::Label> label) { titleLabel_ = std::move(label); }
  // Places the cancel button; its top hairline follows the width by its resizing mask.
  void placeCancelButton(platform::Rect frame);
  // The limit of the scrolling part, taken at the first layout pass: later passes see the panel
  // already shrunk to its content and would shrink the limit with it.
  double contentHeightLimit();

 private:
  bool roundedTopCorner_ = false;
  ActionBlock actionBlock_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Button> cancelButton_;
  std::shared_ptr<platform::View> cancelLine_;
  double heightLimit_ = -1;
};
