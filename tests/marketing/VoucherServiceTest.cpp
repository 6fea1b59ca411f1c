/*
 * Drives the voucher and option services against scripted HTTP replies and checks both the
 * parameters sent and the answers handed back. A test registers a reply for an endpoint, starts
 * the call with a callback, lets mztest::settle deliver the answer, and then reads what the
 * callback stored. Calls refused before any request answer at once and return nullptr. Some tests
 * skip HTTP and feed JSON straight to the reply readers. The option manager is a shared instance,
 * so the lists it holds can outlive a single test.
 */
#include <gtest/gtest.h>

#include "marketing/MZUmpOptionService.h"
#include "marketing/MZVoucherOptionManager.h"
#include "marketing/MZVoucherService.h"
#include "platform/foundation/Files.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using nlohmann::json;

// Reads a JSON file from the test data directory. A file that cannot be read records a failure and
// gives a null value, which the reply readers then get as their input.
json fixture(const std::string& name) {
  auto bytes = platform::readFile(std::string(MZ_TEST_DATA_DIR) + "/fixtures/" + name);
  EXPECT_TRUE(bytes) << name;
  return bytes ? json::parse(*bytes) : json();
}

// Gives the full path under which a reply must be scripted, since an endpoint holds only the part
// after the common prefix.
std::string pathOf(const PLServiceEndpoint& endpoint) { return "/gw/oauthentry/" + std::string(endpoint.path); }

// Signs in before each test, so requests carry an access token. Tests that script their own
// replies inside a loop do not see those requests through sent().
class VoucherServiceTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
  }
  // Parameters of one request to the fixture's own http, without the access token, so that a test
  // can compare the complete map. An index with no request throws from at() and fails the test.
  std::map<std::string, std::string> sent(std::size_t index = 0) {
    auto parameters = http->requests().at(index).parameters();
    parameters.erase("access_token");
    return parameters;
  }
};

TEST_F(VoucherServiceTest, ListsByStateAskTheirMethodAndReadTheirKey) {
  struct Case {
    unsigned state;
    PLServiceEndpoint endpoint;
    const char* key;
  };
  // State 0 is the odd one: its list comes under "coupons", while the other three use
  // "promocards".
  for (const auto& c : std::vector<Case>{{0, MZVoucherService::kUnfinished, "coupons"},
                                         {1, MZVoucherService::kUnstarted, "promocards"},
                                         {2, MZVoucherService::kOngoing, "promocards"},
                                         {3, MZVoucherService::kFinished, "promocards"}}) {
    SCOPED_TRACE(c.state);
    // A new script for each state keeps request 0 the one made in this round. The token is removed
    // by hand below because sent() reads the fixture's http.
    mztest::ScriptedHttp scripted;
    scripted->on("POST", pathOf(c.endpoint)).json(json{{"response", {{c.key, {{{"group_id", 9}, {"title", "券"}}}}}}});
    std::optional<platform::Result<MZVoucherPage>> got;
    MZVoucherService::getVouchersByState(c.state, 20, 2, {[&](auto r) { got = std::move(r); }, "vouchers"});
    mztest::settle();
    // The outer optional tells whether the callback ran at all, the inner result whether the call
    // succeeded.
    ASSERT_TRUE(got && *got);
    ASSERT_EQ((*got)->vouchers.size(), 1u);
    EXPECT_EQ((*got)->vouchers[0].groupId, 9);
    EXPECT_FALSE((*got)->mappingError);
    auto parameters = scripted->requests().at(0).parameters();
    parameters.erase("access_token");
    EXPECT_EQ(parameters, (std::map<std::string, std::string>{{"page_no", "2"}, {"page_size", "20"}}));
  }
}

TEST_F(VoucherServiceTest, AVoucherThatDoesNotMapIsLeftOutAndReported) {
  // Unreadable entries do not fail the page as long as some voucher maps: two come through in
  // order, and mappingError reports the rest.
  auto page = MZVoucherService::pageFromReply(fixture("vouchers-mixed.json"), "promocards");
  ASSERT_TRUE(page);
  ASSERT_EQ(page->vouchers.size(), 2u);
  EXPECT_EQ(page->vouchers[0].name, "春季券");
  EXPECT_EQ(page->vouchers[1].name, "夏季券");
  ASSERT_TRUE(page->mappingError);
  EXPECT_NE(page->mappingError->describe().find("voucher list"), std::string::npos);

  // A reply that cannot be read is an error, never an empty page; a real empty list is a page.
  for (const json& unreadable : {fixture("vouchers-mixed.json"), json{{"response", {{"coupons", "x"}}}},
                                 json{{"response", "text"}}, json{{"response", nullptr}},
                                 json{{"response", {{"coupons", {{{"stock", "NaN"}}, {{"value", "-5"}}}}}}}}) {
    auto page = MZVoucherService::pageFromReply(unreadable, "coupons");
    ASSERT_FALSE(page) << unreadable;
    // The message is the same whatever made the reply unreadable.
    EXPECT_EQ(page.error().message, "服务器请求错误") << unreadable;
  }
  auto empty = MZVoucherService::pageFromReply(json{{"response", {{"coupons", json::array()}}}}, "coupons");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->vouchers.empty());
  EXPECT_FALSE(empty->mappingError);
}

TEST_F(VoucherServiceTest, ListRequestErrorsAndUnknownStates) {
  http->on("POST", pathOf(MZVoucherService::kOngoing)).json(json{{"error_response", {{"code", 50001}, {"msg", "无权"}}}});
  std::optional<platform::Result<MZVoucherPage>> got;
  MZVoucherService::getVouchersByState(2, 20, 1, {[&](auto r) { got = std::move(r); }, "vouchers"});
  mztest::settle();
  ASSERT_TRUE(got);
  ASSERT_FALSE(*got);
  // The server's own msg reaches the caller unchanged.
  EXPECT_EQ(got->error().message, "无权");

  got.reset();
  // State 4 has no list. The callback gets its error during the call itself, so got is read
  // without settling first.
  EXPECT_EQ(MZVoucherService::getVouchersByState(4, 20, 1, {[&](auto r) { got = std::move(r); }, "vouchers"}), nullptr);
  ASSERT_TRUE(got);
  EXPECT_FALSE(*got);
}

// A random-value voucher whose value, 9.00, differs from its lower bound, 5.00, so a test can tell
// which of the two was sent.
MZVoucherModel randomVoucher() {
  MZVoucherModel v;
  v.name = "春季券";
  v.isRandomValue = true;
  v.value = "9.00";
  v.minValue = "5.00";
  v.maxValue = "20.00";
  v.quantity = "100";
  v.startDate = "2026-01-02 10:00";
  v.expireDate = "2026-02-02 10:00";
  v.orderPrice = "30.00";
  v.level = 2;
  v.limitedNum = 3;
  v.groupId = 31;
  v.isUsedOnAllProducts = false;
  return v;
}

TEST_F(VoucherServiceTest, CreateSendsItsTwentyFiveParameters) {
  // Only the promocard object makes the creation count as done; its contents are not looked at
  // here.
  http->on("POST", pathOf(MZVoucherService::kAdd)).json(json{{"response", {{"promocard", {{"group_id", 40}}}}}});
  std::optional<platform::Result<bool>> got;
  MZVoucherService::createVoucher(std::make_shared<MZVoucherModel>(randomVoucher()), "501,502", "7",
                                  {[&](auto r) { got = std::move(r); }, "create"});
  mztest::settle();
  ASSERT_TRUE(got && *got);
  EXPECT_TRUE(**got);
  const auto parameters = sent();
  EXPECT_EQ(parameters.size(), 25u);
  // The lower bound 5.00 goes out as value, and the voucher's own 9.00 is not sent. The group id
  // 31 is left out as well. is_at_least and is_share are 1 because isLimitOrderPrice and canShare
  // default to true.
  const std::map<std::string, std::string> expected = {
      {"range_type", "PART"},  {"title", "春季券"},      {"is_random", "1"},      {"value", "5.00"},
      {"value_random_to", "20.00"}, {"need_user_level", "2"}, {"quota", "3"},   {"is_at_least", "1"},
      {"at_least", "30.00"},   {"total", "100"},         {"start_at", "2026-01-02 10:00"},
      {"end_at", "2026-02-02 10:00"}, {"expire_notice", "0"}, {"description", ""}, {"is_forbid_preference", "0"},
      {"is_sync_weixin", "0"}, {"weixin_color", ""},     {"weixin_color_rgb", ""}, {"weixin_title", ""},
      {"weixin_sub_title", ""}, {"is_share", "1"},       {"mark_tag_ids", "7"},  {"can_give_friend", "0"},
      {"service_phone", ""},   {"specify_item_ids", "501,502"}};
  EXPECT_EQ(parameters, expected);
}

TEST_F(VoucherServiceTest, CreateParametersFollowTheValueKindAndTheRange) {
  MZVoucherModel fixed;
  fixed.value = "10.00";
  fixed.minValue = "3.00";
  const auto all = MZVoucherService::createParameters(fixed, "501", "");
  // For a fixed value the roles are reversed: value is sent as it stands and the 3.00 in minValue
  // is ignored.
  EXPECT_EQ(all["value"], "10.00");
  EXPECT_EQ(all["value_random_to"], "");  // sent for a fixed value too
  EXPECT_EQ(all["range_type"], "ALL");
  EXPECT_EQ(all["specify_item_ids"], "");  // whatever the goods text says
}

TEST_F(VoucherServiceTest, UpdateSendsOnlyWhatMayChange) {
  // A reply with is_success false is still a readable answer, so the result is ok and holds false
  // rather than an error.
  http->on("POST", pathOf(MZVoucherService::kUpdate)).json(json{{"response", {{"is_success", false}}}});
  std::optional<platform::Result<bool>> got;
  MZVoucherService::updateVoucher(std::make_shared<MZVoucherModel>(randomVoucher()), "501", "",
                                  {[&](auto r) { got = std::move(r); }, "update"});
  mztest::settle();
  ASSERT_TRUE(got && *got);
  EXPECT_FALSE(**got);
  const auto parameters = sent();
  std::vector<std::string> keys;
  for (const auto& [key, value] : parameters) keys.push_back(key);
  // The map yields its keys in sorted order, so this list must stay alphabetical. Value, bounds,
  // minimum amount, dates and quota are absent although randomVoucher sets them.
  EXPECT_EQ(keys, (std::vector<std::string>{"can_give_friend", "description", "expire_notice", "group_id",
                                            "is_share", "mark_tag_ids", "range_type", "service_phone",
                                            "specify_item_ids", "title", "total", "weixin_color",
                                            "weixin_color_rgb"}));
  EXPECT_EQ(parameters.at("group_id"), "31");
}

TEST_F(VoucherServiceTest, RepliesAndRefusals) {
  struct Case {
    const char* name;
    json reply;
    bool created;
  };
  // Creation is judged by a promocard object alone, so is_success true without one still gives
  // false. None of these replies turns into an error.
  for (const auto& c : std::vector<Case>{{"a card", json{{"response", {{"promocard", json::object()}}}}, true},
                                         {"no card", json{{"response", {{"is_success", true}}}}, false},
                                         {"card not an object", json{{"response", {{"promocard", 3}}}}, false},
                                         {"no response object", json{{"response", "ok"}}, false}}) {
    SCOPED_TRACE(c.name);
    auto created = MZVoucherService::createdFromReply(c.reply);
    ASSERT_TRUE(created);
    EXPECT_EQ(*created, c.created);
  }

  std::vector<platform::Result<bool>> answers;
  auto keep = [&](platform::Result<bool> r) { answers.push_back(std::move(r)); };
  const auto voucher = std::make_shared<MZVoucherModel>();
  // Each of these calls is refused before a request is made and answers through keep at once. A
  // missing goods or tag text (nullopt) is refused, whereas an empty one is a valid "none" and is
  // sent in other tests.
  EXPECT_EQ(MZVoucherService::createVoucher(nullptr, "", "", {keep, "create"}), nullptr);
  EXPECT_EQ(MZVoucherService::createVoucher(voucher, std::nullopt, "", {keep, "create"}), nullptr);
  EXPECT_EQ(MZVoucherService::updateVoucher(voucher, "", std::nullopt, {keep, "update"}), nullptr);
  EXPECT_EQ(MZVoucherService::invalidateVoucher(0, {keep, "invalidate"}), nullptr);
  ASSERT_EQ(answers.size(), 4u);
  // The first three answers are errors with a fixed code. The fourth, for group id 0, is a normal
  // answer that holds false.
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_FALSE(answers[i]);
    EXPECT_EQ(answers[i].error().code, -100002);
  }
  ASSERT_TRUE(answers[3]);
  EXPECT_FALSE(*answers[3]);
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(VoucherServiceTest, InvalidateSendsTheGroupId) {
  // The success flag comes as the text "true" here and must be read like the boolean.
  http->on("POST", pathOf(MZVoucherService::kInvalidate)).json(json{{"response", {{"is_success", "true"}}}});
  std::optional<platform::Result<bool>> got;
  MZVoucherService::invalidateVoucher(31, {[&](auto r) { got = std::move(r); }, "invalidate"});
  mztest::settle();
  ASSERT_TRUE(got && *got);
  EXPECT_TRUE(**got);
  EXPECT_EQ(sent(), (std::map<std::string, std::string>{{"group_id", "31"}}));
}

// All five lists are present, though most are empty, because a reply that lacks one is treated as
// a failure.
const json kOptions = {{"response",
                        {{"quotas", {{{"text", "1张"}, {"value", 1}}}},
                         {"user_levels", json::array()},
                         {"range_types", json::array()},
                         {"colors", json::array()},
                         {"tags", json::array()}}}};

TEST_F(VoucherServiceTest, OptionManagerAnswersAtOnceAndAgainAfterTheRefresh) {
  http->on("POST", pathOf(MZUmpOptionService::kSelections)).json(kOptions);
  // The instance is shared by the whole process, so the nullptr expected below holds only while no
  // lists have been left in it.
  auto& manager = MZVoucherOptionManager::sharedInstance();
  std::vector<bool> heard;
  // The callback stores whether the refresh failed, so a single false means one call that
  // succeeded.
  EXPECT_EQ(manager.getData({[&](const platform::Result<void>& took) { heard.push_back(!took); }, "options"}), nullptr);
  mztest::settle();
  EXPECT_EQ(heard, std::vector<bool>{false});
  ASSERT_TRUE(manager.optionModel());
  EXPECT_EQ(manager.optionModel()->quotas.at(0).value, "1");
  // The next screen gets the held lists at once, and the server is asked again.
  EXPECT_EQ(manager.getData({}), manager.optionModel());
  mztest::settle();
  EXPECT_EQ(http->requests().size(), 2u);
  EXPECT_TRUE(sent(0).empty());
}

TEST_F(VoucherServiceTest, OptionFailuresKeepTheHeldLists) {
  // Compared by pointer below, so even a replacement with equal contents would be noticed.
  auto held = std::make_shared<MZVoucherOptionModel>();
  auto& manager = MZVoucherOptionManager::sharedInstance();
  manager.setOptionModel(held);
  struct Case {
    const char* name;
    json reply;
  };
  for (const auto& c : std::vector<Case>{{"server error", json{{"error_response", {{"code", 1}, {"msg", "坏了"}}}}},
                                         {"no object", json{{"response", json::array()}}},
                                         {"a list missing", json{{"response", {{"quotas", json::array()}}}}}}) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    scripted->on("POST", pathOf(MZUmpOptionService::kSelections)).json(c.reply);
    std::vector<bool> heard;
    manager.refreshDataFromRemote({[&](const platform::Result<void>& took) { heard.push_back(!took); }, "refresh"});
    mztest::settle();
    // Exactly one call, and it reports failure; a second notification would fail this too.
    EXPECT_EQ(heard, std::vector<bool>{true});
    EXPECT_EQ(manager.optionModel(), held);
  }
}

}  // namespace
