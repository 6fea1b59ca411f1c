/*
 * Drives MZPaySettingViewController through scripted HTTP replies and finger-like taps, and checks
 * its three switches by the pictures in their rows. open() pushes a new screen and lets its first
 * read finish or stay held; marks() then tells what is shown and changes() what was sent. The
 * stored copy in UserDefaults is the second channel: tests plant one before open() and read it
 * back afterwards. Replies therefore have to be scripted, and any stored copy placed, before
 * open() runs.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/support/SessionSupport.h"

#include "account/MZKeyChainController.h"
#include "finance/MZWithdrawalState.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "shop/pay/MZPaySettingViewController.h"
#include "tests/shop/ShopHubTestSupport.h"
#include "web/MZWebViewController.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;
using S = MZPaySettingViewController;

// Both the read (GET) and a change (PUT) use this path, so only the method tells them apart in the
// request log.
constexpr const char* kSetting = "/mobile/api/withdrawal/setting";

// Builds the switch data of a reply, which also has the shape of the stored copy apart from the
// shop field. The rows show wxpay, unionpay and codpay in that order: switches(true, false, false)
// reads as on, off, off.
json switches(bool wxpay, bool unionpay, bool codpay, bool bigUnbind = false, bool origin = false) {
  return {{"alipay", false},   {"unionpay", unionpay}, {"weixin_pay_big_sign", false}, {"weixin_pay_big_unbind", bigUnbind},
          {"weixin_pay_origin", origin}, {"wxpay", wxpay}, {"codpay", codpay}};
}
// The success envelope: code 0 marks the change or read as accepted, while a non-zero code such as
// 50001 makes the screen show msg as a toast.
json ok(const json& data) { return {{"code", 0}, {"msg", ""}, {"data", data}}; }

class PaySettingTest : public shoptest::ShopScreenTest {
 protected:
  void open() {
    screen = std::make_shared<S>();
    nav->pushViewController(screen, false);
    settle();
  }
  // "on"/"off" of each row's mark, as its picture says.
  std::vector<std::string> marks() {
    std::vector<std::string> out;
    for (long i = 0; i < 3; ++i) {
      auto mark = std::dynamic_pointer_cast<platform::ImageView>(
          screen->tableView->cellForRow({0, i})->contentView()->viewWithTag(S::kSwitchTag));
      const auto image = mark ? mark->shownImage() : nullptr;
      // A row without a mark or without a picture counts as "off", so an "off" alone does not
      // prove that a picture was drawn.
      out.push_back(image && image->name().find("icon_choose") != std::string::npos ? "on" : "off");
    }
    return out;
  }
  // Collects the parameters of each PUT in the order sent. It reads the fixture's http, so
  // requests answered by a script local to a test do not appear here.
  std::vector<std::map<std::string, std::string>> changes() {
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& r : http->requests()) {
      if (r.path == kSetting && r.method == "PUT") out.push_back(r.parameters());
    }
    return out;
  }
  std::shared_ptr<S> screen;
};

TEST_F(PaySettingTest, TheStoredCopyIsShownFirstOnlyForItsOwnShop) {
  struct Case {
    const char* name;
    json stored;
    std::vector<std::string> shownFirst;
  };
  // With nullopt the shop field is left out altogether instead of being stored as null.
  auto stored = [](std::optional<std::int64_t> shop) {
    auto copy = switches(true, true, false);
    if (shop) copy[MZWithdrawalState::kShopField] = *shop;
    return copy;
  };
  const std::vector<Case> cases = {
      {"this shop's copy", stored(7), {"on", "on", "off"}},
      {"another shop's copy", stored(8), {"off", "off", "off"}},
      {"a copy that names no shop", stored(std::nullopt), {"off", "off", "off"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    // The fixture's pointer follows this case's script. It is set back to http at the end of the
    // loop body, because scripted is destroyed there and the pointer would dangle.
    net = &scripted;
    platform::UserDefaults::standard().set(MZWithdrawalState::kStoredKey, c.stored);
    // hold() keeps the reply back until releaseHeld(), so the marks read in between can come only
    // from the stored copy. The reply is the opposite of the planted switches in all three rows,
    // which makes a leftover visible.
    scripted->on("GET", kSetting).json(ok(switches(false, false, true))).hold();
    open();
    EXPECT_EQ(marks(), c.shownFirst);
    scripted->releaseHeld();
    settle();
    EXPECT_EQ(marks(), (std::vector<std::string>{"off", "off", "on"}));
    const auto kept = platform::UserDefaults::standard().object(MZWithdrawalState::kStoredKey);
    // The reply itself names no shop, yet the kept copy must carry 7. In the second case this also
    // shows that shop 8's copy was replaced.
    EXPECT_EQ(kept.value(MZWithdrawalState::kShopField, json()), 7);
    EXPECT_EQ(kept.value("codpay", json()), true);
    nav->popToRootViewController(false);
    settle();
    net = &http;
  }
}

TEST_F(PaySettingTest, ATapTurnsTheSwitchOverOnThePlatformAndKeepsTheNewState) {
  http->on("GET", kSetting).json(ok(switches(true, false, false)));
  // The reference is kept so that the same PUT route can be refused for the first tap and accepted
  // for the second.
  auto& change = http->on("PUT", kSetting).json({{"code", 50001}, {"msg", "暂不可用"}, {"data", nullptr}});
  open();
  // Row 1 is unionpay, which is off, so the tap asks for state "1". The refusal must leave the
  // mark off and show the platform's message.
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 1}));
  settle();
  EXPECT_EQ(toasts(), (std::vector<std::string>{"暂不可用"}));
  EXPECT_EQ(marks(), (std::vector<std::string>{"on", "off", "off"}));
  change.json(ok(json::object()));
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 0}));
  settle();
  const auto sent = changes();
  // This has to be an ASSERT, since sent[0] and sent[1] are indexed next. The refused change is
  // counted too.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].at("type"), "unionpay");
  EXPECT_EQ(sent[0].at("state"), "1");
  EXPECT_EQ(sent[1].at("type"), "wxpay");
  EXPECT_EQ(sent[1].at("state"), "0");
  EXPECT_EQ(marks(), (std::vector<std::string>{"off", "off", "off"}));
  // Only an accepted change reaches the stored copy, here wxpay going from true to false.
  EXPECT_EQ(platform::UserDefaults::standard().object(MZWithdrawalState::kStoredKey).value("wxpay", json()), false);
}

TEST_F(PaySettingTest, OneChangeRunsAtATime) {
  http->on("GET", kSetting).json(ok(switches(false, false, false)));
  http->on("PUT", kSetting).json(ok(json::object())).hold();
  open();
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 2}));
  // While the change is on its way the HUD keeps the finger off the other switches.
  EXPECT_NONFATAL_FAILURE(ui::selectRow(*screen->tableView, {0, 1}), "is covered by MZProgressHUD");
  settle();
  EXPECT_EQ(changes().size(), 1u);
  http->releaseHeld();
  settle();
  EXPECT_EQ(marks(), (std::vector<std::string>{"off", "off", "on"}));
}

// After a failed read the screen does not know this shop's switches: a tap sends nothing rather
// than a state the shop may already have.
TEST_F(PaySettingTest, WithoutThisShopsSwitchesATapSendsNothing) {
  // All switches are on in a copy for shop 8, so any "on" after the failed read would mean that
  // another shop's state was used as a fallback.
  auto copy = switches(true, true, true);
  copy[MZWithdrawalState::kShopField] = 8;
  platform::UserDefaults::standard().set(MZWithdrawalState::kStoredKey, copy);
  http->on("GET", kSetting).fail(platform::Error::kCannotConnect, "offline");
  open();
  EXPECT_EQ(toasts(), (std::vector<std::string>{"获取支付开关状态失败,服务器请求错误"}));
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 0}));
  settle();
  EXPECT_TRUE(changes().empty());
  EXPECT_EQ(marks(), (std::vector<std::string>{"off", "off", "off"}));
}

TEST_F(PaySettingTest, CustomerServiceMayNotChangeASwitch) {
  mztest::storeLevel(2);
  http->on("GET", kSetting).json(ok(switches(false, false, false)));
  open();
  // The tap itself lands, but it is answered by an alert, and dismissing that alert must not let
  // the change through either.
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 0}));
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "没有操作权限");
  ASSERT_TRUE(ui::pressAlertButton("好的"));
  EXPECT_TRUE(changes().empty());
}

TEST_F(PaySettingTest, TheWeChatPayModeNamesHowTheMoneyArrives) {
  struct Case {
    bool bigUnbind, origin;
    const char* title;
  };
  // The first case sets both flags and still expects 代销, so bigUnbind wins over origin. With
  // neither flag the title has no suffix.
  for (const auto& c : {Case{true, true, "微信支付 - 代销"}, Case{false, true, "微信支付 - 自有"}, Case{false, false, "微信支付"}}) {
    SCOPED_TRACE(c.title);
    mztest::ScriptedHttp scripted;
    // A successful read leaves a stored copy behind. Clearing it keeps the previous case's flags
    // from supplying this case's title.
    platform::UserDefaults::standard().set(MZWithdrawalState::kStoredKey, nullptr);
    scripted->on("GET", kSetting).json(ok(switches(true, false, false, c.bigUnbind, c.origin)));
    open();
    EXPECT_EQ(screen->wxPayLb->text(), c.title);
    nav->popToRootViewController(false);
    settle();
  }
}

TEST_F(PaySettingTest, HelpOpensThePaymentHelpPage) {
  MZWebViewController::registerScreens();
  http->on("GET", kSetting).json(ok(switches(false, false, false)));
  http->on("GET", "/v2/feature/pg12code").reply(200, "text/html; charset=utf-8", "<title>帮助</title>");
  open();
  auto help = screen->navigationItem().rightBarButtonItem();
  ASSERT_TRUE(help);
  // The page is opened through the handler itself; the bar button is checked for presence.
  screen->paySettingHelp();
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<MZWebViewController>(top()));
}

}  // namespace
