// The gateway calls about one customer and about a distribution seller, against the scripted
// transport: what each sends (the buyer id's magnitude, texts versus numbers, the one address of
// the remark and base information) and how each reads good, odd and broken replies.
#include <gtest/gtest.h>

#include "customers/MZContactService.h"
#include "customers/MZDistributorReplies.h"
#include "customers/MZDistributorService.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using nlohmann::json;

// Builds the full path as the transport records it. Replies are scripted under this string, so the
// prefix has to match what the service code puts in front of the endpoint's own path.
std::string gw(const PLServiceEndpoint& endpoint) { return std::string("/gw/oauthentry/") + std::string(endpoint.path); }
// An endpoint with an empty method is scripted and checked as POST, and a method that is filled in
// is taken as it stands.
std::string method(const PLServiceEndpoint& endpoint) { return endpoint.method.empty() ? "POST" : std::string(endpoint.method); }

// Signs in before each test and then forgets the requests recorded so far. Without that last step,
// checks on the recorded requests, such as the one that a seller id of 0 sends nothing, could
// count traffic from the set-up.
class ContactServices : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    http->forgetRequests();
  }
};

// Gives a complete voucher row with the changes laid over it, so a test names just the field it is
// about. The default row has no background_color and still maps, which makes that field optional.
json voucher(json changes = json::object()) {
  json v = {{"title", "满100减10"}, {"value", 10.5},  {"condition", "满100可用"}, {"is_invalid", false}, {"is_expired", false},
            {"start_at", "2026-01-01"}, {"end_at", "2026-12-31"}, {"is_used", false}};
  for (auto& [k, val] : changes.items()) {
    // A null in the changes removes the key instead of storing a null: voucher({{"title",
    // nullptr}}) is a row without any title, not one whose title is null.
    if (val.is_null()) {
      v.erase(k);
    } else {
      v[k] = val;
    }
  }
  return v;
}

// Runs each call against a transport of its own and compares the whole parameter map, so a
// parameter too many fails as surely as a missing or wrong one.
TEST_F(ContactServices, EachCallAddressesTheCustomerAsItsOwnRuleSays) {
  struct Case {
    const char* name;
    PLServiceEndpoint endpoint;
    std::function<void()> start;
    // Everything the request carries apart from the access token. Numbers and flags are compared
    // in their text form: true is "1" and false is "0".
    std::map<std::string, std::string> expected;
  };
  // Buyer ids go out without their sign, so -7 is sent as "7". The smallest 32-bit id becomes
  // "2147483648", which an int32 cannot hold, so the value must be widened before it is negated.
  // Points calls send both ids, even when one is 0. Remark and base information send one address:
  // setFanRemark(12, 5, ...) sends buyer_id 5 and leaves out fans_id and fans_type, while a buyer
  // id of 0 makes the fan's id and type go out instead.
  const std::vector<Case> cases = {
      {"give to a buyer by a negative id", MZContactService::kGivePoints,
       [] { MZContactService::addFansPoint(0, -7, 50, "奖励", true, {[](auto) {}, "give"}); },
       {{"fans_id", "0"}, {"buyer_id", "7"}, {"amount", "50"}, {"reason", "奖励"}, {"send_message", "1"}}},
      {"take points", MZContactService::kGivePoints,
       [] { MZContactService::addFansPoint(12, 0, -5, "", false, {[](auto) {}, "take"}); },
       {{"fans_id", "12"}, {"buyer_id", "0"}, {"amount", "-5"}, {"reason", ""}, {"send_message", "0"}}},
      {"points", MZContactService::kPoints, [] { MZContactService::getFansPoint(3, -4, {[](auto) {}, "points"}); },
       {{"fans_id", "3"}, {"buyer_id", "4"}}},
      {"remark of a fan", MZContactService::kRemark,
       [] { MZContactService::setFanRemark(12, 0, "老客户", 1, {[](auto) {}, "remark"}); },
       {{"remark", "老客户"}, {"fans_id", "12"}, {"fans_type", "1"}}},
      {"remark of a buyer", MZContactService::kRemark,
       [] { MZContactService::setFanRemark(12, 5, "", 1, {[](auto) {}, "remark"}); }, {{"remark", ""}, {"buyer_id", "5"}}},
      {"base information of a negative buyer", MZContactService::kBaseInfo,
       [] { MZContactService::getFansBaseInfo(0, std::numeric_limits<std::int32_t>::min(), 1, {[](auto) {}, "base"}); },
       {{"buyer_id", "2147483648"}}},
      {"base information of a fan", MZContactService::kBaseInfo,
       [] { MZContactService::getFansBaseInfo(9, 0, 2, {[](auto) {}, "base"}); }, {{"fans_id", "9"}, {"fans_type", "2"}}},
      {"points history", MZContactService::kPointDetails,
       [] { MZContactService::getUserPointDetailList(1, -2, 3, 20, {[](auto) {}, "history"}); },
       {{"fans_id", "1"}, {"buyer_id", "2"}, {"page_no", "3"}, {"page_size", "20"}}},
      {"vouchers carry the method name", MZContactService::kVouchers,
       [] { MZContactService::getUserUmps(1, -2, 1, 20, {[](auto) {}, "vouchers"}); },
       {{"method", "mzv.ump.promocards.user/1.0.0/get"}, {"fans_id", "1"}, {"buyer_id", "2"}, {"page_no", "1"}, {"page_size", "20"}}},
      {"use log does not", MZContactService::kUseLogs,
       [] { MZContactService::getUserUseLogs(0, 8, 2, 20, {[](auto) {}, "uses"}); },
       {{"fans_id", "0"}, {"buyer_id", "8"}, {"page_no", "2"}, {"page_size", "20"}}},
      {"seller", MZDistributorService::kBaseInfo,
       [] { MZDistributorService::getDistributorBaseInfo(5000000000LL, {[](auto) {}, "seller"}); },
       {{"seller_mzv_id", "5000000000"}}},
      {"seller levels", MZDistributorService::kLevels,
       [] { MZDistributorService::getDistributorLevelInfo(77, {[](auto) {}, "levels"}); }, {{"seller_mzv_id", "77"}}},
      {"seller level change", MZDistributorService::kUpdateLevel,
       [] { MZDistributorService::updateDistributorLevel(77, 3, {[](auto) {}, "update"}); },
       {{"seller_mzv_id", "77"}, {"level_id", "3"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new transport per case keeps the request count at 1. On a shared one the requests of
    // earlier cases would add up and index 0 would be the wrong call.
    mztest::ScriptedHttp scripted;
    // The content of the reply does not matter here, because the handlers in the table ignore
    // their result.
    scripted->on(method(c.endpoint), gw(c.endpoint)).json({{"response", json::object()}});
    c.start();
    mztest::settle();
    // This has to stop the test on failure, since the lines below read element 0.
    ASSERT_EQ(scripted->requests().size(), 1u);
    auto got = scripted->requests()[0].parameters();
    // The token belongs to the signed-in session and not to the call, so it is taken out before
    // the exact comparison.
    got.erase("access_token");
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(scripted->requests()[0].method, method(c.endpoint));
  }
}

// Feeds the same reply to both readers. A missing flag reads as false and a missing figure as 0,
// and both still count as successful reads, which is why the results are dereferenced without a
// check.
TEST_F(ContactServices, SuccessFlagsAndPointsReadTheReplyLeniently) {
  struct Case {
    const char* name;
    json reply;
    bool success;
    // Has to be 64 bits wide: the first case carries 9000000000, which is past the int32 range.
    std::int64_t points;
  };
  const std::vector<Case> cases = {
      {"true and a point figure", {{"response", {{"is_success", true}, {"point", 9000000000LL}}}}, true, 9000000000LL},
      {"text yes and a point text", {{"response", {{"is_success", "YES"}, {"point", "42"}}}}, true, 42},
      {"no flag, no point", {{"response", json::object()}}, false, 0},
      {"false", {{"response", {{"is_success", false}, {"point", -3}}}}, false, -3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(*MZContactReplies::successFromReply(c.reply), c.success);
    EXPECT_EQ(*MZContactReplies::pointsFromReply(c.reply), c.points);
  }
}

// Checks that a bad row costs only itself as long as another row maps, and that the total stays
// the server's figure instead of the number of rows kept: three rows with one untitled give 2
// items and a total of 3.
TEST_F(ContactServices, ListsKeepTheRowsThatMapAndTheServersTotal) {
  struct Case {
    const char* name;
    json response;
    std::size_t vouchers;
    // The total is held within 0 and the int32 maximum. -5 becomes 0, and 4294967301 becomes
    // 2147483647, where a plain cut to 32 bits would have given 5.
    std::int32_t total;
    bool readable = true;  // a reply without its list, or of which no row maps, is a failure
  };
  // An empty array is a good reply with nothing in it, but an array whose single row lacks its
  // title is a failure. The difference lets a caller tell a customer without vouchers from a reply
  // that could not be understood.
  const std::vector<Case> cases = {
      {"three rows, one without a title", {{"details", {voucher(), voucher({{"title", nullptr}}), voucher({{"background_color", "#00ff00"}})}}, {"total_results", 3}}, 2, 3},
      {"an empty list", {{"details", json::array()}, {"total_results", 0}}, 0, 0},
      {"a total below 0", {{"details", {voucher()}}, {"total_results", -5}}, 1, 0},
      {"a total past 32 bits", {{"details", {voucher()}}, {"total_results", 4294967301LL}}, 1, 2147483647},
      {"details an object", {{"details", {{"a", 1}}}, {"total_results", "7"}}, 0, 0, false},
      {"details null", {{"details", nullptr}}, 0, 0, false},
      {"no details, no total", json::object(), 0, 0, false},
      {"response a list", json::array({1, 2}), 0, 0, false},
      {"no row maps", {{"details", {voucher({{"title", nullptr}})}}, {"total_results", 1}}, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const json reply = {{"response", c.response}};
    auto vouchers = MZContactReplies::vouchersFromReply(reply);
    ASSERT_EQ(static_cast<bool>(vouchers), c.readable);
    // A failed read holds no items or total, so the case ends once the failure itself is
    // confirmed.
    if (!vouchers) continue;
    EXPECT_EQ(vouchers->items.size(), c.vouchers);
    EXPECT_EQ(vouchers->total, c.total);
  }
  // The use log and the points history treat a missing list, or a text where the list belongs, as
  // a failure just as vouchers do.
  for (const json& unreadable : {json{{"response", json::object()}}, json{{"response", {{"details", "没有"}}}}}) {
    EXPECT_FALSE(MZContactReplies::useLogsFromReply(unreadable)) << unreadable.dump();
    EXPECT_FALSE(MZContactReplies::pointDetailsFromReply(unreadable)) << unreadable.dump();
  }
  // The table above only counts rows, so this looks at the values inside one.
  auto withColour = MZContactReplies::vouchersFromReply({{"response", {{"details", {voucher({{"background_color", "#00ff00"}})}}}}});
  EXPECT_EQ(withColour->items[0].background_color, "#00ff00");
  EXPECT_FLOAT_EQ(withColour->items[0].value, 10.5f);

  // The two rows differ only in used_in_order_no, so the drop can have no other cause. The total
  // still reads 2 with one item left.
  const json uses = {{"response",
                      {{"details",
                        {{{"title", "券"}, {"value", 5}, {"used_at", "2026-03-01 10:00"}, {"used_in_order_no", "E1"}},
                         {{"title", "券"}, {"value", 5}, {"used_at", "2026-03-01 10:00"}}}},
                       {"total_results", 2}}}};
  auto log = MZContactReplies::useLogsFromReply(uses);
  ASSERT_EQ(log->items.size(), 1u) << "a use without its trade number is dropped";
  EXPECT_EQ(log->items[0].used_in_order_no, "E1");
  EXPECT_EQ(log->total, 2);

  // The second row has no operator and is dropped. In the first, description arrives as desc and
  // operator as owner, and the negative amount keeps its sign.
  const json history = {{"response",
                         {{"details",
                           {{{"description", "签到"}, {"amount", -5}, {"operator", "系统"}, {"created_time", "2026-01-02"}},
                            {{"description", "x"}, {"amount", 1}, {"created_time", "t"}}}}}}};
  auto rows = MZContactReplies::pointDetailsFromReply(history);
  // Stops here if the count is wrong, because the checks below index the first row.
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].desc, "签到");
  EXPECT_EQ((*rows)[0].owner, "系统");
  EXPECT_EQ((*rows)[0].amount, -5);
}

// The result has two layers: the outer one says whether the reply was an error, the inner one
// whether there is a customer in it. Replies that do not map leave the outer layer good and the
// inner one empty.
TEST_F(ContactServices, BaseInformationIsNothingUnlessAFansInfoMaps) {
  // A buyer_id of 0 and empty texts still map. Compare the row with nothing but a name further
  // down, which does not.
  const json info = {{"fans_id", 1},     {"fans_type", 1},    {"buyer_id", 0},    {"is_follow", 1},       {"name", "小王"},
                     {"telephone", ""},  {"avatar", ""},      {"gender", 1},      {"trade_total", 2},     {"trade_count", 2},
                     {"total_amount", "10"}, {"remark", ""},  {"country", "中国"}, {"province", "浙江"},  {"city", "杭州"},
                     {"points", 3},      {"follow_date", ""}, {"last_talk_date", ""}};
  EXPECT_EQ((*MZContactReplies::baseInfoFromReply({{"response", {{"fans_info", info}}}}))->name, "小王");
  // Three ways to have no customer: a response that is a list, a fans_info with too few fields,
  // and no response at all.
  for (const json& reply : {json{{"response", json::array()}}, json{{"response", {{"fans_info", {{"name", "x"}}}}}}, json::object()}) {
    auto got = MZContactReplies::baseInfoFromReply(reply);
    // The outer layer must be known to be good before the next line dereferences it.
    ASSERT_TRUE(got) << reply.dump();
    EXPECT_FALSE(*got) << reply.dump();
  }
}

TEST_F(ContactServices, RequestErrorsReachTheCaller) {
  http->on("GET", gw(MZContactService::kVouchers)).json({{"error_response", {{"code", 50001}, {"msg", "系统繁忙"}}}});
  // The optional tells a handler that never ran apart from one that ran with an error. A bare
  // result could not show the first.
  std::optional<platform::Result<MZContactService::Vouchers>> got;
  MZContactService::getUserUmps(1, 0, 1, 20, {[&](auto r) { got = std::move(r); }, "vouchers"});
  mztest::settle();
  ASSERT_TRUE(got);
  ASSERT_FALSE(*got);
  EXPECT_EQ(got->error().message, "系统繁忙");
}

// With a seller id of 0 the three calls return nullptr instead of a request and run the handler
// before returning, so a caller must be ready for its handler to run inside the call.
TEST_F(ContactServices, ASellerIdOfZeroSendsNothingAndAnswersAtOnce) {
  int answers = 0;
  // The answer is a success that holds nothing, not an error, so both halves of the check matter.
  EXPECT_EQ(MZDistributorService::getDistributorBaseInfo(0, {[&](auto r) {
                                                              ++answers;
                                                              EXPECT_TRUE(r && !*r);
                                                            },
                                                            "seller"}),
            nullptr);
  EXPECT_EQ(MZDistributorService::getDistributorLevelInfo(0, {[&](auto r) {
                                                               ++answers;
                                                               EXPECT_TRUE(r && !*r);
                                                             },
                                                             "levels"}),
            nullptr);
  // For the level change the same check means a successful answer of false: not updated.
  EXPECT_EQ(MZDistributorService::updateDistributorLevel(0, 3, {[&](auto r) {
                                                               ++answers;
                                                               EXPECT_TRUE(r && !*r);
                                                             },
                                                             "update"}),
            nullptr);
  EXPECT_EQ(answers, 3) << "each handler ran once, before any loop turn";
  // Turning the loop afterwards would bring out a second answer or a delayed request, so the count
  // is checked again.
  mztest::settle();
  EXPECT_EQ(answers, 3);
  EXPECT_TRUE(http->requests().empty());
}

// The two readers differ on data that does not map: an incomplete seller is an error, an
// incomplete level is a success holding nothing. Callers cannot handle both in the same way.
TEST_F(ContactServices, SellerRepliesMapOrAnswerNothing) {
  const json seller = {{"logo", "http://img/l.png"}, {"remark", "r"}, {"team_name", "小店"}, {"level", "金牌"},
                       {"first_buy_time", "1"},      {"last_buy_time", ""}, {"buy_cnt", 4}, {"average_pay", 12345}};
  auto info = MZDistributorReplies::infoFromReply({{"response", seller}});
  ASSERT_TRUE(info && *info);
  EXPECT_EQ((*info)->team_name, "小店");
  EXPECT_FLOAT_EQ((*info)->average_pay, 12345.f);
  EXPECT_FALSE(MZDistributorReplies::infoFromReply({{"response", {{"logo", "x"}}}})) << "a seller that does not map is an error";
  // A response that is not an object at all counts as no seller, unlike the object with missing
  // fields just above.
  EXPECT_FALSE(*MZDistributorReplies::infoFromReply({{"response", "x"}}));

  const json level = {{"level_id", "3"}, {"level_name", "金牌"}, {"discount", "9折"}, {"is_current", true}};
  auto levels = MZDistributorReplies::levelsFromReply({{"response", {{"levels", {level}}}}});
  ASSERT_TRUE(levels && *levels);
  EXPECT_TRUE((*levels)->levels[0].is_current);
  // A copy of the level that mapped, less its discount, so that one field alone decides the
  // outcome.
  json noDiscount = level;
  noDiscount.erase("discount");
  auto dropped = MZDistributorReplies::levelsFromReply({{"response", {{"levels", {noDiscount}}}}});
  ASSERT_TRUE(dropped) << "a list that does not map is no error";
  EXPECT_FALSE(*dropped);

  struct Case {
    json reply;
    bool updated;
  };
  // Only an is_success of true counts as updated. A false flag, a missing flag and a response that
  // is the bare number 1 all read as false without being an error.
  for (const auto& c : std::vector<Case>{{{{"response", {{"is_success", true}}}}, true},
                                         {{{"response", {{"is_success", false}}}}, false},
                                         {{{"response", 1}}, false},
                                         {{{"response", json::object()}}, false}}) {
    EXPECT_EQ(*MZDistributorReplies::updatedFromReply(c.reply), c.updated) << c.reply.dump();
  }
}

}  // namespace
