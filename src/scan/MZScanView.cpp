/*
 * Draws a scan frame and moves a line down it on a repeating main loop timer. Each tick computes
 * the line's place from the time since the sweep began, so late ticks do not slow it. `setFrame`
 * creates the line, so it must run before a sweep is started or cleared.
 */
#include "scan/MZScanView.h"

#include <chrono>
#include <cmath>

#include "platform/graphics/ImageCodec.h"

namespace {

// A picture that cannot be found becomes null rather than an error.
std::shared_ptr<platform::Image> picture(const char* name) {
  auto found = platform::ImageCodec::named(name);
  return found ? *found : nullptr;
}

}  // namespace

std::shared_ptr<MZScanView> MZScanView::initWithFrame(platform::Rect frame) {
  // Made whole before anything is added, so every part knows the view it lies in.
  auto view = std::make_shared<MZScanView>(frame);
  view->frame_ = std::make_shared<platform::ImageView>(picture(kFramePicture));
  view->frame_->setFrame(platform::Rect(0, 0, frame.width(), frame.height()));
  view->frame_->setClipsToBounds(true);
  view->frame_->layer().setBorderWidth(0.5);
  view->frame_->layer().setBorderColor(platform::Color::rgb(0, 0, 0, 0.5));
  view->addSubview(view->frame_);
  view->setFrame(frame);
  return view;
}

MZScanView::~MZScanView() { timer_.invalidate(); }

void MZScanView::setFrame(platform::Rect frame) {
  platform::View::setFrame(frame);
  if (scanner_) scanner_->removeFromSuperview();
  scanner_ = std::make_shared<platform::ImageView>(picture(kLinePicture));
  // Without a picture the line has no size. A 180 by 4 line in a frame 200 wide starts at x 10, y
  // -4, just above the top edge.
  const auto size = scanner_->image() ? scanner_->image()->size() : platform::Size{0, 0};
  scannerDefaultFrame_ = platform::Rect((frame.width() - size.width) * 0.5, -size.height, size.width, size.height);
  scanner_->setFrame(scannerDefaultFrame_);
  addSubview(scanner_);
}

void MZScanView::setScanDuration(double seconds) {
  timer_.invalidate();
  duration_ = seconds;
  sweepStart_ = platform::RunLoop::main().now();
  scanner_->setFrame(scannerDefaultFrame_);
  // Zero or less leaves the line resting at its start; this also keeps `moveLine` from dividing by
  // zero.
  if (seconds <= 0) return;
  // The timer holds the view weakly: a frame dropped while sweeping simply stops.
  std::weak_ptr<MZScanView> weak = std::static_pointer_cast<MZScanView>(shared_from_this());
  timer_ = platform::RunLoop::main().schedule(
      std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(kStep)),
      [weak] {
        if (auto self = weak.lock()) self->moveLine();
      },
      true);
}

void MZScanView::moveLine() {
  const double elapsed = std::chrono::duration<double>(platform::RunLoop::main().now() - sweepStart_).count();
  // With a duration of 2 s and a height of 200, 2.5 s elapsed leaves 0.5 s, a fraction of 0.25, so
  // the line lies 50 below its start.
  const double fraction = std::fmod(elapsed, duration_) / duration_;
  scanner_->setFrame(scannerDefaultFrame_.offsetBy(0, frame().height() * fraction));
}

void MZScanView::clearAnimate() {
  timer_.invalidate();
  timer_ = platform::Timer();
  scanner_->setFrame(scannerDefaultFrame_);
}

void MZScanView::willMoveToSuperview(platform::View* newSuperview) {
  platform::View::willMoveToSuperview(newSuperview);
  setClipsToBounds(true);
}
