/*
 * Drives the trade notification settings screen and its two sub-screens, automatic closing and
 * payment urging, through taps and typing against scripted gateway replies. A test scripts the get
 * reply first, then calls open(), which loads the settings on push; openClosing() and openUrging()
 * select rows of that open screen, so they come after it. What is checked is the visible state on
 * one side (labels, switches, alerts, toasts, the top controller) and the recorded requests on the
 * other, since several cases turn on a request not being sent.
 */
#include <gtest/gtest.h>

#include "account/MZKeyChainController.h"
#include "orders/MZTradeNotifyController.h"
#include "tests/orders/OrderScreensTestSupport.h"
#include "tests/support/SessionSupport.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;
using orderstest::gateway;
using orderstest::OrderScreenTest;

constexpr const char* kGet = "mzv.trading.setting/1.0.0/get";
constexpr const char* kUpdate = "mzv.trading.setting/1.0.0/update";

// Closing is off but still carries 30 minutes, and urging is on with 10, so a test can tell a
// value hidden by its switch from one that is missing. Only the pay-success notice varies.
json settings(bool paySuccess) {
  return {{"response",
           {{"is_auto_cancel", false}, {"auto_cancel_minutes", 30}, {"is_auto_urge", true}, {"auto_urge_minutes", 10},
            {"is_send_pay_success", paySuccess}, {"is_send_when_deliver", false}, {"is_send_feedback", false}}}};
}

// A senior admin's settings; customer service sees them under a cover.
class TradeSettingsTest : public OrderScreenTest {
 protected:
  // The level is stored after the base set-up and before a screen opens.
  // CustomerServiceChangesNothing stores 2 over it before its own open().
  void SetUp() override {
    OrderScreenTest::SetUp();
    mztest::storeLevel(1);
  }
  // Replaces the shared screen and settles, so the load has been answered when this returns. The
  // get reply has to be scripted before the call.
  std::shared_ptr<MZTradeNotifyController> open() {
    screen = std::make_shared<MZTradeNotifyController>();
    nav->pushViewController(screen, true);
    settle();
    return screen;
  }
  // Section 0 holds automatic closing. The cast gives null when the row did not bring that
  // controller to the top, which is why callers assert the result before using it.
  std::shared_ptr<MZAutoCancelController> openClosing() {
    ui::selectRow(*screen->tableView, {0, 0});
    settle();
    return std::dynamic_pointer_cast<MZAutoCancelController>(nav->viewControllers().back());
  }
  // The same path for section 1, urging; null again means another controller is on top.
  std::shared_ptr<MZPressPayController> openUrging() {
    ui::selectRow(*screen->tableView, {1, 0});
    settle();
    return std::dynamic_pointer_cast<MZPressPayController>(nav->viewControllers().back());
  }
  std::shared_ptr<MZTradeNotifyController> screen;
};

TEST_F(TradeSettingsTest, TheSettingsShowAsLoaded) {
  http->on("POST", gateway(kGet)).json(settings(true));
  open();
  EXPECT_EQ(screen->title(), "交易和物流通知");
  // is_auto_cancel is false, so the 30 minutes in the reply do not show; urging is on, so its 10
  // minutes do.
  EXPECT_EQ(screen->autoCancelLB->text(), "未启用");
  EXPECT_EQ(screen->urgeLB->text(), "下单10分钟后");
  EXPECT_TRUE(screen->paySuccessSW->isOn());
  EXPECT_FALSE(screen->deliverSW->isOn());
  EXPECT_TRUE(ui::findByText(screen->tableView, "订单发货后，通过短信/微信向买家发送提醒"));
}

// A state reads at the row's right, its last word just before the arrow, clear of the caption:
// the picture shows ink in the strip before the arrow and white between the caption and it.
TEST_F(TradeSettingsTest, TheStatesLieAtTheRightBeforeTheArrow) {
  http->on("POST", gateway(kGet)).json(settings(true));
  open();
  const auto picture = screen->view()->renderImage(1);
  const double width = screen->view()->bounds().width();
  // Looks at x from fromX up to but not including toX, and leaves out 14 points at the top and
  // bottom of the row so that its edges do not count. The first pixel that is not white ends the
  // search.
  auto inkBetween = [&](const platform::Rect& row, double fromX, double toX) {
    for (int x = static_cast<int>(fromX); x < static_cast<int>(toX); ++x)
      for (int y = static_cast<int>(row.minY()) + 14; y < static_cast<int>(row.maxY()) - 14; ++y)
        if (picture->pixel(x, y) != platform::Color::whiteColor()) return true;
    return false;
  };
  for (long section : {0L, 1L}) {
    SCOPED_TRACE(section);
    auto row = screen->tableView->cellForRow({section, 0});
    ASSERT_TRUE(row);
    // The row's frame is in the table's coordinates, while the picture is of the whole view, so it
    // is converted before it is used for pixel positions.
    const auto box = screen->tableView->convertRect(row->frame(), screen->view().get());
    EXPECT_TRUE(inkBetween(box, width - 50, width - 34));
    // The captions are at most nine characters of 16 points from 15; the states are short.
    EXPECT_FALSE(inkBetween(box, 15 + 9 * 16 + 2, 15 + 9 * 16 + 12));
  }
}

// A notice the platform did not take goes back to the value the platform holds.
TEST_F(TradeSettingsTest, ANoticeSwitchGoesBackWhenTheUpdateFails) {
  struct Case {
    const char* name;
    json reply;
    std::vector<std::string> toasts;
  };
  // A gateway error shows its own message. A reply that arrives but says is_success false has no
  // message, so the general one is expected.
  const std::vector<Case> cases = {
      {"refused", orderstest::gatewayError(50002, "设置失败"), {"设置失败"}},
      {"answered without success", {{"response", {{"is_success", false}}}}, {"服务器请求错误"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own transport, so requests() holds just this case's load and update and
    // the count of 2 is exact.
    mztest::ScriptedHttp scripted;
    scripted->on("POST", gateway(kGet)).json(settings(false));
    scripted->on("POST", gateway(kUpdate)).json(c.reply);
    open();
    screen->paySuccessSW->tap();
    settle();
    EXPECT_EQ(toasts(), c.toasts);
    EXPECT_FALSE(screen->paySuccessSW->isOn());
    const auto requests = scripted->requests();
    ASSERT_EQ(requests.size(), 2u);
    // Request 0 is the load and request 1 the update. The update names the tapped notice alone;
    // sending the others too could overwrite values changed elsewhere.
    auto sent = requests[1].parameters();
    EXPECT_EQ(sent["is_send_pay_success"], "1");
    EXPECT_EQ(sent.count("is_send_when_deliver"), 0u);
    nav->popToRootViewController(false);
    settle();
  }
}

TEST_F(TradeSettingsTest, ATakenNoticeReloadsTheSettings) {
  auto& get = http->on("POST", gateway(kGet)).json(settings(false));
  http->on("POST", gateway(kUpdate)).json({{"response", {{"is_success", true}}}});
  open();
  // The reply changes only after the first load, so the screen opens with the switch off and the
  // reload brings it on.
  get.json(settings(true));
  screen->paySuccessSW->tap();
  settle();
  EXPECT_TRUE(screen->paySuccessSW->isOn());
  // The tap alone could leave the switch on; the second get is what shows that the settings were
  // loaded again.
  EXPECT_EQ(sent(kGet).size(), 2u);
}

TEST_F(TradeSettingsTest, AutomaticClosingSetsPositiveMinutes) {
  http->on("POST", gateway(kGet)).json(settings(false));
  // Updates are refused until the reply is replaced further down, so one test covers both the
  // failed save and the repeated one.
  auto& update = http->on("POST", gateway(kUpdate)).json({{"response", {{"is_success", false}}}});
  open();
  auto closing = openClosing();
  ASSERT_TRUE(closing);
  EXPECT_EQ(closing->title(), "自动关闭未付款订单");
  EXPECT_EQ(closing->minuteTF->text(), "30");
  ASSERT_TRUE(ui::tapButton("保存"));  // unchanged: closing stays off and nothing is sent
  settle();
  EXPECT_EQ(nav->viewControllers().back(), screen);
  EXPECT_TRUE(sent(kUpdate).empty());

  // The unchanged save closed the first closing screen, so a new one is opened. It stays open
  // through the refused minutes and the failed update.
  closing = openClosing();
  for (const char* minutes : {"0", ""}) {
    // Typing adds to what the field holds, so it is emptied first. For the empty case nothing is
    // typed after that.
    ASSERT_TRUE(ui::eraseText(*closing->minuteTF));
    ASSERT_TRUE(ui::type(*closing->minuteTF, minutes));
    ASSERT_TRUE(ui::tapButton("保存"));
    settle();
    auto alert = ui::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, "开启时，分钟必须大于设置，并且大于0");
    ASSERT_TRUE(ui::pressAlertButton("知道了"));
    settle();
  }
  // The last round left the field empty. Of the five digits four are kept, and the field must be
  // emptied again before 45 can go in.
  ASSERT_TRUE(ui::type(*closing->minuteTF, "45678"));
  EXPECT_EQ(closing->minuteTF->text(), "4567");
  ASSERT_TRUE(ui::eraseText(*closing->minuteTF));
  ASSERT_TRUE(ui::type(*closing->minuteTF, "45"));
  EXPECT_EQ(closing->footer->text(), "买家下单后45分钟后未付款，系统自动关闭订单，避免长期占用库存。");
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"服务器请求错误"});  // not confirmed: a failure, the screen stays
  EXPECT_EQ(nav->viewControllers().back(), closing);

  update.json({{"response", {{"is_success", true}}}});
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  // The refused update is still in the record at index 0, so the accepted one is index 1.
  ASSERT_EQ(sent(kUpdate).size(), 2u);
  // The settings loaded with closing off and the test touched no switch: saving changed, positive
  // minutes turns closing on.
  EXPECT_EQ(sent(kUpdate)[1].at("is_auto_cancel"), "1");
  EXPECT_EQ(sent(kUpdate)[1].at("auto_cancel_minutes"), "45");
  EXPECT_EQ(toasts(), std::vector<std::string>{"保存成功"});
  EXPECT_EQ(nav->viewControllers().back(), screen);
  EXPECT_EQ(sent(kGet).size(), 2u);  // the settings load again
}

// Keeps the minutes in the reply even when urging is off, which lets tests check that the screen
// hides them.
json urging(bool on, int minutes) {
  auto reply = settings(false);
  reply["response"]["is_auto_urge"] = on;
  reply["response"]["auto_urge_minutes"] = minutes;
  return reply;
}

TEST_F(TradeSettingsTest, UrgingOpensWithTheShopsSettings) {
  struct Case {
    const char* name;
    bool on;
    const char* field;
    const char* placeholder;
    bool enabled;
    const char* footer;
  };
  // Both replies hold 10 minutes. With urging off the field is empty and disabled, and the footer
  // leaves the number out.
  const std::vector<Case> cases = {
      {"on", true, "10", "点击设置", true, "买家下单10分钟后未付款，系统自动通过短信/微信提醒买家尽快付款。"},
      {"off", false, "", "未设置", false, "买家下单后未付款，系统自动通过短信/微信提醒买家尽快付款。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    scripted->on("POST", gateway(kGet)).json(urging(c.on, 10));
    open();
    auto urge = openUrging();
    ASSERT_TRUE(urge);
    EXPECT_EQ(urge->title(), "催促买家付款");
    EXPECT_EQ(urge->urgeSW->isOn(), c.on);
    EXPECT_EQ(urge->minuteTF->text(), c.field);
    EXPECT_EQ(urge->minuteTF->placeholder(), c.placeholder);
    EXPECT_EQ(urge->minuteTF->isEnabled(), c.enabled);
    EXPECT_EQ(urge->footer->text(), c.footer);
    nav->popToRootViewController(false);
    settle();
  }
}

// Urging off with minutes kept by the platform opens an empty field, which differs from them.
TEST_F(TradeSettingsTest, LeavingUrgingOpenedOffAsksAboutTheEmptyField) {
  http->on("POST", gateway(kGet)).json(urging(false, 10));
  open();
  auto urge = openUrging();
  ASSERT_TRUE(urge);
  urge->backAction();
  settle();
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "您的修改还未保存，返回后将会丢失");
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  settle();
  EXPECT_EQ(nav->viewControllers().back(), urge);
  // Cancelling kept the screen and its unsaved difference, so going back asks a second time;
  // confirming then drops it without an update.
  urge->backAction();
  settle();
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(nav->viewControllers().back(), screen);
  EXPECT_TRUE(sent(kUpdate).empty());
}

TEST_F(TradeSettingsTest, UrgingSavesTheSwitchAndMinutesOnlyWhenOn) {
  auto& get = http->on("POST", gateway(kGet)).json(urging(true, 10));
  http->on("POST", gateway(kUpdate)).json({{"response", {{"is_success", true}}}});
  open();
  auto urge = openUrging();
  ASSERT_TRUE(urge);
  ASSERT_TRUE(ui::eraseText(*urge->minuteTF));
  ASSERT_TRUE(ui::tapButton("保存"));  // on with no minutes: refused
  settle();
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "开启时，分钟必须大于设置，并且大于0");
  ASSERT_TRUE(ui::pressAlertButton("知道了"));
  settle();
  EXPECT_TRUE(sent(kUpdate).empty());

  ASSERT_TRUE(ui::type(*urge->minuteTF, "123456"));
  EXPECT_EQ(urge->minuteTF->text(), "1234");
  EXPECT_EQ(urge->footer->text(), "买家下单1234分钟后未付款，系统自动通过短信/微信提醒买家尽快付款。");
  urge->urgeSW->tap();  // off: the field empties and the minutes are not sent
  settle();
  EXPECT_EQ(urge->minuteTF->text(), "");
  EXPECT_FALSE(urge->minuteTF->isEnabled());
  // Set before the save, because a successful save makes the settings screen load again. The row's
  // final text comes from this reply; the first one had urging on.
  get.json(urging(false, 10));
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  ASSERT_EQ(sent(kUpdate).size(), 1u);
  EXPECT_EQ(sent(kUpdate)[0].at("is_auto_urge"), "0");
  EXPECT_EQ(sent(kUpdate)[0].count("auto_urge_minutes"), 0u);
  EXPECT_EQ(toasts(), std::vector<std::string>{"保存成功"});
  EXPECT_EQ(nav->viewControllers().back(), screen);
  EXPECT_EQ(screen->urgeLB->text(), "未启用");
}

// The minutes fields keep four UTF-16 units and cut only between characters, so a pasted text
// never leaves half a character behind.
TEST_F(TradeSettingsTest, TheMinutesFieldsCutWholeCharacters) {
  http->on("POST", gateway(kGet)).json(urging(true, 10));
  const std::string emoji = "\U0001F600";
  struct Case {
    std::string pasted, kept;
  };
  // The emoji takes two UTF-16 units. "123" with it makes five, and a cut at four would split it,
  // so three digits stay; "12" with it makes exactly four, so only the last digit goes.
  const std::vector<Case> cases = {
      {"一二三四五", "一二三四"},
      {"123" + emoji, "123"},
      {"12" + emoji + "3", "12" + emoji},
  };
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    for (bool closingScreen : {true, false}) {
      std::shared_ptr<platform::TextField> field;
      if (closingScreen) {
        auto closing = openClosing();
        ASSERT_TRUE(closing);
        field = closing->minuteTF;
      } else {
        auto urge = openUrging();
        ASSERT_TRUE(urge);
        field = urge->minuteTF;
      }
      ASSERT_TRUE(ui::eraseText(*field));
      ASSERT_TRUE(ui::type(*field, c.pasted));
      EXPECT_EQ(field->text(), c.kept);
      // Pops directly instead of through backAction(), which on the urging screen asks about
      // unsaved text. The next round then opens a new sub-screen from the same settings.
      nav->popToViewController(screen, false);
      settle();
    }
  }
}

TEST_F(TradeSettingsTest, CustomerServiceChangesNothing) {
  http->on("POST", gateway(kGet)).json(settings(false));
  MZKeyChainController::putTeamWithName("shop 7", 7, 0);
  mztest::storeLevel(2);  // customer service
  open();
  // The cover is found as the view's last subview, so a view added after it would receive this tap
  // instead.
  auto cover = screen->view()->subviews().back();
  ASSERT_TRUE(ui::tapView(*cover));
  settle();
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "没有操作权限");
  EXPECT_TRUE(sent(kUpdate).empty());
}

}  // namespace
