#include <gtest/gtest.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "orders/screens/MZOrderSendController.h"
#include "orders/screens/OrderSendQrcodeViewController.h"
#include "platform/media/CodeCamera.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ScreenText.h"
#include "ui/MZQRCodeViewController.h"
#include "tests/orders/screens/TradeScreensTestSupport.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;
using orderstest::gateway;
using orderstest::item;
using orderstest::tradeReply;
using orderstest::tradeWith;

platform::Image qrPicture(const std::string& text) {
  auto picture = MZQRCodeViewController::p_drawQRCodeWithString(text, 300);
  EXPECT_TRUE(picture) << picture.error().describe();
  return picture ? *picture : platform::Image();
}

// A waybill's label as the camera sees it: the code drawn by a barcode writer in black on white
// paper, off the frame's corner.
platform::Image labelPicture(ZXing::BarcodeFormat format, const std::string& text, int width = 360, int height = 120) {
  const auto bits = ZXing::MultiFormatWriter(format).setMargin(10).encode(text, width, height);
  platform::Image picture(bits.width() + 60, bits.height() + 40, 1, platform::Color::whiteColor());
  for (int y = 0; y < bits.height(); ++y) {
    for (int x = 0; x < bits.width(); ++x) {
      if (bits.get(x, y)) picture.setPixel(x + 35, y + 20, platform::Color::black());
    }
  }
  return picture;
}

class ExpressScannerTest : public orderstest::TradeScreenTest {
 protected:
  void SetUp() override {
    TradeScreenTest::SetUp();
    http->on("POST", gateway(orderstest::kTradeGet)).json(tradeReply(tradeWith("E1", json::array({item(1001, 1)}))));
    screen = std::make_shared<MZOrderSendController>();
    screen->setOrder_tid("E1");
    nav->pushViewController(screen, true);
    settle();
    ASSERT_TRUE(ui::type(*screen->oddNumberTF, "OLD"));
    // The scan button shows its picture alone and is named for reading.
    std::shared_ptr<platform::Button> scan;
    for (const auto& b : platform::findViews<platform::Button>(screen->tableView))
      if (platform::accessibility::label(*b) == "扫描") scan = b;
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->currentTitle(), "");
    ASSERT_TRUE(scan->tap());
    settle();
    auto flow = std::dynamic_pointer_cast<platform::NavigationController>(root->presentedViewController());
    ASSERT_TRUE(flow);
    scanner = std::dynamic_pointer_cast<OrderSendQrcodeViewController>(flow->viewControllers().front());
    ASSERT_TRUE(scanner);
  }
  // The camera sees the picture; its report and the hand-over come on later turns of the loop.
  void show(const platform::Image& picture) {
    platform::CodeCamera::shared()->showFrame(picture);
    settle();
  }
  std::shared_ptr<MZOrderSendController> screen;
  std::shared_ptr<OrderSendQrcodeViewController> scanner;
};

TEST_F(ExpressScannerTest, AReadCodeFillsTheNumberBeforeTheMerchantAnswers) {
  EXPECT_TRUE(scanner->isRunning());
  // Its bar says what it is for, not the class it is made of.
  const auto printed = platform::screen::ScreenText::capture().text();
  EXPECT_EQ(printed.substr(0, printed.find('\n')), "[1 取消]  << 扫描快递单号 >>");
  EXPECT_TRUE(ui::findByText(scanner->view(), "将条码放入框内，即可自动扫描"));
  const auto frame = scanner->scanView()->frame();
  EXPECT_EQ(frame.width(), 280);
  EXPECT_EQ(frame.x(), (scanner->view()->bounds().width() - 280) / 2);
  show(qrPicture("SF1234567890"));
  EXPECT_FALSE(scanner->isRunning());
  EXPECT_EQ(screen->oddNumberTF->text(), "SF1234567890");
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "你扫到了一个帅气的码\n\nSF1234567890");

  ASSERT_TRUE(ui::pressAlertButton("重试"));  // scan again: the next code replaces the first
  settle();
  EXPECT_TRUE(scanner->isRunning());
  show(qrPicture("YT987"));
  EXPECT_EQ(screen->oddNumberTF->text(), "YT987");
  ASSERT_TRUE(ui::pressAlertButton("使用"));
  settle();
  EXPECT_FALSE(presenting());
}

// Express numbers are printed as Code 128 (letters and digits, or long runs of digits); some
// labels carry Aztec. Each fills the number.
TEST_F(ExpressScannerTest, AWaybillLabelFillsTheNumber) {
  struct Case {
    ZXing::BarcodeFormat format;
    std::string number;
    int height;
  };
  const std::vector<Case> cases = {
      {ZXing::BarcodeFormat::Code128, "SF1234567890123", 120},
      {ZXing::BarcodeFormat::Code128, "773012345678901", 120},
      {ZXing::BarcodeFormat::Aztec, "YT9876543210", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    ASSERT_TRUE(scanner->isRunning());
    show(labelPicture(c.format, c.number, 200, c.height));
    EXPECT_EQ(screen->oddNumberTF->text(), c.number);
    ASSERT_TRUE(ui::pressAlertButton("重试"));
    settle();
  }
}

TEST_F(ExpressScannerTest, NothingReadOrCancelledLeavesTheNumber) {
  show(platform::Image(300, 300, 1, platform::Color::whiteColor()));
  EXPECT_TRUE(scanner->isRunning());
  EXPECT_FALSE(ui::visibleAlert());
  ASSERT_TRUE(ui::tap(*scanner->navigationItem().leftBarButtonItem()));
  settle();
  EXPECT_FALSE(presenting());
  EXPECT_FALSE(platform::CodeCamera::shared()->isRunning());
  show(qrPicture("LATE"));  // the camera is off: nothing more arrives
  EXPECT_EQ(screen->oddNumberTF->text(), "OLD");
}

TEST(CodeCamera, ReadsOnlyTheAllowedTypes) {
  const auto picture = qrPicture("12345");
  using T = platform::MachineCodeType;
  const auto qr = platform::CodeCamera::readCodes(picture, {T::QR});
  ASSERT_EQ(qr.size(), 1u);
  EXPECT_EQ(qr[0].text, "12345");
  EXPECT_EQ(qr[0].type, T::QR);
  EXPECT_TRUE(platform::CodeCamera::readCodes(picture, {T::Code128, T::EAN13}).empty());
  EXPECT_TRUE(platform::CodeCamera::readCodes(platform::Image(), {T::QR}).empty());
}

// Every type the scanner asks for is read, and only when asked for. Code 39 whose last character
// is the mod-43 check of the rest is reported as Code 39 mod 43 when that is allowed.
TEST(CodeCamera, ReadsEveryListedTypeOnlyWhenAllowed) {
  using T = platform::MachineCodeType;
  using F = ZXing::BarcodeFormat;
  const std::vector<T> all = {T::Aztec, T::Code128, T::Code39, T::Code39Mod43, T::EAN13, T::EAN8, T::PDF417, T::QR};
  EXPECT_EQ(platform::CodeCamera::availableTypes(), all);
  struct Case {
    const char* name;
    F format;
    std::string text;
    std::vector<T> allowed;
    std::optional<T> read;
  };
  const std::vector<Case> cases = {
      {"aztec", F::Aztec, "YT9876543210", all, T::Aztec},
      {"aztec not asked for", F::Aztec, "YT9876543210", {T::QR, T::Code128}, std::nullopt},
      {"code 128", F::Code128, "SF1234567890123", all, T::Code128},
      {"code 128 not asked for", F::Code128, "SF1234567890123", {T::Aztec, T::EAN13}, std::nullopt},
      {"ean-13", F::EAN13, "6901234567892", all, T::EAN13},
      {"ean-8", F::EAN8, "96385074", all, T::EAN8},
      {"pdf417", F::PDF417, "ZTO 7312345678", all, T::PDF417},
      {"qr", F::QRCode, "https://example.com/t/1", all, T::QR},
      {"code 39 with its check", F::Code39, "ABCX", all, T::Code39Mod43},
      {"code 39 with its check, plain asked", F::Code39, "ABCX", {T::Code39}, T::Code39},
      {"code 39 without a check", F::Code39, "ABCD", all, T::Code39},
      {"code 39 without a check, mod 43 asked", F::Code39, "ABCD", {T::Code39Mod43}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool square = c.format == F::Aztec || c.format == F::QRCode;
    const auto codes = platform::CodeCamera::readCodes(labelPicture(c.format, c.text, square ? 200 : 360, square ? 200 : 120),
                                                       c.allowed);
    if (!c.read) {
      EXPECT_TRUE(codes.empty());
      continue;
    }
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].type, *c.read);
    EXPECT_EQ(codes[0].text, c.text);
  }
}

// A frame found by fuzzing makes the reader's Aztec detector throw: it reads as no code, and the
// camera goes on, instead of the exception ending the program. The bytes are the fuzzer's: the
// size, then grey level and alpha pairs, repeated.
TEST(CodeCamera, AFrameTheReaderThrowsOnHoldsNoCode) {
  const std::vector<std::uint8_t> bytes = {0xc5, 0xc5, 0xc5, 0xc5, 0xc5, 0xc5, 0xc5, 0xc5, 0xc5, 0xc5,
                                           0xc5, 0xc5, 0x00, 0xc0, 0xc5, 0xc5, 0xc5, 0xc5, 0xc5, 0xc5,
                                           0xc5, 0xc5, 0x3e, 0x04, 0xfe, 0xc0, 0x01, 0x0a};
  const int width = 1 + bytes[0] % 64;
  const int height = 1 + bytes[1] % 64;
  platform::Image frame(width, height);
  std::size_t at = 2;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double alpha = bytes[at + 1 < bytes.size() ? at + 1 : 2] / 255.0;
      frame.setPixel(x, y, platform::Color::white(bytes[at] / 255.0, alpha));
      at = at + 2 < bytes.size() ? at + 2 : 2;
    }
  }
  using T = platform::MachineCodeType;
  EXPECT_TRUE(platform::CodeCamera::readCodes(frame, {T::Aztec}).empty());
  EXPECT_TRUE(platform::CodeCamera::readCodes(frame, platform::CodeCamera::availableTypes()).empty());
}

}  // namespace
