/*
 * Runs MZOverviewService against scripted HTTP replies and checks which answers its callers
 * receive. One load of the dashboard or of the notice calls back twice, first with what is stored
 * and then with the server's result, and the tests collect both in a vector. A reply has to be
 * scripted before the load starts, and the queued work has to settle before the answers are read.
 * Stored data survives from one load to the next inside a test, which is how the second load shows
 * what the first one saved.
 */
#include <gtest/gtest.h>

#include <vector>

#include "stats/MZOverviewService.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using nlohmann::json;
using S = MZOverviewService;

std::string gateway(const PLServiceEndpoint& endpoint) { return "/gw/oauthentry/" + std::string(endpoint.path); }

// The seven keys the request names, as a gateway that honours "fields" sends them.
json dashboard(int waitDelivery = 3) {
  // The value types are mixed: seven_order arrives as text and is read back as the number 120,
  // while month_income stays the text "8888.50". The second, empty list in homepage_ads still
  // counts, so the mapped result has two entries.
  return {{"response",
           {{"wait_delivery", waitDelivery},
            {"seven_order", "120"},
            {"today_uv", 45},
            {"yesterday_add_guest", 6},
            {"wait_feedback", 150},
            {"month_income", "8888.50"},
            {"homepage_ads", json::array({json::array({{{"item_pic", "http://127.0.0.1/a.png"}, {"h5_url", "http://127.0.0.1/a"}}}),
                                          json::array()})}}}};
}

class OverviewServiceTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
  }
  std::vector<S::DashboardAnswer> loadDashboard() {
    // The callback holds a reference to this local vector, so settle() has to deliver both answers
    // before the function returns.
    std::vector<S::DashboardAnswer> answers;
    S::getOverviewDataWithResult([&answers](S::DashboardAnswer a) { answers.push_back(std::move(a)); });
    mztest::settle();
    return answers;
  }
};

}  // namespace

TEST_F(OverviewServiceTest, TheStoredDashboardComesFirstThenTheServers) {
  http->on("POST", gateway(S::kDashboard)).json(dashboard(3)).once();
  auto first = loadDashboard();
  // ASSERT ends the test on a wrong count, because the lines below index both answers.
  ASSERT_EQ(first.size(), 2u);
  EXPECT_FALSE(first[0].value);  // nothing stored yet
  EXPECT_TRUE(first[0].fromCache);
  EXPECT_FALSE(first[0].error);
  ASSERT_TRUE(first[1].value);
  EXPECT_FALSE(first[1].fromCache);
  EXPECT_EQ(first[1].value->wait_delivery, 3);
  EXPECT_EQ(first[1].value->seven_order, 120);
  EXPECT_EQ(first[1].value->month_income, "8888.50");
  // The three keys the request does not name read as nothing.
  EXPECT_EQ(first[1].value->total_income, "");
  EXPECT_EQ(first[1].value->newcomer_pic, "");
  ASSERT_EQ(first[1].value->homepage_ads.size(), 2u);
  auto sent = http->requests().at(0).parameters();
  // The signed-in account's token travels with the request; it is taken out so that the comparison
  // covers only what the dashboard request adds itself.
  sent.erase("access_token");
  EXPECT_EQ(sent, (std::map<std::string, std::string>{{"fields", S::kDashboardFields}}));

  // The count changes from 3 to 4, so the two answers of the second load can be told apart: 3 can
  // only come from the store and 4 only from this reply.
  http->on("POST", gateway(S::kDashboard)).json(dashboard(4)).once();
  auto second = loadDashboard();
  ASSERT_EQ(second.size(), 2u);
  ASSERT_TRUE(second[0].value);
  EXPECT_TRUE(second[0].fromCache);
  EXPECT_EQ(second[0].value->wait_delivery, 3);
  EXPECT_EQ(second[1].value->wait_delivery, 4);
}

TEST_F(OverviewServiceTest, ADashboardThatDoesNotMapOrFailsIsNoModel) {
  struct Case {
    const char* name;
    std::function<void(mztest::ScriptedTransport::Stub&)> reply;
    bool error;
  };
  json missing = dashboard();
  missing["response"].erase("month_income");
  json wrongAds = dashboard();
  wrongAds["response"]["homepage_ads"] = "none";
  const std::vector<Case> cases = {
      {"a named key missing", [&](auto& stub) { stub.json(missing); }, true},
      {"advertisements that are no list", [&](auto& stub) { stub.json(wrongAds); }, true},
      {"a network failure", [](auto& stub) { stub.fail(-1009, "offline"); }, true},
  };
  for (const auto& c : cases) {
    // Each pass scripts one reply for one load. A bad reply does not shorten the sequence: the
    // stored answer still comes first, and the failure arrives as the second answer with no value
    // and an error.
    c.reply(http->on("POST", gateway(S::kDashboard)).once());
    auto answers = loadDashboard();
    ASSERT_EQ(answers.size(), 2u) << c.name;
    EXPECT_FALSE(answers[1].value) << c.name;
    EXPECT_FALSE(answers[1].fromCache) << c.name;
    EXPECT_EQ(answers[1].error.has_value(), c.error) << c.name;
  }
}

TEST_F(OverviewServiceTest, TheNoticeIsHandedOnAsItCameAndIsEmptyAfterAFailure) {
  std::vector<S::NoticeAnswer> answers;
  auto load = [&] {
    // The vector is shared by both loads, so it is emptied first and index 0 is again the stored
    // answer.
    answers.clear();
    S::getOverviewNoticeWithResult([&answers](S::NoticeAnswer a) { answers.push_back(std::move(a)); });
    mztest::settle();
  };
  http->on("POST", gateway(S::kNotice)).json({{"response", {{"is_show", "1"}, {"title", "系统维护"}, {"url", "http://127.0.0.1/n"}}}}).once();
  load();
  ASSERT_EQ(answers.size(), 2u);
  // The notice is plain JSON, so an empty store shows as null here and not as an empty optional as
  // with the dashboard.
  EXPECT_TRUE(answers[0].value.is_null());
  EXPECT_TRUE(answers[0].fromCache);
  EXPECT_EQ(answers[1].value["title"], "系统维护");
  auto sent = http->requests().back().parameters();
  sent.erase("access_token");
  EXPECT_TRUE(sent.empty());

  http->on("POST", gateway(S::kNotice)).fail(-1009, "offline").once();
  load();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].value["title"], "系统维护");  // the stored notice first
  // A failed request gives an empty object, which differs from the null of an empty store. The
  // stored notice is not repeated in this answer; the caller has it from the first one.
  EXPECT_EQ(answers[1].value, json::object());
  EXPECT_FALSE(answers[1].fromCache);
  EXPECT_TRUE(answers[1].error);
}
