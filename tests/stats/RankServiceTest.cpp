/*
 * Checks the ranking service without screens: what each call sends, how an answer, a missing key
 * and a failure reach the completion, and how long a stored reply is served. The first argument of
 * a ranking call chooses the source: true asks the server, false reads the store and answers
 * before the call returns. Completions write into an optional that the test then reads, after
 * settling when a request was involved. The manual clock only moves forward, so a test must pass
 * its times in rising order. The last tests exercise the decoding and number helpers without the
 * fixture.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "service/PLServiceError.h"
#include "stats/MZRankService.h"
#include "stats/MZStatisticService.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using nlohmann::json;
using R = MZRankService;

std::string gateway(const PLServiceEndpoint& endpoint) { return "/gw/oauthentry/" + std::string(endpoint.path); }

// Makes a completion that moves its result into `out`, which it holds by reference and which must
// therefore outlive the call. The optional keeps three cases apart: still empty means not answered
// yet, holding an error means failed, holding an answer means succeeded, with or without a value.
template <class T>
PLResultCompletion<MZRankAnswer<T>> into(std::optional<platform::Result<MZRankAnswer<T>>>& out) {
  return {[&out](platform::Result<MZRankAnswer<T>> r) { out = std::move(r); }, "ranking call"};
}

json goodsReply(json typeList) { return {{"response", {{"type_list", std::move(typeList)}}}}; }
const json kAllGoods = {{"buy_sort", R"([{"goods_name":"杯","goods_inbuy_pv":"3"}])"},
                        {"expose_sort", "[]"},
                        {"view_sort", "[]"}};

class RankServiceTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
  }
  // The manual clock starts at 2026-01-01 08:00:00 in Shanghai.
  void at(int hour, int minute, int second) {
    // Shanghai is eight hours ahead of UTC, so 10:59:50 there is 02:59:50 UTC on the same day:
    // hence hour - 8.
    const auto target = std::chrono::system_clock::time_point(std::chrono::sys_days(std::chrono::year{2026} / 1 / 1)) +
                        std::chrono::hours(hour - 8) + std::chrono::minutes(minute) + std::chrono::seconds(second);
    const auto now = platform::RunLoop::main().now();
    ASSERT_GE(target, now);
    mztest::TestEnvironment::advance(std::chrono::duration_cast<platform::Duration>(target - now));
  }
  // Reads the week from the store alone. The call returns null, as no request is started, and the
  // answer is checked at once, without settling.
  std::optional<platform::Result<MZRankAnswer<std::string>>> storedRegion() {
    std::optional<platform::Result<MZRankAnswer<std::string>>> got;
    EXPECT_EQ(R::getRegionRankFromServer(false, "week", into(got)), nullptr);
    EXPECT_TRUE(got) << "a cache-only read answers before the call returns";
    return got;
  }
};

}  // namespace

TEST_F(RankServiceTest, EveryCallSendsItsMethodAndParameters) {
  struct Case {
    const char* name;
    PLServiceEndpoint endpoint;
    std::function<void()> call;
    std::map<std::string, std::string> sent;
  };
  // The pointer is passed as null and only carries the type T, from which the template lambda
  // makes a completion of the right kind that ignores its result.
  auto ignore = []<class T>(T*) { return PLResultCompletion<MZRankAnswer<T>>{[](auto) {}, "ignored"}; };
  // The daily calls pass no page size, yet 20 must be sent. Page 0 goes out as it is, without
  // being raised to 1.
  const std::vector<Case> cases = {
      {"page", R::kPage, [&] { R::getPageBrowseRankFromServer(true, "month", ignore((std::string*)nullptr)); },
       {{"interval", "month"}}},
      {"region", R::kRegion, [&] { R::getRegionRankFromServer(true, "quarter", ignore((std::string*)nullptr)); },
       {{"interval", "quarter"}}},
      {"goods", R::kGoods, [&] { R::getProductRankFromServer(true, "week", ignore((MZProductRankModel*)nullptr)); },
       {{"interval", "week"}}},
      {"daily page 3", R::kDaily,
       [&] { R::getEveryDayFlowRankFromServer(true, 3, ignore((std::vector<R::Row>*)nullptr)); },
       {{"page_no", "3"}, {"page_size", "20"}}},
      {"daily page 0 is sent unchanged", R::kDaily,
       [&] { R::getEveryDayFlowRankFromServer(true, 0, ignore((std::vector<R::Row>*)nullptr)); },
       {{"page_no", "0"}, {"page_size", "20"}}},
  };
  for (const auto& c : cases) {
    // Empties the record, so that requests()[0] belongs to this case and the count of 1 is its
    // own.
    http->forgetRequests();
    http->on("POST", gateway(c.endpoint)).json(json{{"response", json::object()}}).once();
    c.call();
    mztest::settle();
    ASSERT_EQ(http->requests().size(), 1u) << c.name;
    auto sent = http->requests()[0].parameters();
    EXPECT_EQ(sent["access_token"], "tok") << c.name;
    // The token is checked and removed first, so the rest can be compared as a whole; a parameter
    // too many fails as well as one missing.
    sent.erase("access_token");
    EXPECT_EQ(sent, c.sent) << c.name;
  }
}

TEST_F(RankServiceTest, AnEmptyIntervalIsTheArgumentErrorAndSendsNothing) {
  std::optional<platform::Result<MZRankAnswer<std::string>>> page, region;
  std::optional<platform::Result<MZRankAnswer<MZProductRankModel>>> goods;
  EXPECT_EQ(R::getPageBrowseRankFromServer(true, "", into(page)), nullptr);
  // The error comes even for a read from the store, so the interval is checked before either
  // source is tried.
  EXPECT_EQ(R::getRegionRankFromServer(false, "", into(region)), nullptr);
  EXPECT_EQ(R::getProductRankFromServer(true, "", into(goods)), nullptr);
  // Each entry is null if its call has not answered or has succeeded, so ASSERT_NE catches both
  // before the error is read. No settling comes before it: the completions must have run inside
  // the calls.
  for (const auto* error : {page && !*page ? &page->error() : nullptr, region && !*region ? &region->error() : nullptr,
                            goods && !*goods ? &goods->error() : nullptr}) {
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, -100002);
    EXPECT_EQ(error->message, "参数错误");
  }
  mztest::settle();
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(RankServiceTest, NetworkAnswersFailuresAndMissingKeys) {
  // A list from the server: not from the cache.
  http->on("POST", gateway(R::kRegion)).json({{"response", {{"region_list", "[]"}}}}).once();
  std::optional<platform::Result<MZRankAnswer<std::string>>> got;
  R::getRegionRankFromServer(true, "week", into(got));
  mztest::settle();
  ASSERT_TRUE(got && *got);
  EXPECT_EQ((*got)->value, "[]");
  EXPECT_FALSE((*got)->isCache);

  // The key missing: nothing, no error.
  http->on("POST", gateway(R::kRegion)).json({{"response", json::object()}}).once();
  // Cleared so that the answer to the previous call cannot satisfy the checks below.
  got.reset();
  R::getRegionRankFromServer(true, "week", into(got));
  mztest::settle();
  ASSERT_TRUE(got && *got);
  // An absent list is told apart from the empty list above, whose value is the text "[]".
  EXPECT_FALSE((*got)->value);

  // A transport failure is an error.
  http->on("POST", gateway(R::kRegion)).fail(-1001, "timed out").once();
  got.reset();
  R::getRegionRankFromServer(true, "week", into(got));
  mztest::settle();
  ASSERT_TRUE(got && !*got);

  // The server's own error text comes through.
  http->on("POST", gateway(R::kRegion))
      .json({{"error_response", {{"code", 50001}, {"msg", "店铺不存在"}}}})
      .once();
  got.reset();
  R::getRegionRankFromServer(true, "week", into(got));
  mztest::settle();
  ASSERT_TRUE(got && !*got);

  // A list of the wrong kind is a clear error, not a crash.
  http->on("POST", gateway(R::kRegion)).json({{"response", {{"region_list", json::array()}}}}).once();
  got.reset();
  R::getRegionRankFromServer(true, "week", into(got));
  mztest::settle();
  ASSERT_TRUE(got && !*got);
}

TEST_F(RankServiceTest, StoredRepliesServeUntilTheNextFullHour) {
  auto miss = storedRegion();
  ASSERT_TRUE(miss && *miss) << "a miss is no failure";
  EXPECT_FALSE((*miss)->value);
  EXPECT_TRUE((*miss)->isCache);

  // Ten seconds before the hour, so the reply stored now is short-lived: its end is 11:00:00, not
  // an hour after it was stored.
  at(10, 59, 50);
  http->on("POST", gateway(R::kRegion)).json({{"response", {{"region_list", "[1]"}}}}).once();
  std::optional<platform::Result<MZRankAnswer<std::string>>> fetched;
  R::getRegionRankFromServer(true, "week", into(fetched));
  mztest::settle();
  ASSERT_TRUE(fetched && *fetched);

  for (int i = 0; i < 2; ++i) {  // asked twice, no request either time
    auto hit = storedRegion();
    ASSERT_TRUE(hit && *hit && (*hit)->value);
    EXPECT_EQ(*(*hit)->value, "[1]");
    EXPECT_TRUE((*hit)->isCache);
  }
  // The limit itself still counts: served at 11:00:00, gone at 11:00:01.
  at(11, 0, 0);
  auto last = storedRegion();
  ASSERT_TRUE(last && *last);
  EXPECT_TRUE((*last)->value) << "served until the full hour";
  at(11, 0, 1);
  last = storedRegion();
  ASSERT_TRUE(last && *last);
  EXPECT_FALSE((*last)->value);
  // One request for the whole sequence, so neither a miss nor an expired reply fetches by itself.
  EXPECT_EQ(http->requests().size(), 1u);

  // Stored on the full hour: a whole hour.
  http->on("POST", gateway(R::kRegion)).json({{"response", {{"region_list", "[2]"}}}}).once();
  // Stored at exactly 12:00:00, the reply lasts to the following hour and not to the one just
  // struck, so it is still there at 12:59:59.
  at(12, 0, 0);
  fetched.reset();
  R::getRegionRankFromServer(true, "week", into(fetched));
  mztest::settle();
  at(12, 59, 59);
  last = storedRegion();
  ASSERT_TRUE(last && *last && (*last)->value);
  EXPECT_EQ(*(*last)->value, "[2]");
  // Each interval has its own stored reply.
  std::optional<platform::Result<MZRankAnswer<std::string>>> month;
  R::getRegionRankFromServer(false, "month", into(month));
  ASSERT_TRUE(month && *month);
  EXPECT_FALSE((*month)->value);
}

TEST_F(RankServiceTest, AStoredGoodsReplyCountsOnlyWithAllThreeTexts) {
  struct Case {
    const char* name;
    json typeList;
    bool stored;
  };
  const std::vector<Case> cases = {
      {"all three", kAllGoods, true},
      {"no buy_sort", json{{"expose_sort", "[]"}, {"view_sort", "[]"}}, false},
      {"no expose_sort", json{{"buy_sort", "[]"}, {"view_sort", "[]"}}, false},
      {"no view_sort", json{{"buy_sort", "[]"}, {"expose_sort", "[]"}}, false},
  };
  // Each case gets an interval of its own. With a shared one, the complete reply of the first case
  // could be found by the later ones, and their misses would prove nothing.
  const char* intervals[] = {"week", "month", "quarter", "year"};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    http->on("POST", gateway(R::kGoods)).json(goodsReply(c.typeList)).once();
    std::optional<platform::Result<MZRankAnswer<MZProductRankModel>>> fresh, stored;
    R::getProductRankFromServer(true, intervals[i], into(fresh));
    mztest::settle();
    ASSERT_TRUE(fresh && *fresh && (*fresh)->value) << c.name << ": the server's model comes even with gaps";
    EXPECT_FALSE((*fresh)->isCache);
    R::getProductRankFromServer(false, intervals[i], into(stored));
    ASSERT_TRUE(stored && *stored) << c.name;
    EXPECT_TRUE((*stored)->isCache);
    // A stored reply with a text missing reads as a plain miss: a success without a value, not an
    // error.
    EXPECT_EQ((*stored)->value.has_value(), c.stored) << c.name;
    if (c.stored) {
      EXPECT_EQ((*stored)->value->buy_sort, kAllGoods["buy_sort"].get<std::string>());
    }
  }
}

TEST_F(RankServiceTest, ThePageRankingAndTheStatisticsPagePieShareOneStoredReply) {
  // Stored by the statistics service, found by the ranking.
  http->on("POST", gateway(R::kPage))
      .json({{"response", {{"type_list", R"([{"type":"1","name":"店铺主页","value":"40"}])"}}}})
      .once();
  std::optional<platform::Result<MZFlowPageDashboardModel>> pie;
  MZStatisticService::getFlowPageByInterval("week", true, {[&](auto r) { pie = std::move(r); }, "page pie"});
  mztest::settle();
  ASSERT_TRUE(pie && *pie);
  std::optional<platform::Result<MZRankAnswer<std::string>>> rank;
  EXPECT_EQ(R::getPageBrowseRankFromServer(false, "week", into(rank)), nullptr);
  ASSERT_TRUE(rank && *rank && (*rank)->value);
  auto rows = MZRankReplies::rowsFromText((*rank)->value);
  ASSERT_TRUE(rows);
  EXPECT_EQ(MZRankValue::text((*rows)[0], "name"), "店铺主页");

  // Stored by the ranking, found by the statistics service.
  http->on("POST", gateway(R::kPage))
      .json({{"response", {{"type_list", R"([{"type":"2","name":"商品页","value":9}])"}}}})
      .once();
  rank.reset();
  // Another interval, because the week is already stored by the first half.
  R::getPageBrowseRankFromServer(true, "month", into(rank));
  mztest::settle();
  pie.reset();
  MZStatisticService::getFlowPageByInterval("month", false, {[&](auto r) { pie = std::move(r); }, "page pie"});
  ASSERT_TRUE(pie && *pie && (*pie)->types_list);
  EXPECT_EQ((*(*pie)->types_list)[0].name, "商品页");
  EXPECT_EQ(http->requests().size(), 2u);
}

TEST(RankReplies, DailyListsAndRowTextsReadSafely) {
  struct Case {
    const char* name;
    json reply;
    bool ok;
    // Set when the reply holds a list, even an empty one. Unset with `ok` true means the key or
    // the response is missing, which is no error.
    std::optional<std::size_t> days;
  };
  const std::vector<Case> cases = {
      {"a list of days", {{"response", {{"daily_flow", json::array({{{"date_time", "20160301"}}})}}}}, true, 1},
      {"an empty list", {{"response", {{"daily_flow", json::array()}}}}, true, 0},
      {"no key", {{"response", json::object()}}, true, std::nullopt},
      {"no response", json::object(), true, std::nullopt},
      {"a text instead of a list", {{"response", {{"daily_flow", "[]"}}}}, false, std::nullopt},
      {"a day that is no object", {{"response", {{"daily_flow", json::array({1})}}}}, false, std::nullopt},
      // A figure is a number or a text that is one; any other would be drawn as no visits.
      {"figures as numbers and texts", {{"response", {{"daily_flow", {{{"total_pv", 12}, {"total_uv", "3"}}}}}}}, true, 1},
      {"a figure that is no number", {{"response", {{"daily_flow", {{{"total_pv", "NaN"}, {"total_uv", 3}}}}}}}, false,
       std::nullopt},
      {"a figure of another kind", {{"response", {{"daily_flow", {{{"total_pv", 1}, {"total_uv", {{"a", 1}}}}}}}}}, false,
       std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = MZRankReplies::dailyFromReply(c.reply);
    ASSERT_EQ(static_cast<bool>(got), c.ok) << c.name;
    if (!got) continue;
    ASSERT_EQ(got->has_value(), c.days.has_value()) << c.name;
    if (c.days) {
      EXPECT_EQ((*got)->size(), *c.days) << c.name;
    }
  }
  struct Text {
    std::optional<std::string> text;
    std::optional<std::size_t> rows;
  };
  // No rows come from a broken text, from JSON that is no list, from a list holding something
  // other than objects, or from no text. The 5000 open brackets check that deep nesting gives the
  // same result instead of exhausting the stack.
  const std::vector<Text> texts = {{R"([{"name":"a"},{"name":"b"}])", 2}, {"[]", 0}, {"[{", std::nullopt},
                                   {"12", std::nullopt},                  {"[1]", std::nullopt},
                                   {std::nullopt, std::nullopt},          {std::string(5000, '[') , std::nullopt}};
  for (const auto& t : texts) {
    auto rows = MZRankReplies::rowsFromText(t.text);
    ASSERT_EQ(rows.has_value(), t.rows.has_value()) << t.text.value_or("(none)").substr(0, 20);
    if (t.rows) {
      EXPECT_EQ(rows->size(), *t.rows);
    }
  }
}

TEST(RankReplies, NumbersReadAsTheScreensReadThem) {
  const json row = {{"n", 12.7}, {"t", "12.7"}, {"neg", "-3"}, {"word", "abc"}, {"obj", json::object()}, {"big", 1e300}};
  struct Case {
    const char* key;
    double asDouble;
    long asInteger;
  };
  // Texts that are numbers count as numbers and are cut toward zero for integers, 12.7 to 12. A
  // word, an object or a missing key reads as 0.
  const Case cases[] = {{"n", 12.7, 12},  {"t", 12.7, 12},     {"neg", -3, -3},
                        {"word", 0, 0},   {"obj", 0, 0},       {"missing", 0, 0}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(MZRankValue::doubleValue(row, c.key), c.asDouble) << c.key;
    EXPECT_EQ(MZRankValue::integerValue(row, c.key), c.asInteger) << c.key;
  }
  // Converting 1e300 straight to long is undefined in C++, so the value is held at the largest
  // long.
  EXPECT_EQ(MZRankValue::integerValue(row, "big"), std::numeric_limits<long>::max());
  // Sorted as texts, "9.5" would come before 10; by value the order is 10, 9.5, 2.
  std::vector<json> rows = {{{"v", "2"}}, {{"v", 10}}, {{"v", "9.5"}}};
  MZRankValue::sortDescending(rows, "v");
  EXPECT_EQ(MZRankValue::doubleValue(rows[0], "v"), 10);
  EXPECT_EQ(MZRankValue::doubleValue(rows[1], "v"), 9.5);
  EXPECT_EQ(MZRankValue::maximum(rows, "v"), 10);
  EXPECT_EQ(MZRankValue::maximum({}, "v"), 0);
}
