#pragma once

#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

// The visible scan frame: the frame picture ("scanner_bg") and a thin line ("scanner_line") that
// sweeps from just above the top edge down through the bottom edge, again and again, on the main
// loop's clock. The frame clips the line, so it shows only inside.
class MZScanView : public platform::View {
 public:
  static constexpr const char* kFramePicture = "scanner_bg";
  static constexpr const char* kLinePicture = "scanner_line";
  // How often the line is moved while it sweeps.
  static constexpr double kStep = 0.04;

  // The frame picture and the line at its start.
  static std::shared_ptr<MZScanView> initWithFrame(platform::Rect frame);
  explicit MZScanView(platform::Rect frame) : platform::View(frame) {}
  ~MZScanView() override;

  // A new line at its start frame each time, the previous one leaving the frame.
  void setFrame(platform::Rect frame) override;
  // Starts the endless sweep, one pass from top to bottom taking `seconds`.
  void setScanDuration(double seconds);
  // Stops the sweep and puts the line back at its start.
  void clearAnimate();

  const std::shared_ptr<platform::ImageView>& scanner() const { return scanner_; }
  const std::shared_ptr<platform::ImageView>& framePicture() const { return frame_; }
  platform::Rect scannerDefaultFrame() const { return scannerDefaultFrame_; }
  bool isSweeping() const { return timer_.isValid(); }
  double scanDuration() const { return duration_; }

 protected:
  void willMoveToSuperview(platform::View* newSuperview) override;

 private:
  void moveLine();

  std::shared_ptr<platform::ImageView> frame_;
  std::shared_ptr<platform::ImageView> scanner_;
  platform::Rect scannerDefaultFrame_;
  platform::Timer timer_;
  platform::TimePoint sweepStart_{};
  double duration_ = 0;
};
