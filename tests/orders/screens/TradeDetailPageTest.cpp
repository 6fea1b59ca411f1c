#include <gtest/gtest.h>

#include "customers/screens/MZContactInfoController.h"
#include "orders/MZCloseOrderViewController.h"
#include "orders/MZOrderChangePriceController.h"
#include "orders/MZOrderCommentViewController.h"
#include "orders/screens/MZOrderDetailWebController.h"
#include "orders/screens/MZOrderSendController.h"
#include "platform/foundation/UrlEncoding.h"
#include "web/MZURLHelper.h"
#include "tests/orders/screens/TradeScreensTestSupport.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;
using orderstest::gateway;
using orderstest::item;
using orderstest::kTradeGet;
using orderstest::tradeReply;
using orderstest::tradeWith;

constexpr const char* kPagePath = "/v2/mzvapp/order/detail";

class TradeDetailPageTest : public orderstest::TradeScreenTest {
 protected:
  void SetUp() override {
    TradeScreenTest::SetUp();
    http->on("GET", kPagePath).reply(200, "text/html; charset=utf-8", "<html><title>订单详情</title></html>");
  }
  // The number is set before the page is pushed, so the trade load belongs to opening the page; a
  // test that holds the reply must script it before calling this.
  std::shared_ptr<MZOrderDetailWebController> openWithNumber(const std::string& tid) {
    page = MZOrderDetailWebController::webViewWithUrl(MZURLHelper::orderDetailsURLWithId(tid), true);
    page->setOrderTid(tid);
    nav->pushViewController(page, true);
    settle();
    return page;
  }
  // What the page says through the bridge.
  void bridge(const std::string& command) {
    // A command travels as a navigation: its name stands where a host would, and its arguments
    // follow as a query.
    page->webview()->receiveNavigation("pelorajs://" + command);
    settle();
  }
  std::size_t pageLoads() {
    std::size_t n = 0;
    // The comparison adds 1 for each request whose address contains the page's path, so trade
    // loads through the gateway are not counted.
    for (const auto& r : http->requests()) n += r.url.find(kPagePath) != std::string::npos;
    return n;
  }
  std::shared_ptr<platform::ViewController> presentedRoot() {
    auto flow = std::dynamic_pointer_cast<platform::NavigationController>(nav->presentedViewController());
    return flow ? flow->viewControllers().front() : nullptr;
  }
  std::shared_ptr<MZOrderDetailWebController> page;
};

TEST_F(TradeDetailPageTest, OpenedWithATradeLoadsNothingAndWithANumberLoadsItOnce) {
  page = MZOrderDetailWebController::webViewWithUrl(MZURLHelper::orderDetailsURLWithId("E1"), true);
  auto trade = orderstest::trade("E1", "2026-01-01 08:00:00");
  // Handing over the whole trade instead of a number is what spares the load.
  page->setOrderModel(trade);
  nav->pushViewController(page, true);
  settle();
  bridge("putData?datatype=orderId&order_no=E1");  // the same number: nothing to load
  EXPECT_TRUE(sent(kTradeGet).empty());
  nav->popToRootViewController(false);
  settle();

  http->on("POST", gateway(kTradeGet)).json(tradeReply(tradeWith("E2", json::array())));
  openWithNumber("E2");
  ASSERT_EQ(sent(kTradeGet).size(), 1u);
  EXPECT_EQ(sent(kTradeGet)[0].at("tid"), "E2");
  ASSERT_TRUE(page->currentTrade());
  // The number is already loaded, so the page reporting it again must not ask a second time.
  bridge("putData?datatype=orderId&order_no=E2");
  EXPECT_EQ(sent(kTradeGet).size(), 1u);
}

// The page reports another number while the first load runs; the first reply comes last and must
// not become the trade the actions work on.
TEST_F(TradeDetailPageTest, AReplyForAnEarlierNumberIsDropped) {
  http->on("POST", gateway(kTradeGet)).once().hold().json(tradeReply(tradeWith("E1", json::array())));
  http->on("POST", gateway(kTradeGet)).once().hold().json(tradeReply(tradeWith("E2", json::array())));
  openWithNumber("E1");
  bridge("putData?datatype=orderId&order_no=E2");
  ASSERT_EQ(http->heldCount(), 2u);
  // Held replies are numbered in the order they were asked: 0 is E1 and 1 is E2. Once E2 is
  // released, E1 is still at 0.
  http->releaseHeldAt(1);  // E2 first
  settle();
  http->releaseHeldAt(0);  // then the stale E1
  settle();
  ASSERT_TRUE(page->currentTrade());
  EXPECT_EQ(page->currentTrade()->tid, "E2");
  // Both ways of reaching the trade have to agree, as an action working on either would otherwise
  // hit the wrong order.
  EXPECT_EQ(page->orderModel->tid, "E2");
}

// An action asked before the trade is in waits for it and then opens on that trade.
TEST_F(TradeDetailPageTest, ActionsBeforeTheTradeLoadsWaitForIt) {
  http->on("POST", gateway(kTradeGet)).once().hold().json(tradeReply(tradeWith("E1", json::array())));
  // The scripted replies are used in order: the first answers E1, and this one the later load of
  // E9.
  http->on("POST", gateway(kTradeGet)).once().hold().json(orderstest::gatewayError(40404, "订单不存在"));
  openWithNumber("E1");
  bridge("gotoNative?page=trade_change_price");
  EXPECT_FALSE(nav->presentedViewController());
  EXPECT_EQ(page->pendingPage(), "trade_change_price");
  http->on("GET", gateway("mzv.trade.price.lastupdate/1.0.0/get")).json(orderstest::gatewayError(50000, "没有改价记录"));
  // Only the E1 load is waiting here, as E9 has not been asked yet.
  http->releaseHeld();
  settle();
  auto price = std::dynamic_pointer_cast<MZOrderChangePriceController>(presentedRoot());
  ASSERT_TRUE(price);
  EXPECT_EQ(price->orderModel.tid, "E1");
  nav->dismissViewController(false);
  settle();
  // Empties the messages gathered so far, so that the comparison below sees only the one from the
  // failed load.
  toasts();

  // A failed load drops the waiting action: nothing opens on a trade that is not there.
  bridge("putData?datatype=orderId&order_no=E9");
  // E1 was loaded before, but the page now stands for E9, so the memo must wait for E9 rather than
  // open on the old trade.
  bridge("gotoNative?page=trade_memo");
  http->releaseHeld();
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"订单不存在"});
  EXPECT_FALSE(nav->presentedViewController());
  EXPECT_FALSE(page->pendingPage());
  // The earlier E1 does not come back after the failure either: the page is left without a trade.
  EXPECT_FALSE(page->currentTrade());
}

TEST_F(TradeDetailPageTest, NativeCallsOpenTheirScreensAndMarkTheReload) {
  http->on("POST", gateway(kTradeGet)).json(tradeReply(tradeWith("E1", json::array({item(1001, 1)}))));
  http->on("GET", gateway("mzv.trade.price.lastupdate/1.0.0/get")).json(orderstest::gatewayError(50000, "没有改价记录"));
  openWithNumber("E1");
  // Taken after opening, so the page's first load is not counted among the reloads.
  const auto loadsBefore = pageLoads();
  struct Case {
    const char* page;
    std::function<bool()> opened;
  };
  const std::vector<Case> cases = {
      {"trade_change_price", [&] { return std::dynamic_pointer_cast<MZOrderChangePriceController>(presentedRoot()) != nullptr; }},
      {"trade_close", [&] { return std::dynamic_pointer_cast<MZCloseOrderViewController>(presentedRoot()) != nullptr; }},
      {"trade_memo", [&] { return std::dynamic_pointer_cast<MZOrderCommentViewController>(presentedRoot()) != nullptr; }},
      {"trade_send_goods", [&] { return std::dynamic_pointer_cast<MZOrderSendController>(top()) != nullptr; }},
      {"trade_user", [&] { return std::dynamic_pointer_cast<MZContactInfoController>(top()) != nullptr; }},
  };
  std::size_t reloads = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    // The fixture trade's buyer: fan id -1, a WeChat fan.
    if (std::string(c.page) == "trade_user") scriptProfileLoads(-1, 0, 1, "weixin");
    bridge(std::string("gotoNative?page=") + c.page);
    // The mark is set when the command is handled, before the user leaves; coming back uses it up.
    EXPECT_TRUE(page->reloadWhenViewWillAppear);
    EXPECT_TRUE(c.opened());
    // Presented screens are dismissed and pushed ones popped. Both ways must bring the page back
    // on screen and cause exactly one load: after the third case the count is loadsBefore + 3.
    if (nav->presentedViewController()) nav->dismissViewController(false);
    if (top() != page) nav->popToViewController(page, false);
    settle();
    ++reloads;
    EXPECT_EQ(pageLoads(), loadsBefore + reloads);  // back on screen: the page loads again, once
    EXPECT_FALSE(page->reloadWhenViewWillAppear);
  }
  page->viewWillAppear(false);  // appearing again without a call: no reload
  settle();
  EXPECT_EQ(pageLoads(), loadsBefore + reloads);
  bridge("gotoNative?page=cashier_manage");  // not a trade page: nothing opens, the mark is set
  EXPECT_EQ(top(), page);
  EXPECT_FALSE(nav->presentedViewController());
  EXPECT_TRUE(page->reloadWhenViewWillAppear);
}

TEST_F(TradeDetailPageTest, WebPagesGetTheTokenAndTheShop) {
  http->on("POST", gateway(kTradeGet)).json(tradeReply(tradeWith("E1", json::array())));
  http->on("GET", "/express").reply(200, "text/html", "<html></html>");
  openWithNumber("E1");
  const std::string logistics = "http://127.0.0.1:8084/express?no=1";
  // The address is itself an argument, so it is encoded to keep its own ? and = from mixing with
  // those of the command.
  bridge("gotoWebview?page=trade_logistics&url=" + platform::percentEncode(logistics));
  auto web = std::dynamic_pointer_cast<MZWebViewController>(top());
  ASSERT_TRUE(web);
  EXPECT_NE(web, page);
  // Both values are looked for in the address actually loaded, as the address sent by the page had
  // neither.
  EXPECT_NE(web->loadUrl().find("access_token="), std::string::npos);
  EXPECT_NE(web->loadUrl().find("mzv_id="), std::string::npos);
  nav->popToViewController(page, false);
  settle();
  // The same address under another page name opens nothing, so it is the name that decides. The
  // mark for a reload is set even so.
  bridge("gotoWebview?page=other&url=" + platform::percentEncode(logistics));
  EXPECT_EQ(top(), page);
  EXPECT_TRUE(page->reloadWhenViewWillAppear);
}

}  // namespace
