/*
 * Shows a scanner in its own navigation bar and hands each code read to `scanBlock`. A read enters
 * through scanViewScanResult, stops the scanner, and on a later turn of the main loop is passed to
 * the block and shown in an alert. From there the user either starts the scanner again or closes
 * the screen.
 */
#include "orders/screens/OrderSendQrcodeViewController.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"

// Returns the navigation controller around the scanner, not the scanner, so a caller that wants to
// set `scanBlock` has to reach the scanner through it.
std::shared_ptr<platform::ViewController> OrderSendQrcodeViewController::makeFromLayout() {
  auto scanner = std::make_shared<OrderSendQrcodeViewController>();
  using T = platform::MachineCodeType;
  scanner->setupAllowedBarcodeTypes(
      {T::Aztec, T::Code128, T::Code39, T::Code39Mod43, T::EAN13, T::EAN8, T::PDF417, T::QR});
  // The scanner is its own delegate, held weakly by its base.
  scanner->setDelegate(std::shared_ptr<MZScanViewControllerDelegate>(scanner, scanner.get()));
  return platform::NavigationController::make(scanner);
}

platform::Rect OrderSendQrcodeViewController::qrcodeFrameInScanViewController(MZScanViewController& scanner) {
  const auto bounds = scanner.view()->bounds();
  // Centred across, but a third of the way down the spare height: 300 spare points leave 100 above
  // the frame and 200 below. A view smaller than the frame pins it to 0 instead of a negative
  // origin.
  const double x = std::max(0.0, (bounds.width() - kFrameSide) / 2);
  const double y = std::max(0.0, (bounds.height() - kFrameSide) / 3);
  return platform::Rect(x, y, kFrameSide, kFrameSide);
}

void OrderSendQrcodeViewController::viewDidLoad() {
  MZScanViewController::viewDidLoad();
  setTitle(kTitle);
  std::weak_ptr<OrderSendQrcodeViewController> weak =
      std::static_pointer_cast<OrderSendQrcodeViewController>(shared_from_this());
  navigationItem().setLeftBarButtonItem(std::make_shared<platform::BarButtonItem>(
      "取消", platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
        if (auto self = weak.lock()) self->cancelButtonPress();
      }));
  // Asks the same method that answers the delegate call, so the hint stays 50 points under the
  // frame if its geometry changes.
  const auto frame = qrcodeFrameInScanViewController(*this);
  hintLabel = std::make_shared<platform::Label>();
  hintLabel->setFrame(platform::Rect(0, frame.maxY() + 50, view()->bounds().width(), 21));
  hintLabel->setBackgroundColor(platform::Color::clear());
  hintLabel->setTextColor(platform::Color::whiteColor());
  hintLabel->setTextAlignment(platform::TextAlignment::Center);
  hintLabel->setText(kHint);
  view()->addSubview(hintLabel);
}

void OrderSendQrcodeViewController::cancelButtonPress() { dismissViewController(true); }

void OrderSendQrcodeViewController::scanViewScanResult(MZScanViewController&, const std::string& result) {
  validBarcodeFound(result);
}

// Stops the scanner before posting, so it is not left running behind the alert. If the screen is
// gone by the time the posted work runs, the code is dropped.
void OrderSendQrcodeViewController::validBarcodeFound(const std::string& code) {
  stopRunning();
  std::weak_ptr<OrderSendQrcodeViewController> weak =
      std::static_pointer_cast<OrderSendQrcodeViewController>(shared_from_this());
  // After the read's own turn of the loop, as the camera's report is still being handled.
  platform::RunLoop::main().post([weak, code] {
    auto self = weak.lock();
    if (!self) return;
    // Runs before the user answers the alert, and again for every further read after a retry, so
    // the receiver must accept a later code in place of an earlier one. An empty code skips the
    // block but still raises the alert.
    if (!code.empty() && self->scanBlock) self->scanBlock(code);
    self->showBarcodeAlert(code);
  });
}

void OrderSendQrcodeViewController::showBarcodeAlert(const std::string& code) {
  std::weak_ptr<OrderSendQrcodeViewController> weak =
      std::static_pointer_cast<OrderSendQrcodeViewController>(shared_from_this());
  // Presented from this screen: the shared alert looks for its presenter below modal screens.
  auto alert = std::make_shared<platform::AlertController>(std::string(), "你扫到了一个帅气的码\n\n" + code,
                                                           platform::AlertController::Style::Alert);
  // Undoes the stopRunning of validBarcodeFound; without it the screen would stay open with its
  // scanner halted.
  alert->addAction(std::make_shared<platform::AlertAction>("重试", platform::AlertAction::Style::Cancel,
                                                           [weak](platform::AlertAction&) {
                                                             if (auto self = weak.lock()) self->startRunning();
                                                           }));
  // Only closes the screen, as the code has already gone to `scanBlock`.
  alert->addAction(std::make_shared<platform::AlertAction>("使用", platform::AlertAction::Style::Default,
                                                           [weak](platform::AlertAction&) {
                                                             if (auto self = weak.lock()) self->dismissViewController(true);
                                                           }));
  presentViewController(alert, true);
}
