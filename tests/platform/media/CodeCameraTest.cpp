// The camera as a code reader: what it reads of a frame (the region of interest in the device's
// turned space, the detected types), when it reads at all (running, camera access), and how it
// reports (one list a frame, on the main loop; objects that are not codes as they are).
#include <gtest/gtest.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/media/CameraSource.h"
#include "platform/media/CodeCamera.h"

using namespace platform;

namespace {

using T = MachineCodeType;
using F = ZXing::BarcodeFormat;

// A code drawn by a barcode writer, black on white paper, `side` pixels wide.
Image codePicture(F format, const std::string& text, int width, int height) {
  const auto bits = ZXing::MultiFormatWriter(format).setMargin(8).encode(text, width, height);
  Image picture(bits.width(), bits.height(), 1, Color::whiteColor());
  for (int y = 0; y < bits.height(); ++y) {
    for (int x = 0; x < bits.width(); ++x) {
      if (bits.get(x, y)) picture.setPixel(x, y, Color::black());
    }
  }
  return picture;
}

// A grey frame with pictures at pixel positions.
Image frameWith(int width, int height, const std::vector<std::pair<Image, Point>>& pictures) {
  Image frame(width, height, 1, Color::rgb255(128, 128, 128));
  for (const auto& [picture, at] : pictures) {
    for (int y = 0; y < picture.pixelHeight(); ++y) {
      for (int x = 0; x < picture.pixelWidth(); ++x) {
        frame.setPixel(static_cast<int>(at.x) + x, static_cast<int>(at.y) + y, picture.pixel(x, y));
      }
    }
  }
  return frame;
}

class CodeCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    camera = std::make_shared<CodeCamera>();
    camera->setAllowedTypes(CodeCamera::availableTypes());
    camera->setObjectsHandler([this](const std::vector<MetadataObject>& objects) { reports.push_back(objects); });
    camera->startRunning();
  }
  void TearDown() override { CameraSource::setShared(nullptr); }
  // What the camera reported once the main loop turned.
  std::vector<std::vector<MetadataObject>> delivered() {
    RunLoop::main().runPending();
    return std::exchange(reports, {});
  }
  std::shared_ptr<CodeCamera> camera;
  std::vector<std::vector<MetadataObject>> reports;
};

// The region is given in the device's space, the picture turned a quarter: (x, y, w, h) is the
// pixel rectangle (y·W, x·H, h·W, w·H). A code is read only when it lies wholly inside.
TEST_F(CodeCameraTest, ReadsOnlyInsideTheRegionOfInterest) {
  constexpr int W = 600, H = 900;
  // The code lies in the lower left: pixels x 50 to 250, y 600 to 800.
  const auto frame = frameWith(W, H, {{codePicture(F::QRCode, "V-1001", 200, 200), {50, 600}}});
  struct Case {
    const char* name;
    Rect interest;
    std::size_t read;
  };
  const std::vector<Case> cases = {
      {"the whole frame", Rect(0, 0, 1, 1), 1},
      {"a square around the code", Rect(550.0 / H, 0, 300.0 / H, 300.0 / W), 1},
      {"the same square with x and y not exchanged", Rect(0, 550.0 / H, 300.0 / W, 300.0 / H), 0},
      {"the upper half", Rect(0, 0, 0.5, 1), 0},
      {"the lower half", Rect(0.5, 0, 0.5, 1), 1},
      {"half of the code", Rect(550.0 / H, 0, 300.0 / H, 150.0 / W), 0},
      {"nothing", Rect(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    camera->setRectOfInterest(c.interest);
    EXPECT_EQ(camera->showScene(frame), c.read);
    const auto got = delivered();
    ASSERT_EQ(got.size(), c.read);
    if (c.read) {
      ASSERT_EQ(got[0].size(), 1u);
      ASSERT_TRUE(got[0][0].code);
      EXPECT_EQ(got[0][0].code->text, "V-1001");
      EXPECT_EQ(got[0][0].code->type, T::QR);
    }
  }
}

// Only the detected types are read, and each code is named by our type.
TEST_F(CodeCameraTest, ReadsOnlyTheDetectedTypes) {
  const auto qr = frameWith(400, 400, {{codePicture(F::QRCode, "Q1", 200, 200), {100, 100}}});
  const auto bar = frameWith(500, 300, {{codePicture(F::Code128, "8800123456", 360, 120), {70, 90}}});
  struct Case {
    const char* name;
    const Image* frame;
    std::vector<T> detected;
    std::optional<T> read;
  };
  const std::vector<Case> cases = {
      {"qr among all", &qr, CodeCamera::availableTypes(), T::QR},
      {"code 128 among all", &bar, CodeCamera::availableTypes(), T::Code128},
      {"qr, only code 128 detected", &qr, {T::Code128}, std::nullopt},
      {"code 128, only qr detected", &bar, {T::QR, T::EAN13}, std::nullopt},
      {"qr, nothing detected", &qr, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    camera->setAllowedTypes(c.detected);
    camera->showScene(*c.frame);
    const auto got = delivered();
    if (!c.read) {
      EXPECT_TRUE(got.empty());
      continue;
    }
    ASSERT_EQ(got.size(), 1u);
    ASSERT_TRUE(got[0][0].code);
    EXPECT_EQ(got[0][0].code->type, *c.read);
  }
}

// Two codes in one frame are one report holding both, in the reader's order; nothing arrives
// before the main loop turns, and a camera stopped in between reports nothing.
TEST_F(CodeCameraTest, OneFrameIsOneReportOnTheMainLoop) {
  const auto frame = frameWith(500, 700, {{codePicture(F::QRCode, "TOP", 200, 200), {150, 40}},
                                          {codePicture(F::QRCode, "BOTTOM", 200, 200), {150, 440}}});
  EXPECT_EQ(camera->showScene(frame), 2u);
  EXPECT_TRUE(reports.empty());
  auto got = delivered();
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].size(), 2u);
  std::vector<std::string> texts = {got[0][0].code->text, got[0][1].code->text};
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"BOTTOM", "TOP"}));

  camera->showScene(frame);
  camera->stopRunning();
  EXPECT_TRUE(delivered().empty());
}

// Nothing is read while stopped, without camera access or without a camera; objects a test
// delivers follow the same rules and arrive as they are, codes or not.
TEST_F(CodeCameraTest, ReadsNothingStoppedOrWithoutAccess) {
  const auto frame = frameWith(400, 400, {{codePicture(F::QRCode, "A1", 200, 200), {100, 100}}});
  struct Case {
    const char* name;
    bool running;
    MediaAuthorization access;
    bool available;
    bool reads;
  };
  const std::vector<Case> cases = {
      {"running with access", true, MediaAuthorization::Authorized, true, true},
      {"stopped", false, MediaAuthorization::Authorized, true, false},
      {"access denied", true, MediaAuthorization::Denied, true, false},
      {"access not yet asked", true, MediaAuthorization::NotDetermined, true, false},
      {"no camera", true, MediaAuthorization::Authorized, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CameraSource::shared()->setAuthorization(c.access);
    CameraSource::shared()->setAvailable(c.available);
    c.running ? camera->startRunning() : camera->stopRunning();
    EXPECT_EQ(camera->showScene(frame), c.reads ? 1u : 0u);
    EXPECT_EQ(camera->deliverObjects({MetadataObject::face(), MetadataObject::of({T::EAN8, "96385074"})}), c.reads);
    const auto got = delivered();
    ASSERT_EQ(got.size(), c.reads ? 2u : 0u);
    if (c.reads) {
      ASSERT_EQ(got[1].size(), 2u);
      EXPECT_FALSE(got[1][0].code);
      EXPECT_EQ(got[1][0].kind, "face");
      EXPECT_EQ(got[1][1].code->text, "96385074");
    }
  }
}

// A picture held up to the camera lands inside the region whatever its place and shape, and is
// read there; outside that region the frame is plain grey.
TEST_F(CodeCameraTest, AHeldPictureIsReadInsideTheRegion) {
  const auto qr = codePicture(F::QRCode, "HELD-7", 240, 240);
  const auto bar = codePicture(F::Code128, "HELD-128", 360, 120);
  for (const Rect interest : {Rect(0, 0, 1, 1), Rect(0.2, 0.125, 0.5, 0.875), Rect(0.05, 0.6, 0.3, 0.35)}) {
    SCOPED_TRACE(interest.x());
    camera->setRectOfInterest(interest);
    for (const auto* picture : {&qr, &bar}) {
      const auto frame = camera->frameHolding(*picture);
      const auto region = camera->interestInPixels(frame.pixelWidth(), frame.pixelHeight());
      EXPECT_EQ(frame.pixel(0, 0), Color::rgb255(128, 128, 128));
      EXPECT_EQ(frame.pixel(static_cast<int>(region.midX()), static_cast<int>(region.y()) + 1), Color::rgb255(128, 128, 128));
      EXPECT_EQ(camera->showFrame(*picture), 1u);
      const auto got = delivered();
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0][0].code->text, picture == &qr ? "HELD-7" : "HELD-128");
    }
  }
}

}  // namespace
