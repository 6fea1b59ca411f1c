// The customer profile: its gates as truth tables for fans, buyers (negative ids included) and
// sellers, the tag lines on the fixed metrics, and the screen driven as a person would against the
// scripted transport: loads, counters, the roads out, the callbacks and the screens reused.
#include <gtest/gtest.h>

#include <algorithm>

#include "account/MZKeyChainController.h"
#include "chat/screens/MZChatScreens.h"
#include "customers/screens/MZContactGeneralInfoController.h"
#include "customers/screens/MZContactInfoController.h"
#include "customers/screens/MZContactVoucherScreens.h"
#include "customers/screens/MZCustomerTagsViewController.h"
#include "customers/screens/MZDistributorScreens.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "tests/chat/screens/InboxTestSupport.h"
#include "tests/support/ui/UIDriver.h"

namespace inboxtest {
namespace {

namespace ui = mztest::ui;
using Profile = MZContactInfoController;
using Facts = Profile::Facts;
using chattest::ChatTest;

// Asks the table for its own cell first and falls back to the data source when the table returns
// null, so a row the table holds no cell for can still be examined.
std::shared_ptr<platform::TableViewCell> cellAt(platform::TableView& table, platform::IndexPath at) {
  auto cell = table.cellForRow(at);
  return cell ? cell : table.dataSource()->cellForRow(table, at);
}

// Envelope of the chat endpoints, with a zero code and the payload under "data". The gateway
// replies below put their payload under "response" instead, so the two forms can't be exchanged.
json ok(json data) { return {{"code", 0}, {"msg", ""}, {"data", std::move(data)}}; }

// The summary is scripted as a GET, the settings and the seller as POSTs. requestsTo compares the
// whole path for equality, so these strings must match what the screen sends to the letter.
const std::string kSummary = "/gw/oauthentry/mzv.crm.user.info/1.0.0/summary";
const std::string kSettings = "/gw/oauthentry/mzv.shop.weixin.setting/1.0.0/get";
const std::string kSeller = "/gw/oauthentry/mzv.fenxiao.supplier.seller.team/1.0.0/get";

// Builds the model the rules take directly. settingsReply carries the same three flags as JSON for
// the screen tests, with both "unauthorized" flags false.
MZWXSettingModel settings(bool bound, bool service, bool publisher) {
  MZWXSettingModel s;
  s.is_bind_weixin = bound;
  s.is_weixin_service = service;
  s.is_weixin_publisher = publisher;
  return s;
}

json settingsReply(bool bound, bool service, bool publisher) {
  return {{"response",
           {{"is_bind_weixin", bound}, {"is_weixin_service", service}, {"is_weixin_unauthorized_service", false},
            {"is_weixin_publisher", publisher}, {"is_weixin_unauthorized_publisher", false}}}};
}

// A following fan of type 1 without a buyer id, on which the screen tests build. A key in changes
// replaces the default of that name, so {"is_follow", 0} alters that one fact and leaves the rest.
json info(json changes = json::object()) {
  // Some values are picked to tell similar fields apart: trade_total 6 against trade_count 5 shows
  // which one feeds the orders counter, 5000000000 points don't fit in 32 bits, and the empty city
  // tests the join of the location.
  json i = {{"fans_id", 501},      {"fans_type", 1},        {"buyer_id", 0},        {"is_follow", 1},         {"name", "陈小姐"},
            {"telephone", "139"},  {"avatar", ""},          {"gender", 2},          {"trade_total", 6},       {"trade_count", 5},
            {"total_amount", "100"}, {"remark", "龙井常客"}, {"country", "中国"},    {"province", "浙江"},     {"city", ""},
            {"points", 5000000000LL}, {"follow_date", "2025-12-01"}, {"last_talk_date", ""}};
  for (auto& [k, v] : changes.items()) i[k] = v;
  return i;
}

// The changes reach only the fans_info part. The level stays 金卡会员 with id 12, and the default of 3
// coupons is what the vouchers counter shows.
json summary(json infoChanges = json::object(), json tags = json::array(), int coupons = 3) {
  return {{"response",
           {{"coupon_num", coupons}, {"fans_info", info(std::move(infoChanges))}, {"fans_level", {{"level_id", 12}, {"level_name", "金卡会员"}}},
            {"fans_tags", std::move(tags)}}}};
}

// Ids run from 1 in the order of the names, so equal names still get different ids, which the
// wrapping tests need when they repeat one tag.
json tagsOf(const std::vector<std::string>& names) {
  json tags = json::array();
  int id = 1;
  for (const auto& n : names) tags.push_back({{"tag_id", id++}, {"tag_name", n}});
  return tags;
}

// Calls the four gates as functions of a Facts value, with no screen and no transport.
// Neighbouring rows mostly differ in one fact, so a failing row points at the condition that
// changed.
TEST(ProfileRules, GatesAsTruthTables) {
  struct Case {
    // The four booleans are filled by position in the rows below: chat, operate, vouchers, orders.
    // Another order here would silently change the meaning of the table.
    const char* name;
    Facts facts;
    bool chat, operate, vouchers, orders;
  };
  // Fixes the ids at 501 and 0 and varies the rest. The loaded flag defaults to true; passing
  // false gives the fan whose summary hasn't arrived, for whom chat, vouchers and orders are
  // closed while operating on its properties is already open.
  auto fan = [](std::int32_t type, int follow, std::optional<MZWXSettingModel> s, bool loaded = true) {
    return Facts{501, 0, type, "weixin", loaded, follow, s};
  };
  // Buyers pass without WeChat settings, and can be chatted with before the summary, but their
  // vouchers and orders wait for it. For fans of type 1 the settings decide: a bound service
  // account opens all four gates, a bound subscription account opens chat and operate, and an
  // unbound one or missing settings leave chat alone. Following matters to chat and not to the
  // other three: the fan not following loses just that one. A fan that also has a buyer id is
  // still judged as a fan, so its missing settings close three gates.
  const std::vector<Case> cases = {
      {"no ids at all", Facts{0, 0, 0, "", false, 0, std::nullopt}, false, false, false, false},
      {"buyer before the summary", Facts{0, 8504, 0, "pelora", false, 0, std::nullopt}, true, true, false, false},
      {"buyer with the summary", Facts{0, 8504, 0, "pelora", true, 0, std::nullopt}, true, true, true, true},
      {"pushed buyer, negative id", Facts{0, -42, 1, "pelora", true, 0, std::nullopt}, true, true, true, true},
      {"fan following, service account", fan(1, 1, settings(true, true, false)), true, true, true, true},
      {"fan not following", fan(1, 0, settings(true, true, false)), false, true, true, true},
      {"fan following before the summary", fan(1, 1, settings(true, true, false), false), false, true, false, false},
      {"subscription account", fan(1, 1, settings(true, false, true)), true, true, false, false},
      {"bound, neither kind", fan(1, 1, settings(true, false, false)), true, false, false, false},
      {"not bound", fan(1, 1, settings(false, true, true)), true, false, false, false},
      {"settings not loaded", fan(1, 1, std::nullopt), true, false, false, false},
      {"fans type 9", fan(9, 1, settings(true, true, false)), false, false, false, true},
      {"fans type 2", fan(2, 1, settings(true, true, false)), false, false, false, false},
      {"fan with a buyer id", Facts{501, 8501, 1, "weixin", true, 1, std::nullopt}, true, false, false, false},
      {"seller", Facts{3505, 0, 0, "fenxiao", false, 0, std::nullopt}, true, false, false, false},
  };
  for (const auto& c : cases) {
    // The expectations share their lines between the rows, so the trace is what names the failing
    // one. EXPECT lets the later rows run after a failure.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Profile::canChatWith(c.facts), c.chat);
    EXPECT_EQ(Profile::canOperateFansPropertyWith(c.facts), c.operate);
    EXPECT_EQ(Profile::vouchersOpenWith(c.facts), c.vouchers);
    EXPECT_EQ(Profile::ordersOpenWith(c.facts), c.orders);
  }
}

TEST(ProfileRules, TagLinesOnTheFixedMetrics) {
  // 320 points wide: 255 for the lines. A CJK character is 14 wide in the 14-point font, ", " 7.875.
  const double limit = Profile::tagWidthLimit(320);
  // An ASSERT, because the expected lines below are worked out for a limit of exactly 255 and
  // would mean nothing for another width.
  ASSERT_EQ(limit, 255);
  const std::string six = "一二三四五六";      // 84
  const std::string eight = "一二三四五六七八";  // 112
  struct Case {
    const char* name;
    std::vector<std::string> tags;
    std::string first, second;
    bool oneLine;
  };
  // Widths add up as names plus separators. Two names of six take 84 + 7.875 + 84 = 175.875 and
  // fit. Three names of eight would take 351.75, so the third moves down and the first line keeps
  // 231.875. With six such names four are left for the second line, which is expected to hold
  // three of them and drop the last. A first name wider than the limit stays whole on the first
  // line, and the next one starts the second.
  const std::vector<Case> cases = {
      {"none", {}, "暂无标签", "", true},
      {"two fit", {six, six}, six + ", " + six, "", true},
      {"just within", {six, six, "一二三四五"}, six + ", " + six + ", 一二三四五", "", true},     // 253.75
      {"just over", {six, six, "一二三四五六"}, six + ", " + six, "一二三四五六", false},           // 267.75
      {"third overflows", {eight, eight, eight}, eight + ", " + eight, eight, false},
      {"second line cut", {eight, eight, eight, eight, eight, eight}, eight + ", " + eight, eight + ", " + eight + ", " + eight, false},
      {"first alone too wide", {std::string(60, 'x') + "一二三四五六七八九十", six}, std::string(60, 'x') + "一二三四五六七八九十", six, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lines = Profile::tagLines(c.tags, limit);
    EXPECT_EQ(lines.oneLine, c.oneLine);
    EXPECT_EQ(lines.first, c.first);
    // The second line is compared just for the wrapped cases; with oneLine true its content is
    // left unchecked.
    if (!c.oneLine) {
      EXPECT_EQ(lines.second, c.second);
    }
  }
}

// A missing middle part must not leave two blanks in a row, and three missing parts leave a single
// blank rather than an empty text. The information screen's address, built from an empty record,
// comes out empty instead.
TEST(ProfileRules, LocationJoinsItsPartsWithSingleBlanks) {
  EXPECT_EQ(Profile::locationText("中国", "浙江", "杭州"), "中国 浙江 杭州");
  EXPECT_EQ(Profile::locationText("中国", "", "杭州"), "中国 杭州");
  EXPECT_EQ(Profile::locationText("", "", ""), " ");
  EXPECT_EQ(MZContactGeneralInfoController::addressText(MZFansInfoModel{}), "") << "the information screen trims it";
}

class ProfileScreen : public InboxTest {
 protected:
  // The base fixture goes first, since it prepares the transport and the navigation the tests use.
  // The screens are registered before a test taps anything, so that the roads out of the profile
  // have something to open.
  void SetUp() override {
    InboxTest::SetUp();
    // A width of 320 gives the limit of 255 for the tag lines, so three names of eight characters
    // wrap here just as in the rule test.
    platform::Screen::main().setSize({320, 568});
    MZContactInfoController::registerScreens();
    MZChatScreens::registerScreens();
  }
  // The ids are set before the push, because opening the screen starts its requests from them.
  // Callers must therefore script the replies before calling open; settle then lets them arrive,
  // and the profile comes back loaded.
  std::shared_ptr<Profile> open(std::function<void(Profile&)> setUp) {
    auto profile = std::make_shared<Profile>();
    setUp(*profile);
    push(profile);
    settle();
    return profile;
  }
  // Opens fan 501 under a bound service account, which opens vouchers and orders too. Both replies
  // are good for one request, so a test that reloads or opens a second profile has to script its
  // own. The uid is given, which spares the lookup of it.
  std::shared_ptr<Profile> openFan(json reply = summary()) {
    http->on("GET", kSummary).once().json(std::move(reply));
    http->on("POST", kSettings).once().json(settingsReply(true, true, false));
    return open([](Profile& p) {
      p.setFans_id(501);
      p.setFans_type(1);
      p.setFans_name("陈");
      p.uid = "buyer-501";
    });
  }
  static std::string text(platform::TableView& table, platform::IndexPath at, long tag) {
    auto cell = table.cellForRow(at);
    if (!cell) cell = table.dataSource()->cellForRow(table, at);
    auto label = cell ? std::dynamic_pointer_cast<platform::Label>(cell->contentView()->viewWithTag(tag)) : nullptr;
    return label ? label->text() : "<none>";
  }
  std::size_t requestsTo(const std::string& path) {
    std::size_t n = 0;
    // The comparison adds 0 or 1 for each request recorded so far, including those sent while the
    // screen was opening.
    for (const auto& r : http->requests()) n += r.path == path;
    return n;
  }
};

// The first row of the truth table seen from the screen: with every id at zero the gates are
// closed, the counters keep their "0" and the actions are called directly to show that none of
// them pushes a screen.
TEST_F(ProfileScreen, WithoutIdsNothingIsAskedAndNothingFails) {
  auto profile = open([](Profile&) {});
  EXPECT_TRUE(http->requests().empty()) << "no summary, no seller and no uid conversion";
  EXPECT_TRUE(ChatTest::toasts.empty()) << "no failure is shown for a request never sent";
  EXPECT_EQ(profile->registerType(), "");
  for (const auto& label : {profile->pointsLabel, profile->orderNumLabel, profile->voucherNumLabel}) EXPECT_EQ(label->text(), "0");
  EXPECT_TRUE(profile->bottomView->isHidden());
  const auto depth = nav->viewControllers().size();
  profile->viewBasicInfoAction();
  profile->viewVouchersAction();
  profile->viewOrdersAction();
  profile->chatAction();
  EXPECT_EQ(nav->viewControllers().size(), depth) << "every tap does nothing";
}

TEST_F(ProfileScreen, AWeChatFanShowsItsSummaryAndOpensItsScreens) {
  auto profile = openFan(summary({}, tagsOf({"一二三四五六七八", "一二三四五六七八", "一二三四五六七八"})));
  // The summary must be the first request sent, as front() is read here as the one that carries
  // the fan.
  auto sent = http->requests().front().parameters();
  EXPECT_EQ(sent.at("fans_id"), "501");
  EXPECT_EQ(sent.at("fans_type"), "1");
  // A fan's request leaves buyer_id out altogether rather than sending its zero.
  EXPECT_FALSE(sent.count("buyer_id"));
  EXPECT_EQ(requestsTo(chatPath("get/fans/uid")), 0u) << "the uid was given";
  // The profile was opened with the name 陈, so this also shows that the summary's name replaces
  // the one given.
  EXPECT_EQ(profile->nameLB->text(), "陈小姐");
  EXPECT_EQ(profile->locationLB->text(), "中国 浙江 ") << "a missing city leaves its blank";
  EXPECT_EQ(profile->remarkLabel->text(), "龙井常客");
  EXPECT_EQ(profile->pointsLabel->text(), "5000000000");
  EXPECT_EQ(profile->orderNumLabel->text(), "6");
  EXPECT_EQ(profile->voucherNumLabel->text(), "3");
  EXPECT_FALSE(profile->sexImageVew->isHidden());
  EXPECT_FALSE(profile->bottomView->isHidden()) << "a following fan can be chatted with";
  EXPECT_TRUE(profile->messageBT->isEnabled());
  auto& table = *profile->fansTableview;
  EXPECT_EQ(text(table, {0, 0}, 3), "金卡会员");
  EXPECT_EQ(cellAt(table, {0, 0})->reuseIdentifier(), "MemInfoCell");
  // Three names of eight characters need 351.75 points against 255. The flag, the row's height and
  // its two labels all have to follow from that one split, or the second line would be cut off or
  // leave a gap.
  EXPECT_FALSE(profile->bOnlyOneLineInTag);
  EXPECT_EQ(table.rectForRow({1, 1}).height(), Profile::kTwoLineTagsHeight);
  EXPECT_EQ(text(table, {1, 1}, 1), "一二三四五六七八, 一二三四五六七八");
  EXPECT_EQ(text(table, {1, 1}, 2), "一二三四五六七八");
  EXPECT_EQ(profile->record->fans_id, 501);
  EXPECT_EQ(profile->record->comment, "龙井常客");

  // The header opens the general information with a copy of the summary's record.
  profile->viewBasicInfoAction();
  settle();
  auto general = std::dynamic_pointer_cast<MZContactGeneralInfoController>(top());
  ASSERT_TRUE(general);
  EXPECT_EQ(general->fans_id, 501);
  ASSERT_TRUE(general->fansInfo);
  EXPECT_EQ(general->fansInfo->province, "浙江");
  ui::tapBack(*nav);
  settle();

  // The vouchers counter opens the held vouchers and reloads the summary on return.
  http->on("GET", "/gw/oauthentry/mzv.ump.promocards.user/1.0.0/get").once().json({{"response", {{"details", json::array()}, {"total_results", 0}}}});
  profile->viewVouchersAction();
  settle();
  auto vouchers = std::dynamic_pointer_cast<MZContactVoucherController>(top());
  ASSERT_TRUE(vouchers);
  // The total is the 3 counted by the summary's coupon_num. The list's own reply says 0, and the
  // number handed over still stands after it.
  EXPECT_EQ(vouchers->totalCount, 3);
  EXPECT_EQ(vouchers->uid, "buyer-501");
  EXPECT_EQ(vouchers->user.fans_id, 501);
  // Scripted before going back, since the return itself sends the request. The changed remark
  // proves that the new reply is shown and not just asked for.
  http->on("GET", kSummary).once().json(summary({{"remark", "新备注"}}));
  ui::tapBack(*nav);
  settle();
  EXPECT_EQ(requestsTo(kSummary), 2u);
  EXPECT_EQ(profile->remarkLabel->text(), "新备注");
  ui::tapBack(*nav);
  settle();
  EXPECT_EQ(requestsTo(kSummary), 2u) << "the flag is cleared after one reload";
}

// The fan's default settings would allow the rest, so is_follow alone hides the message bar. Its
// single short tag covers the one-line form of the tags row as well.
TEST_F(ProfileScreen, AFanThatDoesNotFollowHasNoMessageBar) {
  auto profile = openFan(summary({{"is_follow", 0}}, tagsOf({"老客户"})));
  EXPECT_TRUE(profile->bottomView->isHidden());
  EXPECT_TRUE(profile->bOnlyOneLineInTag);
  EXPECT_EQ(profile->fansTableview->rectForRow({1, 1}).height(), Profile::kOneLineTagsHeight);
  // The second label exists in the one-line row too and is hidden, so it can still be found by its
  // tag.
  EXPECT_TRUE(cellAt(*profile->fansTableview, {1, 1})->contentView()->viewWithTag(2)->isHidden());
}

// A negative buyer id marks the customer as "pelora" without a register type being set. Requests
// carry 42 while the record keeps -42, even though the summary answers with a positive 42. Taking
// over the reply's id would lose the sign by which the customer came.
TEST_F(ProfileScreen, APushedBuyerIsAddressedByItsMagnitudeAndKeepsItsSign) {
  http->on("GET", kSummary).once().json(summary({{"fans_id", 0}, {"buyer_id", 42}, {"fans_type", 1}}, json::array()));
  http->on("GET", chatPath("get/fans/uid")).once().json(ok({{"uid", "pelora-42"}}));
  auto profile = open([](Profile& p) {
    p.setBuyer_id(-42);
    p.setFans_type(1);
  });
  EXPECT_EQ(profile->registerType(), "pelora");
  EXPECT_EQ(http->requests().front().parameters().at("buyer_id"), "42");
  EXPECT_EQ(requestsTo(kSettings), 0u) << "a buyer needs no WeChat settings";
  // The uid lookup sends the buyer's id under the name fans_id, again as a magnitude. It takes
  // place here because no uid was given when opening.
  EXPECT_EQ(asked("get/fans/uid").at(0).at("fans_id"), "42");
  EXPECT_EQ(profile->uid, "pelora-42");
  EXPECT_TRUE(profile->canOperateFansProperty());
  EXPECT_FALSE(profile->bottomView->isHidden());
  EXPECT_EQ(profile->record->fans_id, -42) << "the record keeps the id as it came";
  EXPECT_EQ(profile->record->buyer_id, -42) << "and still names the buyer, for the vouchers list";
  EXPECT_EQ(text(*profile->fansTableview, {1, 1}, 1), "暂无标签");
}

// Three requests fail in three ways: the summary with an error that has its own text, the settings
// in the transport, and the uid lookup with a success code but no uid in its data. The first shows
// the server's text, the other two the default.
TEST_F(ProfileScreen, FailuresShowTheServersTextOrTheDefault) {
  http->on("GET", kSummary).once().json({{"error_response", {{"code", 50001}, {"msg", "系统繁忙"}}}});
  http->on("POST", kSettings).once().fail(-1001);
  http->on("GET", chatPath("get/fans/uid")).once().json(ok(json::object()));
  auto profile = open([](Profile& p) {
    p.setFans_id(501);
    p.setFans_type(1);
  });
  EXPECT_EQ(ChatTest::toasts, (std::vector<std::string>{"系统繁忙", "服务器请求错误", "服务器请求错误"}));
  // The spinner has to stop on failure too, and the counters keep their starting "0".
  EXPECT_TRUE(profile->fansInfoIndicator->isHidden());
  EXPECT_FALSE(profile->messageBT->isEnabled());
  EXPECT_EQ(profile->pointsLabel->text(), "0");
}

// The notification reaches every open profile, so the id in it decides. It is posted for 502
// first, which must change nothing, and then for 501.
TEST_F(ProfileScreen, TheRemarkOfThisCustomerOnlyIsTaken) {
  auto profile = openFan();
  auto& center = platform::NotificationCenter::defaultCenter();
  center.post(kFansRemarkUpdatedNotification, nullptr, {{"fansid", 502}, {"remark", "别人"}});
  EXPECT_EQ(profile->remarkLabel->text(), "龙井常客");
  center.post(kFansRemarkUpdatedNotification, nullptr, {{"fansid", 501}, {"remark", "改了"}});
  // Checked without settling, so the post must have taken effect by the time it returns. The
  // label, the summary and the record each hold the remark; one left behind would hand the old
  // text to the next screen opened from it.
  EXPECT_EQ(profile->remarkLabel->text(), "改了");
  EXPECT_EQ(profile->fansSummary->fans_info->remark, "改了");
  EXPECT_EQ(profile->record->comment, "改了");
}

// Calls the callbacks directly, without the screens that would normally invoke them, and checks
// that the model and the table change together.
TEST_F(ProfileScreen, LevelAndTagsCallbacksChangeTheTable) {
  auto profile = openFan();
  // The level arrives as a map of strings, and its id "7" has to end up as the number 7 in the
  // summary.
  profile->resetFanLevel({{"id", "7"}, {"name", "银卡会员"}});
  EXPECT_EQ(profile->fansSummary->fans_level->level_id, 7);
  EXPECT_EQ(text(*profile->fansTableview, {0, 0}, 3), "银卡会员");
  // The split is computed again for the new tags, so the row grows from its one-line height.
  // Clearing them afterwards brings the placeholder back.
  profile->resetFanTags({"一二三四五六七八", "一二三四五六七八", "一二三四五六七八"});
  EXPECT_FALSE(profile->bOnlyOneLineInTag);
  EXPECT_EQ(profile->fansTableview->rectForRow({1, 1}).height(), Profile::kTwoLineTagsHeight);
  profile->resetFanTags({});
  EXPECT_EQ(text(*profile->fansTableview, {1, 1}, 1), "暂无标签");
}

// An order list as the start-up's hook makes it.
class FakeOrders : public platform::ViewController {
 public:
  // Kept so that the second hook can tell for which customer an open list was made.
  Profile::OrdersOf of;
};

TEST_F(ProfileScreen, AnOrderListOrAChatAlreadyOnTheStackIsReused) {
  int made = 0;
  // The first hook makes an order list, the second says whether a screen on the stack already
  // shows the same customer. The counter reveals whether a list was made anew or reused.
  Profile::setOrdersScreens(
      [&](const Profile::OrdersOf& of) {
        ++made;
        auto screen = std::make_shared<FakeOrders>();
        screen->of = of;
        return screen;
      },
      [](const platform::ViewController& screen, const Profile::OrdersOf& of) {
        // The hook may be handed any kind of screen from the stack, so one that isn't an order
        // list gives null here and counts as no match. For a list, the ids, the type and the name
        // must all agree.
        auto* orders = dynamic_cast<const FakeOrders*>(&screen);
        return orders && orders->of.fans_id == of.fans_id && orders->of.fans_type == of.fans_type &&
               orders->of.buyer_id == of.buyer_id && orders->of.fans_name == of.fans_name;
      });
  auto profile = openFan();
  profile->viewOrdersAction();
  settle();
  ASSERT_TRUE(std::dynamic_pointer_cast<FakeOrders>(top()));
  // The list gets the summary's name, not the 陈 set at opening. That matters for the match below,
  // where the name is compared too.
  EXPECT_EQ(std::dynamic_pointer_cast<FakeOrders>(top())->of.fans_name, "陈小姐");

  // From the orders to another profile of the same customer, and its orders again: popped back.
  http->on("GET", kSummary).once().json(summary());
  http->on("POST", kSettings).once().json(settingsReply(true, true, false));
  // No name is set on this profile: its own summary supplies 陈小姐, without which the open list
  // wouldn't match and a second one would be made.
  auto second = open([](Profile& p) {
    p.setFans_id(501);
    p.setFans_type(1);
    p.uid = "buyer-501";
  });
  // The stack now ends in profile, orders, second profile. Going back to the orders removes one
  // screen, hence depth - 1, where a new list would have given depth + 1.
  const auto depth = nav->viewControllers().size();
  second->viewOrdersAction();
  settle();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(nav->viewControllers().size(), depth - 1);
  EXPECT_TRUE(std::dynamic_pointer_cast<FakeOrders>(top()));

  // The chat: a new one (which reads its history), then the same uid found on the stack.
  http->on("GET", chatPath("chat/dialogues")).json(page({}));
  // Neither chat reply is limited to one use, so the chat may read its history and the admin list
  // more than once.
  http->on("GET", chatPath("chat/admin/list")).json({{"code", 0}, {"msg", ""}, {"data", {{"admin_list", nlohmann::json::array()}}}});
  // Leaves the orders for the first profile, from which the chat is then opened.
  ui::tapBack(*nav);
  settle();
  profile->chatAction();
  settle();
  auto chat = std::dynamic_pointer_cast<MZChatViewController>(top());
  ASSERT_TRUE(chat);
  ASSERT_TRUE(chat->user);
  EXPECT_EQ(chat->user->uid, "buyer-501");
  EXPECT_EQ(chat->user->nickname, "陈小姐");
  http->on("GET", kSummary).once().json(summary());
  http->on("POST", kSettings).once().json(settingsReply(true, true, false));
  auto third = open([](Profile& p) {
    p.setFans_id(501);
    p.setFans_type(1);
    p.uid = "buyer-501";
  });
  third->chatAction();
  settle();
  // Compares the pointers: it must be the same chat object, not a second one for the same uid, and
  // the third profile above it is gone.
  EXPECT_EQ(top(), chat) << "popped back to the open chat";
}

// The seller's reply isn't limited to one use because two profiles load it in turn, first with a
// user level of 0 and then of 2. Level 0 gets a row that does nothing when selected, level 2 one
// that opens the levels.
TEST_F(ProfileScreen, ASellerShowsItsPurchasesAndItsLevelOpensForAdminsWithALevel) {
  http->on("POST", kSeller).json({{"response",
                                   {{"logo", ""}, {"remark", "华东代理"}, {"team_name", "茶香分销店"}, {"level", "银牌分销商"},
                                    {"first_buy_time", "1"}, {"last_buy_time", ""}, {"buy_cnt", 12}, {"average_pay", 12345}}}});
  platform::UserDefaults::standard().set("UserLevel", 0);
  auto profile = open([](Profile& p) {
    p.setExternal_id(3505);
    p.setRegister_type("fenxiao");
    p.uid = "seller-3505";
  });
  EXPECT_EQ(profile->distributorNameLabel->text(), "茶香分销店");
  auto& table = *profile->distributorTableview;
  EXPECT_EQ(text(table, {0, 0}, 3), "12");
  EXPECT_EQ(cellAt(table, {1, 0})->reuseIdentifier(), "MemInfo4Cell") << "an admin of level 0";
  EXPECT_EQ(profile->record->nickname, "茶香分销店");
  EXPECT_EQ(profile->record->fans_id, 3505);
  const auto depth = nav->viewControllers().size();
  ASSERT_TRUE(ui::selectRow(table, {1, 0}));
  settle();
  EXPECT_EQ(nav->viewControllers().size(), depth);

  // Set before the second profile is opened, so that its rows are built with the new level; the
  // first one stays below it on the stack.
  platform::UserDefaults::standard().set("UserLevel", 2);
  auto again = open([](Profile& p) {
    p.setExternal_id(3505);
    p.setRegister_type("fenxiao");
    p.uid = "seller-3505";
  });
  EXPECT_EQ(cellAt(*again->distributorTableview, {1, 0})->reuseIdentifier(), "MemInfo3Cell");
  http->on("POST", "/gw/oauthentry/mzv.fenxiao.supplier.seller.level/1.0.0/get")
      .once()
      .json({{"response", {{"levels", {{{"level_id", "3"}, {"level_name", "金牌分销商"}, {"discount", "8.5折"}, {"is_current", false}}}}}}});
  ASSERT_TRUE(ui::selectRow(*again->distributorTableview, {1, 0}));
  settle();
  auto levels = std::dynamic_pointer_cast<MZDistributorLevelController>(top());
  ASSERT_TRUE(levels);
  EXPECT_EQ(levels->sellerMzvId, 3505);
  http->on("POST", "/gw/oauthentry/mzv.fenxiao.supplier.seller.level/1.0.0/update").once().json({{"response", {{"is_success", true}}}});
  ASSERT_TRUE(ui::selectRow(*levels->tableView, {0, 0}));
  settle();
  // Choosing a level saves it and returns to the profile that opened the list.
  EXPECT_EQ(top(), again);
  // The scripted seller reply still says 银牌分销商 and the update answers with a bare success, so the
  // new name can only have come from the chosen row.
  EXPECT_EQ(again->distributorModel->level, "金牌分销商");
  EXPECT_EQ(text(*again->distributorTableview, {1, 0}, 3), "金牌分销商");

  // The header opens the seller's information with the record already loaded.
  again->viewBasicInfoAction();
  settle();
  auto general = std::dynamic_pointer_cast<MZDistributorGeneralController>(top());
  ASSERT_TRUE(general);
  EXPECT_EQ(general->sellerMzvId, 3505);
  ASSERT_TRUE(general->infoModel);
  EXPECT_EQ(general->infoModel->team_name, "茶香分销店");
}

}  // namespace
}  // namespace inboxtest

namespace inboxtest {
namespace {

class TagEditor : public ProfileScreen {
 protected:
  // The editor reads two lists, the shop's tags and those of this customer, and both must be
  // scripted before the row is selected. EXPECT is used because GoogleTest's ASSERT can't stand in
  // a function that returns a value. The result is null when another screen is on top, which
  // callers check.
  std::shared_ptr<MZCustomerTagsViewController> openEditor(Profile& profile) {
    http->on("GET", "/gw/oauthentry/mzv.crm.tags/1.0.0/get").once().json({{"response", {{"tags", {{{"id", 1}, {"name", "龙井"}}, {{"id", 2}, {"name", "老客户"}}}}}}});
    http->on("GET", "/gw/oauthentry/mzv.crm.tags.user/1.0.0/get").once().json({{"response", {{"tags", {{{"id", 2}, {"name", "老客户"}}}}}}});
    EXPECT_TRUE(ui::selectRow(*profile.fansTableview, {1, 0}));
    settle();
    return std::dynamic_pointer_cast<MZCustomerTagsViewController>(top());
  }
  // Looks through the direct subviews only and returns the first chip with that text, or null. The
  // same name may have a chip in both areas, so the caller chooses the area.
  static std::shared_ptr<MZCustomerTagButtonCell> chip(platform::View& area, const std::string& name) {
    for (const auto& v : area.subviews()) {
      auto c = std::dynamic_pointer_cast<MZCustomerTagButtonCell>(v);
      if (c && c->text() == name) return c;
    }
    return nullptr;
  }
};

// Starts with 老客户 chosen, adds one existing tag by a tap and one new tag by typing, and follows
// the three through saving back to the profile.
TEST_F(TagEditor, ChosenTypedAndSavedTagsReachTheProfile) {
  auto profile = openFan(summary({}, tagsOf({"老客户"})));
  auto editor = openEditor(*profile);
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->title(), "陈小姐的标签");
  auto longjing = chip(*editor->allView, "龙井");
  ASSERT_TRUE(longjing);
  EXPECT_FALSE(longjing->isSelected());
  EXPECT_TRUE(chip(*editor->allView, "老客户")->isSelected());
  ASSERT_TRUE(ui::tapView(*longjing));
  ASSERT_TRUE(ui::type(*editor->input, "新品"));
  // Return is what turns the typed text into a chosen tag. The order is the tags already held,
  // then the tapped one, then the typed one, and the profile shows them in that same order.
  ASSERT_TRUE(ui::pressReturn(*editor->input));
  EXPECT_TRUE(chip(*editor->selectedView, "新品"));
  EXPECT_EQ(editor->dataSourceService->selectedTagsArrayInUI(), (std::vector<std::string>{"老客户", "龙井", "新品"}));

  // 新品 has no id yet, so it has to be created before the customer's set can be saved; both
  // requests need a reply or Done wouldn't return to the profile.
  http->on("POST", "/gw/oauthentry/mzv.crm.tags/1.0.0/add").once().json({{"response", {{"tag_ids", "9"}}}});
  http->on("POST", "/gw/oauthentry/mzv.crm.tags.user/1.0.0/set").once().json({{"response", {{"is_success", true}}}});
  ASSERT_TRUE(ui::tap(*editor->navigationItem().rightBarButtonItem()));
  settle();
  EXPECT_EQ(top(), profile);
  EXPECT_EQ(profile->tagsArray, (std::vector<std::string>{"老客户", "龙井", "新品"}));
  EXPECT_EQ(text(*profile->fansTableview, {1, 1}, 1), "老客户, 龙井, 新品");
}

TEST_F(TagEditor, DoneSavesWhatIsChosenAndLeavesTheInputAlone) {
  auto profile = openFan(summary({}, tagsOf({"老客户"})));
  auto editor = openEditor(*profile);
  ASSERT_TRUE(editor);
  // Typed without Return, so it stays plain text in the input and never becomes a chosen tag.
  ASSERT_TRUE(ui::type(*editor->input, "新品"));
  http->on("POST", "/gw/oauthentry/mzv.crm.tags.user/1.0.0/set").once().json({{"response", {{"is_success", true}}}});
  ASSERT_TRUE(ui::tap(*editor->navigationItem().rightBarButtonItem()));
  settle();
  std::vector<std::string> paths;
  for (const auto& r : http->requests()) paths.push_back(r.path);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "/gw/oauthentry/mzv.crm.tags/1.0.0/add"), 0) << "a name not finished is no tag";
  // Saving is the last request, and it carries just the id of 老客户.
  EXPECT_EQ(http->requests().back().parameters().at("tag_ids"), "2");
  EXPECT_EQ(top(), profile);
  EXPECT_EQ(profile->tagsArray, (std::vector<std::string>{"老客户"}));
}

TEST_F(TagEditor, LeavingWithoutSavingKeepsTheTagsTheProfileHad) {
  auto profile = openFan(summary({}, tagsOf({"老客户"})));
  auto editor = openEditor(*profile);
  ASSERT_TRUE(editor);
  // This tap makes the selection differ from what was loaded, so going back brings up the question
  // instead of leaving at once.
  ASSERT_TRUE(ui::tapView(*chip(*editor->allView, "龙井")));
  ui::tapBack(*nav);
  settle();
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "保存本次编辑？");
  // Declining drops the edit and leaves the editor. No reply is scripted for saving, and the
  // profile keeps the tags from its summary.
  ASSERT_TRUE(ui::pressAlertButton("不保存"));
  settle();
  EXPECT_EQ(top(), profile);
  EXPECT_EQ(profile->tagsArray, (std::vector<std::string>{"老客户"})) << "nothing was saved";
}

}  // namespace
}  // namespace inboxtest
