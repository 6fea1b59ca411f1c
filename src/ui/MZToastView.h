#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The toast box: a picture over a wrapped text on a rounded black background whose opacity
// animates in while the picture and text stay opaque; the box rests, dark behind its words, and
// then goes whole. 180 x 100 by default; taller when the text
// needs it (the picture 37 high at the top, the text in 16-point lines 160 wide under it).
class MZToastView : public platform::View {
 public:
  static constexpr double kWidth = 180;
  static constexpr double kMinHeight = 100;
  static constexpr double kRestingOpacity = 0.75;

  static std::shared_ptr<MZToastView> make(std::shared_ptr<platform::Image> picture, const std::string& text);

  const std::string& text() const { return text_; }
  // Opacity of the black background only.
  double backgroundOpacity() const { return opacity_; }
  void setBackgroundOpacity(double o);
  void setCornerRoundness(double r) { layer().setCornerRadius(r); }

  // Animates the background to the resting opacity over `speed`, stays `duration` and the time
  // of its fade (`speed`), then goes whole and runs `completion`, all on the main loop's clock. The box must already lie
  // in a window; `container` does not place it.
  void present(double duration, double speed, const std::shared_ptr<platform::View>& container, std::function<void()> completion);
  // A toast goes by itself and takes no touch: what lies under it stays in reach.
  bool pointInside(platform::Point) const override { return false; }
  ~MZToastView() override { frontKeeper_.invalidate(); }

 private:
  MZToastView() = default;
  // A toast shows above everything: a screen presented after it, a snapshot or a cover laid in the
  // window later goes back under the toasts (every frame while one shows), which keep their order.
  void keepInFront();

  platform::Timer frontKeeper_;
  std::string text_;
  double opacity_ = 0.5;
  std::shared_ptr<platform::ImageView> picture_;
  std::shared_ptr<platform::Label> label_;
};
