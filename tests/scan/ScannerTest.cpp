// The camera code scanner: its set-up, the types it detects, the region it reads, its three
// states, the first code only, the reporting with its exception guard, the foreground rules, the
// sweeping line and the write-off overlay.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/MZDeviceAccess.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/CameraSource.h"
#include "platform/ui/ApplicationNotifications.h"
#include "scan/MZScanViewController.h"
#include "scan/MZWriteOffScanView.h"
#include "tests/scan/ScanTestSupport.h"
#include "tests/support/ui/NavigationStack.h"

namespace {

using T = platform::MachineCodeType;
using platform::MetadataObject;

struct Reported {
  std::string call, text;
  std::optional<T> type;
  bool runningThen = false;
};

// A delegate that records every call; it may throw while handling a code.
class RecordingDelegate : public MZScanViewControllerDelegate {
 public:
  platform::Rect region{20, 40, 200, 200};
  std::optional<double> duration;
  bool throwOnResult = false;
  bool scanViewWhenAsked = true;
  std::vector<Reported> reported;

  platform::Rect qrcodeFrameInScanViewController(MZScanViewController& scanner) override {
    scanViewWhenAsked = scanner.scanView() != nullptr;
    return region;
  }
  double scanDurationInScanViewController(MZScanViewController& scanner) override {
    return duration ? *duration : MZScanViewControllerDelegate::scanDurationInScanViewController(scanner);
  }
  void scanViewScanResult(MZScanViewController& scanner, const std::string& result) override {
    reported.push_back({"result", result, std::nullopt, scanner.isRunning()});
    if (throwOnResult) throw std::runtime_error("the delegate failed");
  }
  void scanViewScanResultWithObject(MZScanViewController& scanner, const std::string& result, T type) override {
    reported.push_back({"withObject", result, type, scanner.isRunning()});
  }
};

// A delegate that answers only the region and the report with the type.
class TypeOnlyDelegate : public MZScanViewControllerDelegate {
 public:
  std::vector<std::pair<std::string, T>> got;
  platform::Rect qrcodeFrameInScanViewController(MZScanViewController&) override { return {0, 0, 320, 320}; }
  void scanViewScanResultWithObject(MZScanViewController&, const std::string& result, T type) override {
    got.emplace_back(result, type);
  }
};

class ScannerTest : public ::testing::Test, protected mztest::ui::NavigationStack {
 protected:
  void SetUp() override { showNavigationStack(); }
  void TearDown() override { platform::CameraSource::setShared(nullptr); }
  std::shared_ptr<MZScanViewController> show(std::optional<std::vector<T>> types = std::nullopt) {
    auto scanner = MZScanViewController::initWithAllowedBarcodeTypes(std::move(types));
    scanner->setDelegate(delegate);
    push(scanner);
    return scanner;
  }
  static void deliver(std::vector<MetadataObject> objects) {
    platform::CodeCamera::shared()->deliverObjects(std::move(objects));
    settle();
  }
  static void post(const char* name) {
    platform::NotificationCenter::defaultCenter().post(name);
    settle();
  }
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(ScannerTest, SetUpAsksTheRegionFirstAndTurnsItIntoTheCamerasSpace) {
  auto scanner = show();
  EXPECT_FALSE(delegate->scanViewWhenAsked);
  ASSERT_TRUE(scanner->scanView());
  EXPECT_EQ(scanner->scanView()->frame(), delegate->region);
  EXPECT_EQ(scanner->qrcodeFrame(), delegate->region);
  EXPECT_EQ(scanner->view()->subviews().front(), scanner->preview());
  const double W = scanner->view()->frame().width(), H = scanner->view()->frame().height();
  const auto interest = platform::CodeCamera::shared()->rectOfInterest();
  EXPECT_DOUBLE_EQ(interest.x(), 40 / H);
  EXPECT_DOUBLE_EQ(interest.y(), 20 / W);
  EXPECT_DOUBLE_EQ(interest.width(), 200 / H);
  EXPECT_DOUBLE_EQ(interest.height(), 200 / W);
  EXPECT_TRUE(scanner->isRunning());
  EXPECT_TRUE(scanner->scanView()->isSweeping());

  // Without a delegate the region is nothing and nothing can be read.
  auto lone = MZScanViewController::initWithAllowedBarcodeTypes(std::nullopt);
  push(lone);
  EXPECT_EQ(lone->qrcodeFrame(), platform::Rect());
  EXPECT_TRUE(lone->isRunning());
  EXPECT_EQ(lone->scanView()->scanDuration(), 3.5);
  EXPECT_EQ(platform::CodeCamera::shared()->showFrame(scantest::qrPicture("NONE")), 0u);
}

TEST_F(ScannerTest, DetectsTheAllowedTypesInTheCamerasOrder) {
  struct Case {
    const char* name;
    std::optional<std::vector<T>> allowed;
    std::vector<T> detected;
  };
  const std::vector<Case> cases = {
      {"nothing given: every type", std::nullopt, platform::CodeCamera::availableTypes()},
      {"two, given out of order", std::vector<T>{T::QR, T::Code128}, {T::Code128, T::QR}},
      {"an empty list: none", std::vector<T>{}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto scanner = show(c.allowed);
    EXPECT_EQ(scanner->detectedTypes(), c.detected);
    EXPECT_EQ(platform::CodeCamera::shared()->allowedTypes(), c.detected);
    // Types given after the view loaded change nothing.
    scanner->setupAllowedBarcodeTypes(std::vector<T>{T::EAN8});
    EXPECT_EQ(scanner->allowedBarcodeTypes(), c.allowed);
    nav->popViewController(false);
    settle();
  }
  // With no type detected, a code in front of the camera is never reported.
  show(std::vector<T>{});
  platform::CodeCamera::shared()->showFrame(scantest::qrPicture("QR-1"));
  settle();
  EXPECT_TRUE(delegate->reported.empty());
}

TEST_F(ScannerTest, StartAndStopTakeEffectOnceEach) {
  auto scanner = show();
  auto camera = platform::CodeCamera::shared();
  scanner->startRunning();
  const auto timers = platform::RunLoop::main().pendingTimerCount();
  scanner->startRunning();
  EXPECT_EQ(platform::RunLoop::main().pendingTimerCount(), timers);  // no second sweep
  scanner->stopRunning();
  EXPECT_FALSE(scanner->isRunning());
  EXPECT_FALSE(scanner->scanView()->isSweeping());
  EXPECT_EQ(scanner->scanView()->scanner()->frame(), scanner->scanView()->scannerDefaultFrame());
  EXPECT_FALSE(camera->isRunning());
  scanner->stopRunning();
  EXPECT_FALSE(scanner->isRunning());
  scanner->startRunning();
  EXPECT_TRUE(scanner->isRunning());
  EXPECT_TRUE(camera->isRunning());
  // Leaving the screen stops it.
  nav->popViewController(false);
  settle();
  EXPECT_FALSE(scanner->isRunning());
  EXPECT_FALSE(camera->isRunning());
}

// Only the first object counts: a code is reported once, to both calls in order, after the
// scanner stopped; an object that is no code is passed over and scanning goes on.
TEST_F(ScannerTest, TheFirstObjectAloneIsReportedOnceAfterStopping) {
  auto scanner = show();
  deliver({MetadataObject::face(), MetadataObject::of({T::QR, "SECOND"})});
  EXPECT_TRUE(delegate->reported.empty());
  EXPECT_TRUE(scanner->isRunning());

  deliver({MetadataObject::of({T::QR, "FIRST"}), MetadataObject::of({T::Code128, "SECOND"})});
  ASSERT_EQ(delegate->reported.size(), 2u);
  EXPECT_EQ(delegate->reported[0].call, "result");
  EXPECT_EQ(delegate->reported[0].text, "FIRST");
  EXPECT_FALSE(delegate->reported[0].runningThen);
  EXPECT_EQ(delegate->reported[1].call, "withObject");
  EXPECT_EQ(delegate->reported[1].type, T::QR);
  EXPECT_FALSE(scanner->isRunning());
  EXPECT_FALSE(platform::CodeCamera::shared()->isRunning());

  deliver({MetadataObject::of({T::QR, "LATER"})});  // stopped: nothing more
  deliver({});
  EXPECT_EQ(delegate->reported.size(), 2u);
}

TEST_F(ScannerTest, ADelegateWithTheTypedReportAloneGetsTheTextAndType) {
  auto typeOnly = std::make_shared<TypeOnlyDelegate>();
  auto scanner = MZScanViewController::initWithAllowedBarcodeTypes(std::nullopt);
  scanner->setDelegate(typeOnly);
  push(scanner);
  deliver({MetadataObject::of({T::EAN13, "6901234567892"})});
  ASSERT_EQ(typeOnly->got.size(), 1u);
  EXPECT_EQ(typeOnly->got[0], std::make_pair(std::string("6901234567892"), T::EAN13));
}

// A failure while a code is handled (the delegate's included) goes no further: the scanner
// starts again and the rest of the reporting is skipped.
TEST_F(ScannerTest, AFailureWhileReportingStartsScanningAgain) {
  auto scanner = show();
  delegate->throwOnResult = true;
  deliver({MetadataObject::of({T::QR, "BOOM"})});
  ASSERT_EQ(delegate->reported.size(), 1u);
  EXPECT_EQ(delegate->reported[0].call, "result");
  EXPECT_TRUE(scanner->isRunning());
  EXPECT_TRUE(platform::CodeCamera::shared()->isRunning());
  delegate->throwOnResult = false;
  deliver({MetadataObject::of({T::QR, "NEXT"})});
  ASSERT_EQ(delegate->reported.size(), 3u);
  EXPECT_EQ(delegate->reported[2].text, "NEXT");
}

// The background stops scanning; the foreground starts it again, also after a code stopped it,
// but only for a scanner in the window: one under a pushed screen stays off.
TEST_F(ScannerTest, TheForegroundStartsOnlyAScannerInTheWindow) {
  auto scanner = show();
  post(platform::kApplicationDidEnterBackgroundNotification);
  EXPECT_FALSE(scanner->isRunning());
  post(platform::kApplicationWillEnterForegroundNotification);
  EXPECT_TRUE(scanner->isRunning());

  deliver({MetadataObject::of({T::QR, "READ"})});
  EXPECT_FALSE(scanner->isRunning());
  post(platform::kApplicationDidEnterBackgroundNotification);
  post(platform::kApplicationWillEnterForegroundNotification);
  EXPECT_TRUE(scanner->isRunning());

  push(std::make_shared<platform::ViewController>());
  EXPECT_FALSE(scanner->isRunning());
  post(platform::kApplicationDidEnterBackgroundNotification);
  post(platform::kApplicationWillEnterForegroundNotification);
  EXPECT_FALSE(scanner->isRunning());
  EXPECT_FALSE(platform::CodeCamera::shared()->isRunning());
  nav->popViewController(false);
  settle();
  EXPECT_TRUE(scanner->isRunning());
}

// Codes drawn as pictures, read through the camera: inside the region they are reported, outside
// it they are not.
TEST_F(ScannerTest, PicturesAreReadInsideTheRegionOnly) {
  delegate->region = {10, 60, 300, 240};
  struct Case {
    const char* name;
    platform::Image picture;
    platform::Point centre;
    std::optional<T> read;
  };
  const std::vector<Case> cases = {
      {"qr inside", scantest::qrPicture("1234-5678"), {160, 180}, T::QR},
      {"qr below the region", scantest::qrPicture("1234-5678"), {160, 420}, std::nullopt},
      {"code 128 inside", scantest::code128Picture("8800-1234", 260, 80), {160, 180}, T::Code128},
      // Its bars run down the picture: cut across them, it cannot be read.
      {"code 128 across the region's side", scantest::code128Picture("8800-1234", 260, 80), {300, 180}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    delegate->reported.clear();
    auto scanner = show();
    const auto frame = scantest::frameOfView(*scanner->view(), c.picture, c.centre);
    platform::CodeCamera::shared()->showScene(frame);
    settle();
    if (c.read) {
      ASSERT_EQ(delegate->reported.size(), 2u);
      EXPECT_EQ(delegate->reported[1].type, *c.read);
      EXPECT_EQ(delegate->reported[1].text, c.name[0] == 'q' ? "1234-5678" : "8800-1234");
    } else {
      EXPECT_TRUE(delegate->reported.empty());
      EXPECT_TRUE(scanner->isRunning());
    }
    nav->popViewController(false);
    settle();
  }
}

// Without camera access the alert shows, scanning is on, and no code is ever reported.
TEST_F(ScannerTest, WithoutCameraAccessNothingIsRead) {
  platform::CameraSource::shared()->setAuthorization(platform::MediaAuthorization::Denied);
  auto scanner = show();
  const auto alert = mztest::ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, MZDeviceAccess::kCameraDeniedMessage);
  EXPECT_TRUE(scanner->isRunning());
  EXPECT_EQ(platform::CodeCamera::shared()->showFrame(scantest::qrPicture("DARK")), 0u);
  deliver({MetadataObject::of({T::QR, "DARK"})});
  EXPECT_TRUE(delegate->reported.empty());
}

// The line sweeps from just above the frame down through it, one pass in the delegate's time
// (3.5 seconds without an answer), again and again; clearing puts it back.
TEST_F(ScannerTest, TheLineSweepsOnTheLoopClock) {
  for (const std::optional<double> duration : {std::optional<double>(2.0), std::optional<double>()}) {
    SCOPED_TRACE(duration ? "2 s" : "default");
    delegate->duration = duration;
    auto scanner = show();
    auto frame = scanner->scanView();
    const double pass = duration.value_or(3.5);
    EXPECT_EQ(frame->scanDuration(), pass);
    const auto start = frame->scannerDefaultFrame();
    EXPECT_EQ(start.y(), -start.height());
    EXPECT_EQ(start.x(), (frame->frame().width() - start.width()) / 2);
    EXPECT_LT(start.width(), frame->frame().width());
    mztest::ui::advance(pass / 2);
    EXPECT_NEAR(frame->scanner()->frame().y(), start.y() + frame->frame().height() / 2, 6);
    mztest::ui::advance(pass / 2 + 0.2);
    EXPECT_LT(frame->scanner()->frame().y(), start.y() + frame->frame().height() / 5);  // a new pass began
    scanner->stopRunning();
    EXPECT_EQ(frame->scanner()->frame(), start);
    nav->popViewController(false);
    settle();
  }
}

TEST(ScanView, EachFrameGetsANewLineAndClips) {
  auto frame = MZScanView::initWithFrame(platform::Rect(10, 10, 280, 280));
  auto first = frame->scanner();
  EXPECT_EQ(first->superview(), frame);
  EXPECT_EQ(frame->framePicture()->frame(), platform::Rect(0, 0, 280, 280));
  frame->setFrame(platform::Rect(0, 0, 200, 200));
  EXPECT_FALSE(first->superview());
  EXPECT_EQ(frame->scanner()->superview(), frame);
  EXPECT_EQ(frame->scannerDefaultFrame().x(), (200 - frame->scanner()->frame().width()) / 2);
  auto holder = std::make_shared<platform::View>(platform::Rect(0, 0, 320, 480));
  holder->addSubview(frame);
  EXPECT_TRUE(frame->clipsToBounds());
}

class Bar : public MZWriteOffScanViewDelegate {
 public:
  int taps = 0;
  void rightBtnClickInWriteOffScanView() override { ++taps; }
};

TEST(WriteOffScanView, TheHintLiesUnderTheSquareAndBothBarButtonsAskForInput) {
  auto overlay = MZWriteOffScanView::initWithFrame(platform::Rect(0, 0, 320, 504), 100, 280);
  EXPECT_EQ(overlay->hintLabel()->frame(), platform::Rect(0, 400, 320, 44));
  EXPECT_EQ(overlay->hintLabel()->text(), "将二维码放入框内，即可自动扫描验证");
  EXPECT_EQ(overlay->bar()->frame(), platform::Rect(0, 440, 320, 64));
  EXPECT_EQ(overlay->manualInputButton()->center().x, 160);
  EXPECT_TRUE(mztest::ui::findByText(overlay, "手动输入"));
  EXPECT_TRUE(mztest::ui::tap(*overlay->manualInputButton()));  // no delegate: nothing happens
  auto bar = std::make_shared<Bar>();
  overlay->setDelegate(bar);
  EXPECT_TRUE(mztest::ui::tap(*overlay->manualInputButton()));
  EXPECT_TRUE(mztest::ui::tap(*overlay->bar()));
  EXPECT_EQ(bar->taps, 2);
}

}  // namespace
