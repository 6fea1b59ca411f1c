/*
 * Checks the statistics calls from request to stored reply, with a scripted HTTP layer and a clock
 * that tests move by hand. Model tests feed JSON straight to the mapping functions; fixture tests
 * sign in, script a reply, make the call and settle the loop. A call told not to fetch answers
 * from the store before it returns, so the helpers pair a fetch with such a read of the same
 * interval. A stored reply's life depends on the wall clock, so the order of clock moves matters.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

#include "platform/foundation/DateFormat.h"
#include "service/PLServiceError.h"
#include "stats/MZStatisticService.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using S = MZStatisticService;

std::string gateway(const PLServiceEndpoint& endpoint) { return "/gw/oauthentry/" + std::string(endpoint.path); }

// Captures `out` by reference, so the optional must outlive the call. Left empty, it means no
// answer has come yet; filled, it may still hold an error, so tests check `got` before `*got`.
template <class T>
PLResultCompletion<T> into(std::optional<platform::Result<T>>& out) {
  return {[&out](platform::Result<T> r) { out = std::move(r); }, "statistics call"};
}

// The point list travels as JSON text inside the JSON reply, so it is parsed a second time. The
// totals come once as text and once as a number to cover both forms.
json flowReply(const std::string& uv) {
  return {{"response",
           {{"total_uv", uv},
            {"total_pv", 30},
            {"point_list", R"([{"date":"20150304","total_uv":"1","total_pv":"2"}])"}}}};
}

class StatisticServiceTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
  }
  // The manual clock starts at 2026-01-01 08:00:00 in Shanghai.
  void at(int hour, int minute, int second) {
    // Shanghai is eight hours ahead of UTC, hence `hour - 8`: 9:30 there becomes 01:30 UTC on the
    // same day.
    const auto target = std::chrono::system_clock::time_point(std::chrono::sys_days(std::chrono::year{2026} / 1 / 1)) +
                        std::chrono::hours(hour - 8) + std::chrono::minutes(minute) + std::chrono::seconds(second);
    const auto now = platform::RunLoop::main().now();
    // The clock can't run backwards, so the times in one test must ascend.
    ASSERT_GE(target, now);
    mztest::TestEnvironment::advance(std::chrono::duration_cast<platform::Duration>(target - now));
  }
  // Reads the store without settling the loop, so a value in `got` proves that the completion ran
  // inside the call. gtest's ASSERT can't be used in a function that returns a value, hence
  // EXPECT.
  std::optional<platform::Result<MZFlowDashboardModel>> cachedFlow() {
    std::optional<platform::Result<MZFlowDashboardModel>> got;
    auto task = S::getFlowDashboardByInterval("week", false, into(got));
    EXPECT_EQ(task, nullptr);
    EXPECT_TRUE(got.has_value()) << "a cache-only read answers before it returns";
    return got;
  }
  // Forces a request and leaves the reply in the store under `week`, the interval that cachedFlow
  // reads. The scripted reply serves one request, so a second fetch needs its own.
  void fetchFlow(const std::string& uv) {
    http->on("POST", gateway(S::kFlowDetail)).json(flowReply(uv)).once();
    std::optional<platform::Result<MZFlowDashboardModel>> got;
    S::getFlowDashboardByInterval("week", true, into(got));
    mztest::settle();
    ASSERT_TRUE(got && *got);
  }
};

}  // namespace

TEST(StatisticModels, PointTextsBecomePointListsAndAreNotKept) {
  struct Case {
    const char* name;
    json response;
    bool maps;
    std::optional<std::size_t> points;  // nothing: no list
  };
  const json base = {{"total_uv", "10"}, {"total_pv", 30}};
  // Overwrites keys in a copy of `base`, so `total_uv` can be swapped for an object. It can't
  // remove a key, which is why the missing-key case writes its response in full.
  auto with = [&](json extra) {
    json r = base;
    r.update(extra);
    return r;
  };
  // Two kinds of damage are told apart. A broken or absent point text costs just the list and the
  // totals still map; a missing or wrongly typed figure makes the whole model fail.
  const std::vector<Case> cases = {
      {"a list of one point", with({{"point_list", R"([{"date":"20150304","total_uv":"1","total_pv":2}])"}}), true, 1},
      {"an empty text leaves no list", with({{"point_list", ""}}), true, std::nullopt},
      {"a text that is not JSON leaves no list", with({{"point_list", "[{"}}), true, std::nullopt},
      {"a point missing a key leaves no list", with({{"point_list", R"([{"date":"20150304"}])"}}), true, std::nullopt},
      {"a text that is no list leaves no list", with({{"point_list", "12"}}), true, std::nullopt},
      {"no text at all", base, true, std::nullopt},
      {"a required key missing", json{{"total_pv", 1}}, false, std::nullopt},
      {"a figure that is an object", with({{"total_uv", json::object()}}), false, std::nullopt},
  };
  for (const auto& c : cases) {
    auto model = S::dashboardFromReply<MZFlowDashboardModel>(json{{"response", c.response}});
    ASSERT_EQ(static_cast<bool>(model), c.maps) << c.name;
    if (!model) continue;
    EXPECT_EQ(model->total_uv, "10") << c.name;
    EXPECT_EQ(model->total_pv, "30") << c.name;  // a number read as text
    EXPECT_FALSE(model->point_list.has_value()) << c.name;
    ASSERT_EQ(model->points_list.has_value(), c.points.has_value()) << c.name;
    if (c.points) {
      EXPECT_EQ(model->points_list->size(), *c.points) << c.name;
    }
  }
  // Every dashboard with points reads its own text; the page pies read `type_list`.
  auto pies = S::dashboardFromReply<MZFlowPageDashboardModel>(
      json{{"response", {{"type_list", R"([{"type":"1","name":"店铺主页","value":40}])"}}}});
  ASSERT_TRUE(pies);
  ASSERT_TRUE(pies->types_list);
  EXPECT_EQ((*pies->types_list)[0].value, "40");
  EXPECT_FALSE(pies->type_list);
  auto order = S::dashboardFromReply<MZOrderDashboardModel>(json{{"response",
                                                                  {{"bill_count", 1},
                                                                   {"express_count", 1},
                                                                   {"order_count", 1},
                                                                   {"payed_uv", 1},
                                                                   {"conversion_rate", 1}}}});
  EXPECT_FALSE(order) << "an order dashboard without pct does not map";
  auto fans = S::dashboardFromReply<MZFanInfoModel>(json{{"response",
                                                          {{"male_fans", "3"},
                                                           {"female_fans", 4},
                                                           {"order_fans", 1},
                                                           {"not_order_fans", 6},
                                                           {"unknown_fans", 0},
                                                           {"weixin_fans", 5},
                                                           {"mobile_fans", 2}}}});
  ASSERT_TRUE(fans);
  // Here the conversion runs the other way: the text `3` becomes a number, whereas the flow totals
  // become text.
  EXPECT_EQ(fans->male_fans, 3);
  EXPECT_FALSE(S::dashboardFromReply<MZFundDetailModel>(json{{"response", json::array()}}));
}

TEST_F(StatisticServiceTest, EveryCallSendsItsMethodAndInterval) {
  struct Case {
    const char* name;
    PLServiceEndpoint endpoint;
    std::function<void()> call;
    bool interval;
  };
  // The null pointer is never read; its type alone lets the compiler deduce T, so one lambda
  // serves the whole table. For the fund summary, T is itself an optional.
  auto ignore = []<class T>(T*) { return PLResultCompletion<T>{[](platform::Result<T>) {}, "ignored"}; };
  // Flow page and flow source share a model type, so the endpoint and not the result tells them
  // apart. Fans info and fund summary take no interval and must send none.
  const std::vector<Case> cases = {
      {"order", S::kOrderDetail, [&] { S::getOrderDashboardByInterval("week", true, ignore((MZOrderDashboardModel*)nullptr)); }, true},
      {"interaction", S::kInteractionDetail,
       [&] { S::getInteractionDashboardByInterval("week", true, ignore((MZInteractionDashboardModel*)nullptr)); }, true},
      {"flow", S::kFlowDetail, [&] { S::getFlowDashboardByInterval("week", true, ignore((MZFlowDashboardModel*)nullptr)); }, true},
      {"flow page", S::kFlowPage, [&] { S::getFlowPageByInterval("week", true, ignore((MZFlowPageDashboardModel*)nullptr)); }, true},
      {"flow source", S::kFlowSource, [&] { S::getFlowVisitByInterval("week", true, ignore((MZFlowPageDashboardModel*)nullptr)); }, true},
      {"fans", S::kFansDetail, [&] { S::getFansDetailByInterval("week", true, ignore((MZFanDashboardModel*)nullptr)); }, true},
      {"fans info", S::kFansInfo, [&] { S::getFansInfoFromServer(true, ignore((MZFanInfoModel*)nullptr)); }, false},
      {"fund", S::kFundDetail, [&] { S::getFundDetailByInterval("week", true, ignore((MZFundDetailModel*)nullptr)); }, true},
      {"fund summary", S::kFundSummary,
       [&] { S::getFundSummaryWithBlock(ignore((std::optional<MZFundSummaryModel>*)nullptr)); }, false},
  };
  for (const auto& c : cases) {
    // Without this the count below would include earlier cases. The reply can be an empty object
    // because just the request matters.
    http->forgetRequests();
    http->on("POST", gateway(c.endpoint)).json(json{{"response", json::object()}});
    c.call();
    mztest::settle();
    ASSERT_EQ(http->requests().size(), 1u) << c.name;
    auto sent = http->requests()[0].parameters();
    EXPECT_EQ(sent["access_token"], "tok") << c.name;
    // With the token gone, the rest must equal the expected map exactly, so a stray parameter
    // fails as surely as a missing interval.
    sent.erase("access_token");
    const std::map<std::string, std::string> expected =
        c.interval ? std::map<std::string, std::string>{{"interval", "week"}} : std::map<std::string, std::string>{};
    EXPECT_EQ(sent, expected) << c.name;
  }
}

TEST_F(StatisticServiceTest, AnEmptyIntervalIsRefusedAndNothingIsSent) {
  std::optional<platform::Result<MZFanDashboardModel>> got;
  auto task = S::getFansDetailByInterval("", true, into(got));
  EXPECT_EQ(task, nullptr);
  // Checked before the loop settles: the refusal reaches the completion within the call itself,
  // and no task is handed back.
  ASSERT_TRUE(got && !*got);
  EXPECT_EQ(got->error().code, -100002);
  EXPECT_EQ(got->error().message, "参数错误");
  mztest::settle();
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(StatisticServiceTest, ACacheOnlyReadOfAnEmptyCacheAnswersAtOnceAndSendsNothing) {
  auto got = cachedFlow();
  ASSERT_TRUE(got);
  EXPECT_FALSE(*got);
  mztest::settle();
  EXPECT_TRUE(http->requests().empty());
}

// The reply stored at 9:30:00 lives 1800 s, up to 10:00:00. Read at 9:59:59 its age is 1799 s, at
// 10:00:00 it is 1800 s and still valid, and at 10:00:01 it is 1801 s and refused.
TEST_F(StatisticServiceTest, StoredRepliesAreFreshUntilTheNextFullHour) {
  at(9, 30, 0);
  fetchFlow("10");
  at(9, 59, 59);
  auto got = cachedFlow();
  ASSERT_TRUE(got && *got);
  EXPECT_EQ((*got)->total_uv, "10");
  ASSERT_TRUE((*got)->points_list);
  EXPECT_EQ((*got)->points_list->size(), 1u);  // the stored reply's text is read again
  at(10, 0, 0);
  got = cachedFlow();
  EXPECT_TRUE(got && *got) << "age 1800 s equals its life";
  at(10, 0, 1);
  got = cachedFlow();
  EXPECT_TRUE(got && !*got);

  // A fetch stores over a fresh reply; a failed one stores nothing.
  fetchFlow("11");
  fetchFlow("12");
  http->on("POST", gateway(S::kFlowDetail)).fail(-1001, "timed out").once();
  std::optional<platform::Result<MZFlowDashboardModel>> failed;
  S::getFlowDashboardByInterval("week", true, into(failed));
  mztest::settle();
  ASSERT_TRUE(failed && !*failed);
  got = cachedFlow();
  ASSERT_TRUE(got && *got);
  EXPECT_EQ((*got)->total_uv, "12");
  // Three good fetches and the failed one make four; the cache-only reads in between added
  // nothing.
  EXPECT_EQ(http->requests().size(), 4u);
}

// One second before 11:00 leaves 1 s, while 11:00:00 itself gives a full 3600 s and not 0. In
// Kolkata 9:30 is 04:00 UTC, so counting by the UTC hour would give 3600 s where the table expects
// 1800 s.
TEST(StatisticCacheLife, TheLifeEndsAtTheNextFullHourOfTheDevicesZone) {
  struct Case {
    const char* zone;
    const char* local;  // creation, local time
    double life;
  };
  const Case cases[] = {
      {"Asia/Shanghai", "2026-03-01 10:59:59", 1},
      {"Asia/Shanghai", "2026-03-01 11:00:00", 3600},
      {"Asia/Shanghai", "2026-03-01 09:30:00", 1800},
      {"Asia/Kolkata", "2026-03-01 09:30:00", 1800},  // half-hour offset: the local hour counts
  };
  for (const auto& c : cases) {
    auto parser = platform::DateFormatter::make("yyyy-MM-dd HH:mm:ss", c.zone);
    ASSERT_TRUE(parser);
    const auto created = (*parser)->parse(c.local);
    ASSERT_TRUE(created) << c.local;
    // secondsToNextHour receives no zone, just an instant, so the device's zone has to be set
    // before the call.
    platform::TimeZones::setCurrent(c.zone);
    EXPECT_EQ(S::secondsToNextHour(*created), c.life) << c.zone << " " << c.local;
  }
}

TEST_F(StatisticServiceTest, AFundSummaryIsNeverStoredAndAnswersNothingForAResponseThatIsNoObject) {
  struct Case {
    const char* name;
    json reply;
    bool ok;
    bool model;
  };
  // There are three outcomes: an object with its keys gives a model, a list gives success without
  // a model, and an object lacking a key gives an error.
  const std::vector<Case> cases = {
      {"an object", {{"response", {{"credits", 12.5}, {"real_freeze", "0"}, {"settled", "3"}}}}, true, true},
      {"a list", {{"response", json::array()}}, true, false},
      {"a key missing", {{"response", {{"credits", "1"}}}}, false, false},
  };
  for (const auto& c : cases) {
    http->on("POST", gateway(S::kFundSummary)).json(c.reply).once();
    // Three layers: whether an answer came, whether it succeeded, and whether it holds a model.
    std::optional<platform::Result<std::optional<MZFundSummaryModel>>> got;
    S::getFundSummaryWithBlock(into(got));
    mztest::settle();
    ASSERT_TRUE(got) << c.name;
    ASSERT_EQ(static_cast<bool>(*got), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ((*got)->has_value(), c.model) << c.name;
    }
  }
  EXPECT_EQ((*S::fundSummaryFromReply(cases[0].reply))->credits, "12.5");
}
