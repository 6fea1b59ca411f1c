// Code verification driven as a person would: scanning and typing, each kind of page, failures
// and the scanner's restart, confirming on the verify page, and the records pages.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cards/MZAutoVerifyCardViewController.h"
#include "cards/MZInputVerifyCardViewController.h"
#include "cards/MZVerifyCardWebController.h"
#include "cards/MZVerityCardHttpHelper.h"
#include "orders/screens/MZOrderDetailWebController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/AnalyticsKit.h"
#include "platform/media/CodeCamera.h"
#include "platform/ui/Button.h"
#include "platform/ui/ApplicationNotifications.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZServerConfig.h"
#include "service/MZServiceEnvironment.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/orders/OrdersTestSupport.h"
#include "tests/scan/ScanTestSupport.h"
#include "tests/support/ui/NavigationStack.h"
#include "ui/MZNotificationManager.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

using nlohmann::json;
namespace ui = mztest::ui;

constexpr const char* kVerifyPath = "/gw/oauthentry/xsm.shop.scan.verifypage/1.0.0/get";
constexpr const char* kApplyPath = "/gw/oauthentry/mzv.trade.virtualcode/1.0.0/apply";
constexpr const char* kTradePath = "/gw/oauthentry/mzv.trade/1.0.0/get";
constexpr const char* kVerifyPagePath = "/v2/mzvapp/verifycard/verify";
constexpr const char* kTradePagePath = "/v2/mzvapp/trade/detail";
constexpr const char* kRecordsPath = "/v2/mzvapp/verifycard/list";

std::string page(const std::string& path) { return MZServerConfig::current().mobileWebBase + path; }

json verifyReply(const std::string& path, json type) {
  return {{"response", {{"verifypage_url", page(path)}, {"type", std::move(type)}}}};
}

std::string html(const std::string& title) {
  return "<html><head><title>" + title + "</title></head><body><p>" + title +
         "</p><a href=\"pelorajs://doAction?action=QRCode_consume_confirm\">确认使用</a></body></html>";
}

class VerifyTest : public accounttest::AccountTest, protected ui::NavigationStack {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    MZAutoVerifyCardViewController::registerScreens();
    MZWebViewController::registerScreens();
    MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
    showNavigationStack();
  }
  void TearDown() override {
    MZServiceEnvironment::setToast(nullptr);
    platform::Screen::main().setSize({320, 568});
    AccountTest::TearDown();
  }
  // The screen as the overview's grid opens it.
  void open() {
    auto made = platform::ScreenRegistry::shared().instantiate("Cards", "MZAutoVerifyCardViewController");
    ASSERT_TRUE(made);
    writeOff = std::dynamic_pointer_cast<MZAutoVerifyCardViewController>(*made);
    ASSERT_TRUE(writeOff);
    push(writeOff);
  }
  // A person holds a code up to the scanner.
  void scan(const platform::Image& picture) {
    platform::CodeCamera::shared()->showFrame(picture);
    settle();
  }
  void stubPages() {
    http->on("GET", kVerifyPagePath).reply(200, "text/html; charset=utf-8", html("验证卡券"));
  }
  std::vector<std::string> events() const {
    std::vector<std::string> names;
    for (const auto& e : platform::AnalyticsKit::shared()->events()) names.push_back(e.name);
    return names;
  }
  std::shared_ptr<MZVerifyCardWebController> verifyPage() const {
    return std::dynamic_pointer_cast<MZVerifyCardWebController>(top());
  }
  std::shared_ptr<MZAutoVerifyCardViewController> writeOff;
};

TEST_F(VerifyTest, TheWriteOffScreenScansInASquareUnderItsHint) {
  struct Case {
    double screenHeight, side;
  };
  for (const auto& c : {Case{568, 280}, Case{480, 200}}) {
    SCOPED_TRACE(c.screenHeight);
    platform::Screen::main().setSize({320, c.screenHeight});
    showNavigationStack();
    open();
    EXPECT_EQ(writeOff->title(), "验证");
    ASSERT_TRUE(writeOff->navigationItem().rightBarButtonItem());
    auto records = std::dynamic_pointer_cast<platform::Button>(writeOff->navigationItem().rightBarButtonItem()->customView());
    ASSERT_TRUE(records);
    EXPECT_EQ(records->currentTitle(), "验证记录");
    ASSERT_TRUE(writeOff->scanVC);
    EXPECT_EQ(writeOff->scanVC->parentViewController(), writeOff);
    EXPECT_TRUE(writeOff->scanVC->isRunning());
    EXPECT_EQ(writeOff->scanVC->detectedTypes(), platform::CodeCamera::availableTypes());
    const double W = writeOff->view()->frame().width(), H = writeOff->view()->frame().height();
    const double top = std::max(0.0, (H - c.side) / 3 - 64);
    EXPECT_EQ(writeOff->scanVC->qrcodeFrame(), platform::Rect((W - c.side) / 2, 64 + top, c.side, c.side));
    EXPECT_EQ(writeOff->writeOffScanView->hintLabel()->frame().y(), top + c.side + 20);
    // What a person sees: the whole square below the navigation bar, the hint under it and the
    // manual-input bar at the window's foot.
    auto square = writeOff->scanVC->scanView();
    EXPECT_GE(ui::windowTop(*square), ui::windowBottom(*nav->navigationBar()));
    EXPECT_GT(ui::windowTop(*writeOff->writeOffScanView->hintLabel()), ui::windowBottom(*square));
    EXPECT_EQ(ui::windowBottom(*writeOff->writeOffScanView->bar()), H);
    EXPECT_EQ(writeOff->scanVC->scanView()->scanDuration(), 3.5);
    nav->popViewController(false);
    settle();
  }
}

// Type 1 opens the trade's page with the cleaned code as its number; type 2 (as a number or as
// text) the verify page with the code as read. Each success is recorded.
TEST_F(VerifyTest, AScannedCodeOpensThePageOfItsType) {
  struct Case {
    const char* name;
    platform::Image picture;
    std::string read;
    json type;
  };
  const std::vector<Case> cases = {
      {"a trade's qr code", scantest::qrPicture("E2026-0101"), "E2026-0101", 1},
      {"a voucher's qr code", scantest::qrPicture("1234-5678-9012"), "1234-5678-9012", 2},
      {"a member card's code 128, type as text", scantest::code128Picture("8800-1234"), "8800-1234", "2"},
  };
  auto trade = orderstest::tradeJson(0);
  trade["tid"] = "E20260101";
  http->on("POST", kTradePath).json({{"response", {{"trade", trade}}}});
  http->on("GET", kTradePagePath).reply(200, "text/html; charset=utf-8", html("订单详情"));
  stubPages();
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.type == 1 ? kTradePagePath : kVerifyPagePath;
    http->on("POST", kVerifyPath).json(verifyReply(path, c.type)).once();
    http->forgetRequests();
    scan(c.picture);
    const auto sent = requestsTo(kVerifyPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].parameters().at("code"), MZVerityCardHttpHelper::replaceInvalidCharWithCardNumber(c.read));
    EXPECT_EQ(sent[0].parameters().at("verify_type"), "scan");
    EXPECT_FALSE(writeOff->scanVC->isRunning());
    if (c.type == 1) {
      auto shown = std::dynamic_pointer_cast<MZOrderDetailWebController>(top());
      ASSERT_TRUE(shown);
      EXPECT_EQ(shown->orderTid, "E20260101");
      EXPECT_TRUE(shown->openJSBridge());
      EXPECT_NE(shown->url().find("access_token=tok"), std::string::npos);
    } else {
      auto shown = verifyPage();
      ASSERT_TRUE(shown);
      EXPECT_EQ(shown->scanResult, c.read);
      EXPECT_NE(shown->url().find("access_token=tok"), std::string::npos);
    }
    EXPECT_EQ(writeOff->navigationItem().backBarButtonItem()->title(), "");
    EXPECT_EQ(events().back(), "scan_qrcode_verification_success");
    // Coming back, the scanner runs again.
    nav->popViewController(false);
    settle();
    EXPECT_TRUE(writeOff->scanVC->isRunning());
  }
  EXPECT_EQ(events().size(), 3u);
}

// A failed call says why and starts the scanner again at once; so does a page of a kind this
// client cannot open, which is recorded as a success of the call.
TEST_F(VerifyTest, AFailureSaysWhyAndScanningResumes) {
  struct Case {
    const char* name;
    std::function<void(mztest::ScriptedTransport::Stub&)> reply;
    std::string toast;
    bool recorded;
  };
  const std::vector<Case> cases = {
      {"refused by the platform",
       [](auto& s) { s.json({{"error_response", {{"code", 41002}, {"msg", "验证码不存在"}}}}); }, "验证码不存在", false},
      {"no connection", [](auto& s) { s.fail(-1009, "offline"); }, "服务器请求错误", false},
      {"an address without a type", [](auto& s) { s.json({{"response", {{"verifypage_url", page(kVerifyPagePath)}}}}); },
       "服务器请求错误", false},
      {"a page of another kind", [](auto& s) { s.json(verifyReply(kVerifyPagePath, 3)); }, "服务器请求错误", true},
  };
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = events().size();
    c.reply(http->on("POST", kVerifyPath).once());
    scan(scantest::qrPicture("0000-1111"));
    EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
    EXPECT_EQ(top(), writeOff);
    EXPECT_TRUE(writeOff->scanVC->isRunning());
    EXPECT_EQ(events().size(), before + (c.recorded ? 1 : 0));
  }
}

// The person leaves before the answer comes: nothing is pushed anywhere; a failure still says so.
TEST_F(VerifyTest, AnAnswerAfterLeavingOpensNothing) {
  http->on("POST", kVerifyPath).json(verifyReply(kVerifyPagePath, 2)).hold().once();
  http->on("POST", kVerifyPath).json({{"error_response", {{"code", 41002}, {"msg", "验证码不存在"}}}}).hold().once();
  open();
  scan(scantest::qrPicture("1234"));
  ui::tapBack(*nav);
  settle();
  http->releaseHeld();
  settle();
  EXPECT_EQ(top(), root);
  open();
  scan(scantest::qrPicture("1234"));
  nav->popViewController(false);
  writeOff.reset();
  settle();
  http->releaseHeld();
  settle();
  EXPECT_EQ(top(), root);
  EXPECT_EQ(toasts(), std::vector<std::string>{"验证码不存在"});
}

// Confirming on the verify page applies the code as read: a used code says so and "确定" goes
// back to the scanner, which runs; a code the platform did not use says it failed and the page
// stays; a failed call shows its text.
TEST_F(VerifyTest, ConfirmingAppliesTheCodeAsRead) {
  struct Case {
    const char* name;
    json reply;
    std::optional<std::string> toast;
  };
  const std::vector<Case> cases = {
      {"used", {{"response", true}}, std::nullopt},
      {"not used", {{"response", false}}, "二维码使用失败"},
      {"refused", {{"error_response", {{"code", 41003}, {"msg", "该券码已使用"}}}}, "该券码已使用"},
  };
  stubPages();
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    http->on("POST", kVerifyPath).json(verifyReply(kVerifyPagePath, 2)).once();
    http->on("POST", kApplyPath).json(c.reply).once();
    http->forgetRequests();
    scan(scantest::qrPicture("1234-5678"));
    auto shown = verifyPage();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->webview()->document().title(), "验证卡券");
    // The page's confirm link makes the bridge's request.
    ASSERT_TRUE(shown->webview()->clickLink(0));
    settle();
    const auto applied = requestsTo(kApplyPath);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].parameters().at("code"), "1234-5678");
    if (c.toast) {
      EXPECT_FALSE(ui::visibleAlert());
      EXPECT_EQ(toasts(), std::vector<std::string>{*c.toast});
      EXPECT_EQ(top(), shown);
      nav->popViewController(false);
      settle();
      continue;
    }
    auto alert = ui::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, "二维码使用成功");
    EXPECT_TRUE(ui::pressAlertButton("确定"));
    settle();
    EXPECT_EQ(top(), writeOff);
    EXPECT_TRUE(writeOff->scanVC->isRunning());
  }
}

// The page's own actions work as on every web page; other actions do nothing.
TEST_F(VerifyTest, TheVerifyPageAnswersItsActionsOnly) {
  stubPages();
  http->on("POST", kVerifyPath).json(verifyReply(kVerifyPagePath, 2));
  open();
  scan(scantest::qrPicture("1234"));
  auto shown = verifyPage();
  ASSERT_TRUE(shown);
  shown->webview()->receiveNavigation("pelorajs://doAction?action=QRCode_consume_confirmed");
  shown->webview()->receiveNavigation("pelorajs://doAction?action=scan");
  settle();
  EXPECT_TRUE(requestsTo(kApplyPath).empty());
  EXPECT_EQ(top(), shown);
  shown->webview()->receiveNavigation("pelorajs://doAction?action=back");
  settle();
  EXPECT_EQ(top(), writeOff);
}

// Entering the foreground under a page the scanner opened leaves it off: it would read codes
// unseen and push pages from a screen not in front.
TEST_F(VerifyTest, TheForegroundLeavesTheScannerOffUnderAPage) {
  stubPages();
  http->on("POST", kVerifyPath).json(verifyReply(kVerifyPagePath, 2));
  open();
  scan(scantest::qrPicture("1234"));
  ASSERT_TRUE(verifyPage());
  platform::NotificationCenter::defaultCenter().post(platform::kApplicationDidEnterBackgroundNotification);
  platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillEnterForegroundNotification);
  settle();
  EXPECT_FALSE(writeOff->scanVC->isRunning());
  scan(scantest::qrPicture("5678"));
  EXPECT_EQ(requestsTo(kVerifyPath).size(), 1u);
}

// Typing: the field shows what the code holds; an empty code is refused; a code of blanks is sent
// as it is; the page opens with the code as typed.
TEST_F(VerifyTest, ATypedCodeIsVerifiedLikeAScannedOne) {
  stubPages();
  http->on("POST", kVerifyPath).json(verifyReply(kVerifyPagePath, 2)).once();
  http->on("POST", kVerifyPath).json({{"error_response", {{"code", 41002}, {"msg", "验证码不存在"}}}}).once();
  open();
  ASSERT_TRUE(ui::tap(*writeOff->writeOffScanView->manualInputButton()));
  settle();
  EXPECT_FALSE(writeOff->scanVC->isRunning());
  auto input = std::dynamic_pointer_cast<MZInputVerifyCardViewController>(top());
  ASSERT_TRUE(input);
  EXPECT_EQ(input->title(), "输入验证码");
  EXPECT_EQ(input->cardNumberTxtField->placeholder(), "请输入优惠券码或会员卡号");

  ASSERT_TRUE(ui::tapButton("验证", input->view()));
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"验证码不允许为空"});
  EXPECT_TRUE(requestsTo(kVerifyPath).empty());

  ASSERT_TRUE(ui::type(*input->cardNumberTxtField, "1234-56789"));
  EXPECT_EQ(input->cardNumberTextStr(), "1234-56789");
  ASSERT_TRUE(ui::eraseText(*input->cardNumberTxtField));
  EXPECT_EQ(input->cardNumberTextStr(), "");
  ASSERT_TRUE(ui::type(*input->cardNumberTxtField, "1234-5678"));
  EXPECT_EQ(input->cardNumberTextStr(), "1234-5678");
  EXPECT_EQ(input->cardNumberTxtField->text(), "1234-5678");
  ASSERT_TRUE(ui::tapButton("验证", input->view()));
  settle();
  auto shown = verifyPage();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->scanResult, "1234-5678");
  auto sent = requestsTo(kVerifyPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].parameters().at("code"), "12345678");
  EXPECT_EQ(sent[0].parameters().at("verify_type"), "manual");

  nav->popViewController(false);
  settle();
  ASSERT_TRUE(ui::eraseText(*input->cardNumberTxtField));
  ASSERT_TRUE(ui::type(*input->cardNumberTxtField, "  "));
  ASSERT_TRUE(ui::tapButton("验证", input->view()));
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"验证码不存在"});
  sent = requestsTo(kVerifyPath);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].parameters().at("code"), "  ");
  EXPECT_EQ(top(), input);
}

// The records page: from the scanner the records address as it is, from the typing screen with
// the token parameters added once more.
TEST_F(VerifyTest, BothScreensOpenTheRecords) {
  http->on("GET", kRecordsPath).reply(200, "text/html; charset=utf-8", "<title>验证记录</title>");
  open();
  ASSERT_TRUE(ui::tap(*writeOff->navigationItem().rightBarButtonItem()));
  settle();
  auto records = std::dynamic_pointer_cast<MZOrderDetailWebController>(top());
  ASSERT_TRUE(records);
  EXPECT_EQ(records->url(), MZURLHelper::verifyCardListURL());
  EXPECT_FALSE(writeOff->scanVC->isRunning());
  nav->popViewController(false);
  settle();
  EXPECT_TRUE(writeOff->scanVC->isRunning());

  ASSERT_TRUE(ui::tap(*writeOff->writeOffScanView->bar()));
  settle();
  auto input = std::dynamic_pointer_cast<MZInputVerifyCardViewController>(top());
  ASSERT_TRUE(input);
  ASSERT_TRUE(ui::tap(*input->navigationItem().rightBarButtonItem()));
  settle();
  auto twice = std::dynamic_pointer_cast<MZWebViewController>(top());
  ASSERT_TRUE(twice);
  EXPECT_FALSE(std::dynamic_pointer_cast<MZOrderDetailWebController>(twice));
  EXPECT_EQ(twice->url(), *MZURLHelper::addTokenToURL(MZURLHelper::verifyCardListURL()));
}

}  // namespace
