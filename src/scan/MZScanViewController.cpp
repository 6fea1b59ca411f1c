#include "scan/MZScanViewController.h"

#include <algorithm>
#include <exception>

#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoopCheck.h"
#include "platform/ui/ApplicationNotifications.h"
#include "platform/ui/Window.h"
#include "ui/MZDeviceAccess.h"

void MZScanViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  auto frame = view()->frame();
  frame.size.height -= 64;
  view()->setFrame(frame);
  view()->setBackgroundColor(platform::Color::black());
  // Denied access shows the alert; setting up goes on, and the camera then reads nothing.
  MZDeviceAccess::checkCameraPermission();
  // Asked before the frame exists, so the delegate sees no scanView yet.
  qrcodeFrame_ = platform::Rect();
  if (auto delegate = delegate_.lock()) qrcodeFrame_ = delegate->qrcodeFrameInScanViewController(*this);
  p_setupCameraWith(qrcodeFrame_);
  scanView_ = MZScanView::initWithFrame(qrcodeFrame_);
  view()->addSubview(scanView_);

  std::weak_ptr<MZScanViewController> weak = std::static_pointer_cast<MZScanViewController>(shared_from_this());
  auto& center = platform::NotificationCenter::defaultCenter();
  background_ = center.addObserver(platform::kApplicationDidEnterBackgroundNotification, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->p_applicationDidEnterBackground();
  });
  foreground_ = center.addObserver(platform::kApplicationWillEnterForegroundNotification, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->p_applicationWillEnterForeground();
  });
}

void MZScanViewController::p_setupCameraWith(platform::Rect frame) {
  qrcodeFrame_ = frame;
  session_ = platform::CodeCamera::shared();
  const auto available = platform::CodeCamera::availableTypes();
  detected_.clear();
  for (auto type : available) {
    // A type the camera does not offer is dropped; an empty list leaves nothing to detect.
    if (!allowedBarcodeTypes_ ||
        std::find(allowedBarcodeTypes_->begin(), allowedBarcodeTypes_->end(), type) != allowedBarcodeTypes_->end()) {
      detected_.push_back(type);
    }
  }
  preview_ = std::make_shared<platform::View>(view()->frame());
  preview_->setBackgroundColor(platform::Color::black());
  preview_->setUserInteractionEnabled(false);
  view()->insertSubview(preview_, 0);
  takeCamera();
  // The session runs from here on; scanning (the sweep, isRunning) waits for startRunning.
  session_->startRunning();
}

void MZScanViewController::takeCamera() {
  const double W = view()->frame().width();
  const double H = view()->frame().height();
  // The camera's space is the view turned a quarter: x and y, width and height, exchanged.
  const platform::Rect interest =
      W > 0 && H > 0 ? platform::Rect(qrcodeFrame_.y() / H, qrcodeFrame_.x() / W, qrcodeFrame_.height() / H,
                                      qrcodeFrame_.width() / W)
                     : platform::Rect();
  session_->setAllowedTypes(detected_);
  session_->setRectOfInterest(interest);
  std::weak_ptr<MZScanViewController> weak = std::static_pointer_cast<MZScanViewController>(shared_from_this());
  session_->setObjectsHandler(
      [weak](const std::vector<platform::MetadataObject>& objects) {
        if (auto self = weak.lock()) self->captureOutputDidOutputMetadataObjects(objects);
      },
      this);
}

void MZScanViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  startRunning();
}

void MZScanViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  stopRunning();
}

void MZScanViewController::startRunning() {
  platform::assertMainLoop("the scanner");
  if (running_ || !session_) return;
  pStartAnimation();
  takeCamera();
  session_->startRunning();
  running_ = true;
}

void MZScanViewController::stopRunning() {
  if (!running_) return;
  pStopAnimation();
  stopSession();
  running_ = false;
}

void MZScanViewController::stopSession() {
  // The camera may serve another scanner by now; only its own session is stopped.
  if (session_ && session_->handlerOwner() == this) session_->stopRunning();
}

void MZScanViewController::pStartAnimation() {
  double duration = kDefaultScanDuration;
  if (auto delegate = delegate_.lock()) duration = delegate->scanDurationInScanViewController(*this);
  if (scanView_) scanView_->setScanDuration(duration);
}

void MZScanViewController::pStopAnimation() {
  if (scanView_) scanView_->clearAnimate();
}

void MZScanViewController::p_applicationWillEnterForeground() {
  // Only a scanner in the window scans: one under a pushed screen would read codes unseen and
  // start work from a screen that is not in front.
  if (isViewLoaded() && view()->window()) startRunning();
}

void MZScanViewController::p_applicationDidEnterBackground() { stopRunning(); }

void MZScanViewController::captureOutputDidOutputMetadataObjects(const std::vector<platform::MetadataObject>& objects) {
  if (objects.empty()) return;
  try {
    const auto& first = objects.at(0);
    if (!first.code) return;  // not a code: scanning goes on
    const auto code = *first.code;
    // Stopped before reporting, so one code is reported once (also when the scan had not begun).
    stopRunning();
    stopSession();
    auto delegate = delegate_.lock();
    if (!delegate) return;
    delegate->scanViewScanResult(*this, code.text);
    delegate->scanViewScanResultWithObject(*this, code.text, code.type);
  } catch (const std::exception& e) {
    platform::logError(std::string("scanner: reporting a code failed: ") + e.what());
    startRunning();
  } catch (...) {
    platform::logError("scanner: reporting a code failed");
    startRunning();
  }
}
