#include "scan/MZScanViewController.h"

#include <algorithm>

#include "account/MZKeyChainController.h"
#include "platform/foundation/MainLoopCheck.h"
#include "platform/ui/ApplicationNotifications.h"

void MZScanViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::black());
  cameraAllowed_ = MZKeyChainController::checkCameraPermission();
  platform::Rect frame = view()->bounds();
  if (auto delegate = delegate_.lock()) frame = delegate->qrcodeFrameInScanViewController(*this);
  // The camera reads only the types it offers.
  std::vector<platform::MachineCodeType> offered;
  const auto available = platform::CodeCamera::availableTypes();
  for (auto t : allowedTypes_) {
    if (std::find(available.begin(), available.end(), t) != available.end()) offered.push_back(t);
  }
  allowedTypes_ = std::move(offered);
  scanView_ = std::make_shared<platform::View>(frame);
  scanView_->setBackgroundColor(platform::Color::clear());
  auto line = std::make_shared<platform::View>(platform::Rect(0, 0, frame.width(), 2));
  line->setBackgroundColor(platform::Color::rgb255(255, 80, 80));
  scanView_->addSubview(line);
  view()->addSubview(scanView_);
  std::weak_ptr<MZScanViewController> weak = std::static_pointer_cast<MZScanViewController>(shared_from_this());
  auto& center = platform::NotificationCenter::defaultCenter();
  background_ = center.addObserver(platform::kApplicationDidEnterBackgroundNotification, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->stopRunning();
  });
  foreground_ = center.addObserver(platform::kApplicationWillEnterForegroundNotification, [weak](const platform::Notification&) {
    if (auto self = weak.lock(); self && self->isViewLoaded() && self->view()->window()) self->startRunning();
  });
}

void MZScanViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  startRunning();
}

void MZScanViewController::viewDidDisappear(bool animated) {
  ViewController::viewDidDisappear(animated);
  stopRunning();
}

void MZScanViewController::startRunning() {
  platform::assertMainLoop("the scanner");
  if (running_ || !cameraAllowed_) return;
  running_ = true;
  auto camera = platform::CodeCamera::shared();
  camera->setAllowedTypes(allowedTypes_);
  std::weak_ptr<MZScanViewController> weak = std::static_pointer_cast<MZScanViewController>(shared_from_this());
  camera->setHandler([weak](const platform::MachineCode& code) {
    if (auto self = weak.lock()) self->codeRead(code);
  });
  camera->startRunning();
}

void MZScanViewController::stopRunning() {
  if (!running_) return;
  running_ = false;
  platform::CodeCamera::shared()->stopRunning();
}

void MZScanViewController::codeRead(const platform::MachineCode& code) {
  if (!running_) return;
  stopRunning();
  auto delegate = delegate_.lock();
  if (!delegate) return;
  delegate->scanViewScanResult(*this, code.text);
  delegate->scanViewScanResultWithObject(*this, code.text, code.type);
}
