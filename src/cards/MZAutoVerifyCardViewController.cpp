/*
 * Scans a customer's code with the camera, asks the service which page shows it and opens that
 * page, with side roads to typing the code and to the past verifications. The scanner is a child
 * screen filling the view, and the overlay with the square lies on top of it from the navigation
 * bar down. Both take their geometry from scanSide and scanTop, so a change to either moves the
 * region read and the square drawn together. Scanning starts on every appearance, and again after
 * a code that leads to no page.
 */
#include "cards/MZAutoVerifyCardViewController.h"

#include <algorithm>

#include "cards/MZInputVerifyCardViewController.h"
#include "cards/MZVerifyCardService.h"
#include "cards/MZVerifyCardWebController.h"
#include "cards/MZVerityCardHttpHelper.h"
#include "orders/screens/MZOrderDetailWebController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZErrorToast.h"
#include "service/PLServiceError.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZViewControllerLoader.h"
#include "web/MZURLHelper.h"

void MZAutoVerifyCardViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZAutoVerifyCardViewController>(); });
  MZVerifyCardWebController::registerScreens();
}

// The test is strict: a screen exactly 480 high gets 200, one 568 high gets 280.
double MZAutoVerifyCardViewController::scanSide() { return platform::Screen::main().bounds().height() > 480 ? 280 : 200; }

void MZAutoVerifyCardViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  p_initNav();
  p_initScanView();
}

void MZAutoVerifyCardViewController::p_initNav() {
  view()->setBackgroundColor(platform::Color::black());
  setTitle(kTitle);
  auto self = std::static_pointer_cast<platform::ViewController>(shared_from_this());
  navigationItem().setRightBarButtonItem(MZBarButtonItem::initRightBarBtnWithSelector(
      MZBarButtonItem::action(&MZAutoVerifyCardViewController::vertifyListBtnClick), kRecordsTitle,
      platform::Color::rgb255(80, 80, 80), self));
}

void MZAutoVerifyCardViewController::p_initScanView() {
  auto self = std::static_pointer_cast<MZAutoVerifyCardViewController>(shared_from_this());
  scanVC = MZScanViewController::initWithAllowedBarcodeTypes(std::nullopt);
  // Set before the view is asked for below, since loading it already calls the delegate for the
  // region.
  scanVC->setDelegate(std::weak_ptr<MZScanViewControllerDelegate>(self));
  addChildViewController(scanVC);
  // Its view loads here, asking this screen for the region.
  view()->addSubview(scanVC->view());
  // The square and the overlay are laid from the foot of the navigation bar, which the screen's
  // view lies under: the square shows whole and the manual-input bar sits at the window's foot.
  auto frame = view()->frame();
  // Moving the top down and cutting the height by the same 64 keeps the foot in place: a view 667
  // high gives an overlay from 64 to 667.
  frame.origin.y += kBarHeight;
  frame.size.height -= kBarHeight;
  writeOffScanView = MZWriteOffScanView::initWithFrame(frame, scanTop(), scanSide());
  writeOffScanView->setDelegate(std::weak_ptr<MZWriteOffScanViewDelegate>(self));
  view()->addSubview(writeOffScanView);
}

double MZAutoVerifyCardViewController::scanTop() {
  const double H = view()->frame().height();
  // A third of the free height goes above the square, less the bar the overlay already starts
  // under. With a height of 667 and a side of 280 that is 387 / 3 - 64 = 65. On a low view the
  // result would fall below zero, and the square then starts right at the bar.
  return std::max(0.0, (H - scanSide()) / 3 - kBarHeight);
}

void MZAutoVerifyCardViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  // Also takes up scanning again on the way back from manual input or from an opened page.
  if (scanVC) scanVC->startRunning();
}

platform::Rect MZAutoVerifyCardViewController::qrcodeFrameInScanViewController(MZScanViewController&) {
  const double w = scanSide();
  const double W = view()->frame().width();
  // The scanner's view starts at the top of the screen, not under the bar, so the bar height is
  // added back to match the overlay. On a 375 by 667 view with a side of 280 the region starts at
  // x = 47.5 and y = 64 + 65 = 129.
  return platform::Rect(std::max(0.0, (W - w) / 2), kBarHeight + scanTop(), w, w);
}

double MZAutoVerifyCardViewController::scanDurationInScanViewController(MZScanViewController&) { return kScanDuration; }

void MZAutoVerifyCardViewController::scanViewScanResult(MZScanViewController&, const std::string& result) {
  // The service is asked with the cleaned code; the raw text is kept beside it because
  // openVerifiedPage takes both.
  const auto cleaned = MZVerityCardHttpHelper::replaceInvalidCharWithCardNumber(result);
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZAutoVerifyCardViewController> weak =
      std::static_pointer_cast<MZAutoVerifyCardViewController>(shared_from_this());
  MZVerifyCardService::getAutoVerifyPageUrlWithScanCode(
      cleaned, {[weak, cleaned, result](platform::Result<MZVerifyPageModel> page) {
                  // Comes before the check for the screen, so the loading view goes away even if
                  // the screen closed in the meantime.
                  MZViewControllerLoader::dismiss();
                  auto self = weak.lock();
                  if (!page) {
                    // The error is shown whether or not the screen is still there; only the
                    // restart of the scanner needs it.
                    MZErrorToast::show(page.error(), PLServiceError::kServerRequestErrorText);
                    if (self && self->scanVC) self->scanVC->startRunning();
                    return;
                  }
                  if (!self) return;
                  // Once a page has opened the scanner is not started here; viewWillAppear does
                  // that when the user returns.
                  if (MZVerifyCardWebController::openVerifiedPage(*self, *page, cleaned, result)) return;
                  // A kind of page this client cannot open: said as a failed call, and the next
                  // code can be read at once.
                  MZErrorToast::show(std::nullopt, PLServiceError::kServerRequestErrorText);
                  if (self->scanVC) self->scanVC->startRunning();
                },
                "code verification"});
}

void MZAutoVerifyCardViewController::rightBtnClickInWriteOffScanView() {
  // Stops the camera while the code is typed; viewWillAppear starts it again.
  if (scanVC) scanVC->stopRunning();
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<MZInputVerifyCardViewController>(), true);
  }
}

void MZAutoVerifyCardViewController::vertifyListBtnClick() {
  // This screen's back item is the one shown by the screen pushed over it, so the empty title
  // leaves that back button without text.
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  auto records = MZOrderDetailWebController::webViewWithUrl(MZURLHelper::verifyCardListURL(), true);
  if (!records) return;
  if (auto navigation = navigationController()) navigation->pushViewController(records, true);
}
