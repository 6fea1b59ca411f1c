#include <gtest/gtest.h>

#include "orders/screens/MZOrderSendController.h"
#include "orders/screens/OrderSendQrcodeViewController.h"
#include "platform/media/CodeCamera.h"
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
    ASSERT_TRUE(ui::tapButton("扫描", screen->tableView));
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

}  // namespace
