// The overview's calls over libcurl to the local platform: each sample shop's dashboard, notice,
// income line and balance map into the client's models, and a recharge on the local recharge page
// settles the shop in arrears.
#include "finance/MZArrearsService.h"
#include "platform/foundation/Files.h"
#include "shop/MZShopService.h"
#include "stats/MZDashboardService.h"
#include "stats/MZOverviewService.h"
#include "stats/MZRankService.h"
#include "stats/MZStatisticService.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace lptest {

namespace {

// Waits for the platform's own dashboard. The callback can also bring a cached answer, which is
// passed over so that a stale one cannot satisfy the test. A timeout is recorded as a failure and
// an empty answer returned, which the caller's check for a value then stops on. The wait uses
// EXPECT because a fatal assertion cannot be used in a function that returns a value.
MZOverviewService::DashboardAnswer serverDashboard() {
  std::optional<MZOverviewService::DashboardAnswer> got;
  MZOverviewService::getOverviewDataWithResult([&](MZOverviewService::DashboardAnswer a) {
    if (!a.fromCache) got = std::move(a);
  });
  EXPECT_TRUE(mztest::runUntil([&] { return got.has_value(); }));
  return got.value_or(MZOverviewService::DashboardAnswer{});
}

// Works like the dashboard helper above, ignoring cached answers. Without an answer in time it
// records a failure and returns a null value.
nlohmann::json serverNotice() {
  std::optional<nlohmann::json> got;
  MZOverviewService::getOverviewNoticeWithResult([&](MZOverviewService::NoticeAnswer a) {
    if (!a.fromCache) got = a.value;
  });
  EXPECT_TRUE(mztest::runUntil([&] { return got.has_value(); }));
  return got.value_or(nlohmann::json());
}

// Returns the whole result, so a caller can tell a failed request from a balance that is too low.
// Every call asks anew, which lets a test compare before and after a payment.
platform::Result<bool> enough() {
  return await<bool>([](auto done) { MZArrearsService::getAccountBalanceEnoughWithBlock(std::move(done)); });
}

}  // namespace

// Runs the same checks on two contrasting shops: 11 has sales, advertisements and a chart, while
// 12 is a newcomer with zeros, no chart points and too low a balance. The expected values sit
// together in one row per shop.
TEST_F(LocalPlatformTest, EachSampleShopHasItsDashboardNoticeIncomeAndBalance) {
  signIn();
  struct Case {
    std::int64_t shop;
    std::int32_t delivery;
    std::string total;
    bool newcomer, notice, enough;
    std::size_t headAds, points;
  };
  // The fields go in the order declared: shop, deliveries waiting, total income, newcomer picture,
  // notice shown, balance enough, advertisements in the first group, chart points.
  for (const auto& c : {Case{11, 150, "120345.80", false, true, true, 2, 7}, Case{12, 0, "0", true, false, false, 0, 0}}) {
    SCOPED_TRACE(c.shop);
    // The calls below do not name a shop, so the choice has to come first in each turn.
    choose(c.shop);
    auto dashboard = serverDashboard();
    ASSERT_FALSE(dashboard.error) << dashboard.error->describe();
    ASSERT_TRUE(dashboard.value);
    EXPECT_EQ(dashboard.value->wait_delivery, c.delivery);
    EXPECT_EQ(dashboard.value->total_income, c.total);
    EXPECT_EQ(!dashboard.value->newcomer_pic.empty(), c.newcomer);
    // Both shops have two groups, even where the first is empty. The size is asserted because the
    // first group is indexed next.
    ASSERT_EQ(dashboard.value->homepage_ads.size(), 2u);
    EXPECT_EQ(dashboard.value->homepage_ads[0].size(), c.headAds);
    // Pictures and pages are addresses on the local web host, which answers them.
    auto web = client("MZ_MOBILE_WEB_URL");
    for (const auto& ad : dashboard.value->homepage_ads[0]) {
      const std::string pic = ad["item_pic"];
      // The address must start with the web host's base, because the next line cuts off exactly
      // that many characters to get the path to ask for.
      ASSERT_EQ(pic.rfind(env("MZ_MOBILE_WEB_URL"), 0), 0u) << pic;
      auto got = web.Get(pic.substr(env("MZ_MOBILE_WEB_URL").size()));
      ASSERT_TRUE(got);
      EXPECT_EQ(got->get_header_value("Content-Type"), "image/png");
      // A PNG file opens with the byte 0x89 and then the letters PNG, so the three characters
      // after the first are compared.
      EXPECT_EQ(got->body.substr(1, 3), "PNG");
    }
    auto notice = serverNotice();
    // A notice without the field counts as not shown.
    EXPECT_EQ(notice.value("is_show", false), c.notice);

    auto fund = await<MZFundDetailModel>([](auto done) { MZStatisticService::getFundDetailByInterval("month", true, std::move(done)); });
    ASSERT_TRUE(fund) << fund.error();
    // The list is optional: shop 12 must send an empty one, not leave it out.
    ASSERT_TRUE(fund->points_list);
    EXPECT_EQ(fund->points_list->size(), c.points);

    auto balance = enough();
    ASSERT_TRUE(balance) << balance.error();
    EXPECT_EQ(*balance, c.enough);

    // Three layers: the optional is filled once the callback has run, the result inside tells
    // whether the call succeeded, and the innermost value is the answer. That is why it is
    // dereferenced twice below.
    std::optional<platform::Result<bool>> secured;
    MZShopService::getGuarantInfoWithResult({[&](platform::Result<bool> s, PLReplyOrigin) { secured = std::move(s); }, "secured"});
    ASSERT_TRUE(mztest::runUntil([&] { return secured.has_value(); }));
    ASSERT_TRUE(*secured) << secured->error();
    EXPECT_EQ(**secured, c.shop == 11);
  }
}

// Shop 12 is used because its balance is too low at the start. The balance is asked before and
// after the payment, so the change can be put down to the payment page.
TEST_F(LocalPlatformTest, TheRechargePageSettlesTheShopInArrearsAndReportsItThroughTheBridge) {
  signIn();
  choose(12);
  auto web = client("MZ_MOBILE_WEB_URL");
  auto page = web.Get("/v2/mzvapp/recharge/xsmBalanceRecharge");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("<title>余额充值</title>"), std::string::npos);
  EXPECT_NE(page->body.find("href=\"/v2/mzvapp/recharge/pay\""), std::string::npos);
  // The first call checks that the question is answered and the second checks the answer; each is
  // a request of its own.
  ASSERT_TRUE(enough());
  EXPECT_FALSE(*enough());

  // Opening this address is the payment: a plain GET settles the arrears. The page it returns
  // carries the action address through which the app hears of the success.
  auto paid = web.Get("/v2/mzvapp/recharge/pay");
  ASSERT_TRUE(paid);
  EXPECT_NE(paid->body.find("pelorajs://doAction?action=Refresh_Payment_Success"), std::string::npos);
  auto after = enough();
  ASSERT_TRUE(after) << after.error();
  EXPECT_TRUE(*after);
  // The recharge page depends on the shop's state: once the arrears are settled, its pay button is
  // gone.
  auto again = web.Get("/v2/mzvapp/recharge/xsmBalanceRecharge");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body.find("立即充值"), std::string::npos) << "nothing left to pay";
}

// A period's revenue covers its own days (the sample shop's last 7, 30 and 90 days), so a longer
// period never totals less than a shorter one; its chart keeps seven points.
TEST_F(LocalPlatformTest, EachRevenuePeriodTotalsItsOwnDays) {
  signIn();
  choose(11);
  struct Case {
    const char* interval;
    const char* total;
    const char* average;
    const char* highest;
  };
  // The average is the total divided by the days of the period, rounded to two decimals: 8650.50 /
  // 7 = 1235.79, 34522.50 / 30 = 1150.75 and 92385.00 / 90 = 1026.50. The highest amount is the
  // same for all three, since the longer periods include the last seven days.
  for (const auto& c : {Case{"week", "8650.50", "1235.79", "1530.00"}, Case{"month", "34522.50", "1150.75", "1530.00"},
                        Case{"quarter", "92385.00", "1026.50", "1530.00"}}) {
    SCOPED_TRACE(c.interval);
    auto fund = await<MZFundDetailModel>(
        [&](auto done) { MZStatisticService::getFundDetailByInterval(c.interval, true, std::move(done)); });
    ASSERT_TRUE(fund) << fund.error();
    EXPECT_EQ(fund->pay_amount, c.total);
    EXPECT_EQ(fund->avg_pay, c.average);
    EXPECT_EQ(fund->max_pay, c.highest);
    // A missing list counts as empty here, so it fails the size check instead of being read while
    // absent.
    EXPECT_EQ(fund->points_list.value_or(std::vector<MZFundPointModel>{}).size(), 7u);
  }
}

// Complements the accepted week, month and quarter: "year" has to fail.
TEST_F(LocalPlatformTest, TheFundDetailRefusesAnUnknownInterval) {
  signIn();
  choose(11);
  auto fund = await<MZFundDetailModel>([](auto done) { MZStatisticService::getFundDetailByInterval("year", true, std::move(done)); });
  ASSERT_FALSE(fund);
  // The error must be marked as the server's answer; a connection that failed would not pass as a
  // refusal.
  EXPECT_TRUE(fund.error().serverResponse);
}

// Goes through all three periods for both shops, so a chart missing for a single period is
// noticed. Shop 12 shows that a shop without chart data still gets successful answers with empty
// charts.
TEST_F(LocalPlatformTest, EachSampleShopHasItsChartsFansTotalsAndWeChatSettings) {
  signIn();
  struct Case {
    std::int64_t shop;
    std::size_t points;
    std::string monthOrders;
    std::int64_t phoneFans;
    bool bound;
    std::string income;
  };
  // Amounts and counts are compared as text, so "0" for orders and "0.00" for income are not
  // interchangeable.
  for (const auto& c : {Case{11, 7, "612", 166, true, "8650.50"}, Case{12, 0, "0", 8, false, "0.00"}}) {
    SCOPED_TRACE(c.shop);
    choose(c.shop);
    for (const char* interval : {"week", "month", "quarter"}) {
      auto order = await<MZOrderDashboardModel>(
          [&](auto done) { MZStatisticService::getOrderDashboardByInterval(interval, true, std::move(done)); });
      ASSERT_TRUE(order) << order.error();
      EXPECT_EQ(order->points_list.value_or(std::vector<MZOrderPointModel>{}).size(), c.points);
      // The expected count is given for the month only. The interval is turned into a string
      // because comparing two character pointers would compare addresses, not letters.
      if (std::string(interval) == "month") {
        EXPECT_EQ(order->order_count, c.monthOrders);
      }
      auto fans = await<MZFanDashboardModel>(
          [&](auto done) { MZStatisticService::getFansDetailByInterval(interval, true, std::move(done)); });
      ASSERT_TRUE(fans) << fans.error();
      EXPECT_EQ(fans->points_list.value_or(std::vector<MZFanPointModel>{}).size(), c.points);
      auto fund = await<MZFundDetailModel>(
          [&](auto done) { MZStatisticService::getFundDetailByInterval(interval, true, std::move(done)); });
      ASSERT_TRUE(fund) << fund.error();
      EXPECT_EQ(fund->points_list.value_or(std::vector<MZFundPointModel>{}).size(), c.points);
    }
    auto info = await<MZFanInfoModel>([](auto done) { MZStatisticService::getFansInfoFromServer(true, std::move(done)); });
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(info->mobile_fans, c.phoneFans);
    auto settings = await<std::optional<MZWXSettingModel>>(
        [](auto done) { MZWXSettingService::getWXSettingWithResultBlock(std::move(done)); });
    ASSERT_TRUE(settings && *settings);
    // Shop 11 needs both flags set. For shop 12 it is enough that one of them is not.
    EXPECT_EQ((*settings)->is_bind_weixin && (*settings)->is_weixin_service, c.bound);
    auto common = await<MZDataDashboard>([](auto done) { MZDashboardService::getDataDashboardWithBlock(std::move(done)); });
    ASSERT_TRUE(common) << common.error();
    // For shop 11 this is the same 8650.50 that the week's revenue totals.
    EXPECT_EQ(common->seven_income, c.income);
  }
  auto wrong = await<MZOrderDashboardModel>(
      [](auto done) { MZStatisticService::getOrderDashboardByInterval("year", true, std::move(done)); });
  ASSERT_FALSE(wrong);
  // Asked outside the loop, with shop 12 still chosen. The message must name the parameter that
  // was wrong.
  EXPECT_NE(wrong.error().message.find("interval"), std::string::npos);
}

// The charts and rankings are asked by period, the daily figures by page number, so they are
// checked in two separate loops.
TEST_F(LocalPlatformTest, TheTrafficChartsPiesAndRankingsComeForEachPeriodAndTheDaysPageByPage) {
  signIn();
  choose(11);
  for (const char* interval : {"week", "month", "quarter"}) {
    SCOPED_TRACE(interval);
    auto flow = await<MZFlowDashboardModel>(
        [&](auto done) { MZStatisticService::getFlowDashboardByInterval(interval, true, std::move(done)); });
    ASSERT_TRUE(flow) << flow.error();
    EXPECT_EQ(flow->points_list.value_or(std::vector<MZFlowPointModel>{}).size(), 7u);
    auto interaction = await<MZInteractionDashboardModel>(
        [&](auto done) { MZStatisticService::getInteractionDashboardByInterval(interval, true, std::move(done)); });
    ASSERT_TRUE(interaction) << interaction.error();
    EXPECT_EQ(interaction->points_list.value_or(std::vector<MZInteractionPointModel>{}).size(), 7u);
    auto sources = await<MZFlowPageDashboardModel>(
        [&](auto done) { MZStatisticService::getFlowVisitByInterval(interval, true, std::move(done)); });
    ASSERT_TRUE(sources && sources->types_list) << interval;
    auto pages = await<MZRankAnswer<std::string>>(
        [&](auto done) { MZRankService::getPageBrowseRankFromServer(true, interval, std::move(done)); });
    ASSERT_TRUE(pages && pages->value);
    // The ranking arrives as text that has to be parsed into rows. Text that cannot be parsed
    // becomes an empty list, so it fails here just as a ranking without rows does.
    EXPECT_FALSE(MZRankReplies::rowsFromText(pages->value).value_or(std::vector<nlohmann::json>{}).empty());
    auto regions = await<MZRankAnswer<std::string>>(
        [&](auto done) { MZRankService::getRegionRankFromServer(true, interval, std::move(done)); });
    ASSERT_TRUE(regions && regions->value);
    EXPECT_FALSE(MZRankReplies::rowsFromText(regions->value).value_or(std::vector<nlohmann::json>{}).empty());
    auto goods = await<MZRankAnswer<MZProductRankModel>>(
        [&](auto done) { MZRankService::getProductRankFromServer(true, interval, std::move(done)); });
    ASSERT_TRUE(goods && goods->value);
    // The goods ranking is a model whose sort lists are themselves text, so this one is parsed in
    // the same way. It must have a row before the first is read.
    auto sold = MZRankReplies::rowsFromText(goods->value->buy_sort);
    ASSERT_TRUE(sold && !sold->empty());
    EXPECT_NE(MZRankValue::text(sold->front(), "detail_url").find("/v2/mzvapp/dashboard/goods?goods_id="), std::string::npos);
  }
  // More than 20 days: a full first page, the rest on the second, then nothing.
  std::vector<std::size_t> sizes;
  // Asks one page beyond the data on purpose, to see that it ends with an empty page and not an
  // error.
  for (std::int64_t page = 1; page <= 3; ++page) {
    auto days = await<MZRankAnswer<std::vector<nlohmann::json>>>(
        [&](auto done) { MZRankService::getEveryDayFlowRankFromServer(true, page, std::move(done)); });
    ASSERT_TRUE(days && days->value) << page;
    sizes.push_back(days->value->size());
    for (const auto& day : *days->value) {
      EXPECT_NE(MZRankValue::text(day, "detail_url").find("/v2/mzvapp/dashboard/dayflow?date="), std::string::npos);
    }
  }
  // All three entries exist at this point, because a failed page would have ended the test inside
  // the loop.
  EXPECT_EQ(sizes[0], 20u);
  EXPECT_GT(sizes[1], 0u);
  EXPECT_EQ(sizes[2], 0u);
  // Pages start at 1. Page 0 is an error, unlike a page past the end, which is empty.
  auto wrong = await<MZRankAnswer<std::vector<nlohmann::json>>>(
      [](auto done) { MZRankService::getEveryDayFlowRankFromServer(true, 0, std::move(done)); });
  ASSERT_FALSE(wrong) << "page 0 is refused";
}

// Goes further than a plain refusal: each damaged text is paired with words that the message must
// contain, so whoever edits the sample data learns where the mistake is.
TEST(DashboardData, ABrokenDashboardsFileIsRefusedWithWhatIsWrong) {
  std::map<std::string, std::string> texts;
  for (const char* name : localplatform::SampleData::kFiles) {
    auto text = platform::readFile(std::filesystem::path(MZ_LOCAL_PLATFORM_DATA) / (std::string(name) + ".json"));
    ASSERT_TRUE(text) << name;
    texts[name] = *text;
  }
  // Shows that the good texts load, so the failures below come from the dashboards text alone.
  ASSERT_TRUE(localplatform::SampleData::fromTexts(texts));
  // The cases go from the outside in: the shops object, a shop, its required parts, then the
  // charts. Most keep the surrounding parts valid, so the loader gets as far as the fault meant.
  // Examples are balance_enough as 1 instead of true, and a daily entry with total_pv but no
  // date_time.
  const std::pair<const char*, const char*> broken[] = {
      {"{}", "\"shops\" is not an object"},
      {R"({"shops": {"11": []}})", "shop 11 is not an object"},
      {R"({"shops": {"11": {"notice": {}, "balance_enough": true, "fund_points": []}}})", "no \"dashboard\""},
      {R"({"shops": {"11": {"dashboard": {"homepage_ads": []}, "notice": {}, "balance_enough": 1, "fund_points": []}}})",
       "\"balance_enough\""},
      {R"({"shops": {"11": {"dashboard": {"homepage_ads": []}, "notice": {}, "balance_enough": true, "fund_points": [{"date": 1}]}}})",
       "fund point"},
      {R"({"shops": {"11": {"dashboard": {}, "notice": {}, "balance_enough": true, "fund_points": []}}})", "homepage_ads"},
      {R"({"shops": {"11": {"dashboard": {"homepage_ads": []}, "notice": {}, "balance_enough": true, "fund_points": [],
           "charts": {"order": {"year": {"points": []}}}}}})", "period \"year\""},
      {R"({"shops": {"11": {"dashboard": {"homepage_ads": []}, "notice": {}, "balance_enough": true, "fund_points": [],
           "charts": {"fans": {"week": {"points": [{"fresh": 1}]}}}}}})", "\"fresh\" is not a text"},
      {R"({"shops": {"11": {"dashboard": {"homepage_ads": []}, "notice": {}, "balance_enough": true, "fund_points": [],
           "charts": {"weixin_setting": []}}}})", "\"weixin_setting\" is not an object"},
      {R"({"shops": {"11": {"dashboard": {"homepage_ads": []}, "notice": {}, "balance_enough": true, "fund_points": [],
           "charts": {"regions": {"week": [{"province": []}]}}}}})", "neither text nor number"},
      {R"({"shops": {"11": {"dashboard": {"homepage_ads": []}, "notice": {}, "balance_enough": true, "fund_points": [],
           "charts": {"goods": {"week": {"buy": {}}}}}}})", "goods week buy is not a list"},
      {R"({"shops": {"11": {"dashboard": {"homepage_ads": []}, "notice": {}, "balance_enough": true, "fund_points": [],
           "charts": {"daily": [{"total_pv": "1"}]}}}})", "\"date_time\""},
  };
  for (const auto& [text, fault] : broken) {
    SCOPED_TRACE(text);
    // Overwritten in place: each turn replaces this same entry and leaves the others alone, so no
    // fresh copy is needed.
    texts["dashboards"] = text;
    auto data = localplatform::SampleData::fromTexts(texts);
    ASSERT_FALSE(data);
    // The file's name may stand anywhere in the message, and the words for the fault must be there
    // too.
    EXPECT_NE(data.error().message.find("dashboards.json"), std::string::npos);
    EXPECT_NE(data.error().message.find(fault), std::string::npos) << data.error().message;
  }
}

}  // namespace lptest
