/*
 * Drives the shop calls of MZTeamService against scripted HTTP replies and checks both directions:
 * the parameters that go out and the mapped result or error that comes back to the callback. The
 * usual order is to script a route, make the call, let mztest::settle() bring the reply, and then
 * look at what the callback stored. Calls refused for bad arguments are different, as they answer
 * before they return and send no request. Table tests put a new scripted transport in place for
 * each case, so the recorded requests and replies belong to that case alone.
 */
#include <gtest/gtest.h>

#include "account/MZTeamService.h"
#include "platform/foundation/Files.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using accounttest::AccountTest;
using nlohmann::json;
using platform::Error;

// A missing fixture fails the test with its name but does not stop it: EXPECT_TRUE is not fatal,
// and the caller goes on with a null json. A file that exists but is not valid JSON makes
// json::parse throw instead.
json fixture(const std::string& name) {
  auto bytes = platform::readFile(std::string(MZ_TEST_DATA_DIR) + "/fixtures/" + name);
  EXPECT_TRUE(bytes) << name;
  return bytes ? json::parse(*bytes) : json();
}

constexpr const char* kListPath = "/gw/oauthentry/mzvpartner.account.teams/1.0.0/get";

// Follows one list from the reply through the mapped response to the grouped sections, then looks
// at the request that asked for it.
TEST_F(AccountTest, ShopListByCompanyInReplyOrder) {
  signIn();
  http->on("GET", kListPath).json(fixture("teams-three-companies.json"));
  std::shared_ptr<MZTeamResponse> list;
  std::optional<Error> error;
  MZTeamService::getTeamsWithKeyword(std::string(""), {[&](platform::Result<MZTeamResponse> l) {
                                                         // The result is copied into a shared_ptr so that it
                                                         // outlives the callback and can be inspected once
                                                         // the loop has settled.
                                                         if (l) list = std::make_shared<MZTeamResponse>(*l);
                                                         if (!l) error = l.error();
                                                       },
                                                       "list"});
  mztest::settle();
  // Must be fatal and come before the first use of list, which stays null when the call fails.
  ASSERT_FALSE(error) << *error;
  ASSERT_EQ(list->list.size(), 3u);
  EXPECT_EQ(list->total, 7);
  EXPECT_FALSE(list->msg);
  EXPECT_EQ(list->list[0]->company_name, "公司30");
  EXPECT_TRUE(list->list[0]->is_admin);
  // One section per company, in the order of the reply. The sizes 2, 0 and 5 add up to the total
  // of 7, and the company without shops keeps its empty section, so section indexes still match
  // company indexes.
  const auto sections = MZTeamService::teamListFromResponse(list->list);
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].size(), 2u);
  EXPECT_EQ(sections[1].size(), 0u);
  EXPECT_EQ(sections[2].size(), 5u);
  EXPECT_EQ(sections[2][1]->mzv_id, 10);
  EXPECT_EQ(sections[2][1]->is_lock, 1);
  EXPECT_EQ(MZTeamService::teamListFromResponse({}).size(), 0u);

  const auto sent = requestsTo(kListPath).at(0);
  EXPECT_EQ(sent.method, "GET");
  // Comparing the whole map, not just one key, also proves that no other parameter slipped in.
  const std::map<std::string, std::string> onlyToken = {{"access_token", "tok"}};
  EXPECT_EQ(sent.parameters(), onlyToken);  // an empty keyword is not sent
}

// Counterpart of the empty keyword above: a non-empty one travels unchanged under "keyword".
TEST_F(AccountTest, ShopListKeywordIsSentWhenGiven) {
  http->on("GET", kListPath).json(fixture("teams-three-companies.json"));
  MZTeamService::getTeamsWithKeyword(std::string("店"), {[](platform::Result<MZTeamResponse>) {}, "list"});
  mztest::settle();
  EXPECT_EQ(requestsTo(kListPath).at(0).parameters().at("keyword"), "店");
}

// A mapping error anywhere in the reply must fail the whole list. The caller gets one error and no
// list, even when other entries in the reply could be mapped.
TEST_F(AccountTest, ABrokenShopListDeliversNoPartialList) {
  struct Case {
    const char* name;
    json reply;
    std::int64_t code;
  };
  // Only the first company is damaged, by text where its shop array belongs. The other two stay
  // valid, so this case would expose a mapper that skips bad entries and delivers the rest.
  json wrongType = fixture("teams-three-companies.json");
  wrongType["response"]["list"][0]["team"] = "none";
  const std::vector<Case> cases = {
      {"shop without logo", fixture("teams-shop-without-logo.json"), platform::kJsonMissingKey},
      {"team not a list", wrongType, platform::kJsonWrongType},
      {"response not an object", {{"response", json::array()}}, platform::kJsonNotAnObject},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    scripted->on("GET", kListPath).json(c.reply);
    // Counts deliveries, because a call that reported both an error and a list, or reported twice,
    // would otherwise go unnoticed.
    int calls = 0;
    std::shared_ptr<MZTeamResponse> list;
    std::optional<Error> error;
    MZTeamService::getTeamsWithBlock({[&](platform::Result<MZTeamResponse> l) {
                                        ++calls;
                                        if (l) list = std::make_shared<MZTeamResponse>(*l);
                                        if (!l) error = l.error();
                                      },
                                      "list"});
    mztest::settle();
    ASSERT_EQ(calls, 1);
    EXPECT_FALSE(list);
    ASSERT_TRUE(error);
    // Domain and code are both checked: the domain tells a mapping error from a transport or
    // server error, and the code tells which rule the reply broke.
    EXPECT_EQ(error->domain, platform::kJsonMappingDomain);
    EXPECT_EQ(error->code, c.code);
  }
}

// Separates "the server said no" from "the call failed". Both give a false flag, but only the
// second carries an error.
TEST_F(AccountTest, ShopChoiceAnswersTheSuccessFlag) {
  struct Case {
    json reply;
    bool flag;
    bool error;
  };
  for (const auto& c : std::vector<Case>{{{{"response", {{"is_success", true}}}}, true, false},
                                         {{{"response", {{"is_success", false}}}}, false, false},
                                         {{{"error_response", {{"code", 3}, {"msg", "x"}}}}, false, true}}) {
    SCOPED_TRACE(c.reply.dump());
    mztest::ScriptedHttp scripted;
    scripted->on("POST", "/gw/oauthentry/xsm.shop/1.0.0/choose").json(c.reply);
    // Starts as the opposite of the expected flag, so a callback that never runs fails the check.
    // For the first case it starts false and has to become true.
    bool flag = !c.flag;
    std::optional<Error> error;
    MZTeamService::chooseTeam("7", {[&](platform::Result<bool> f) {
                                      flag = f.valueOr(false);
                                      if (!f) error = f.error();
                                    },
                                    "choose"});
    mztest::settle();
    EXPECT_EQ(flag, c.flag);
    EXPECT_EQ(error.has_value(), c.error);
    EXPECT_EQ(scripted->requests().at(0).parameters().at("mzv_id"), "7");
  }
}

// The record is accepted in two places, under response.is_success or directly under response, and
// the shop id is the one that was asked for.
TEST_F(AccountTest, ShopRecord) {
  const json record = {{"team_name", "店"},
                       {"contact_name", "王"},
                       {"mobile", "138"},
                       {"qq", 123},
                       {"business", R"([{"text":"服装","value":"3"}])"},
                       {"intro", "i"},
                       {"created_time", "2016"},
                       {"company_id", "17"},
                       {"is_lock", 0}};
  struct Case {
    const char* name;
    json reply;
    bool mapped;
  };
  // This copy carries mzv_id 99 while the request asks for "7". The team_id check below expects
  // "7", so the id in the record must not win.
  json misplaced = record;
  misplaced["mzv_id"] = 99;
  const std::vector<Case> cases = {
      {"record under is_success without mzv_id", {{"response", {{"is_success", record}}}}, true},
      {"record straight under response", {{"response", misplaced}}, true},
      {"record without contact", {{"response", {{"is_success", {{"team_name", "店"}}}}}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    scripted->on("POST", "/gw/oauthentry/mzvpartner.account.team/1.0.0/get").json(c.reply);
    std::optional<TeamModel> team;
    std::optional<Error> error;
    MZTeamService::getTeam("7", {[&](platform::Result<TeamModel> t) {
                                   if (t) team = *t;
                                   if (!t) error = t.error();
                                 },
                                 "team"});
    mztest::settle();
    EXPECT_EQ(team.has_value(), c.mapped);
    EXPECT_EQ(error.has_value(), !c.mapped);
    if (team) {
      EXPECT_EQ(team->team_id, "7");
      // Types are converted on the way in: qq arrives as the number 123 and is kept as text, while
      // company_id arrives as the text "17" and is kept as a number. The province, absent from the
      // record, stays unset.
      EXPECT_EQ(team->qq, "123");
      EXPECT_EQ(team->company_id, 17);
      EXPECT_FALSE(team->province);
    }
  }
}

// An empty shop id and a null form are both refused with code -100002, a false return value and
// one callback.
TEST_F(AccountTest, ShopRefusalsSendNothing) {
  std::optional<Error> detail, create;
  int calls = 0;
  EXPECT_FALSE(MZTeamService::getTeam("", {[&](platform::Result<TeamModel> t) {
                                             ++calls;
                                             EXPECT_FALSE(t);
                                             if (!t) detail = t.error();
                                           },
                                           "team"}));
  EXPECT_FALSE(MZTeamService::creatShop(nullptr, {[&](platform::Result<std::string> i) {
                                                    ++calls;
                                                    if (!i) create = i.error();
                                                  },
                                                  "create"}));
  // Checked before the loop settles, which proves that both callbacks ran inside the calls
  // themselves.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(detail->code, -100002);
  EXPECT_EQ(detail->message, "参数错误");
  EXPECT_EQ(create->code, -100002);
  // No admin signed in: the form would reach the gateway without one.
  std::optional<Error> noAdmin;
  // An empty form object gets past the null check and is stopped by the next one, the missing
  // admin id, with a message of its own.
  MZTeamService::creatShop(std::make_shared<MZShopModel>(),
                           {[&](platform::Result<std::string> i) { if (!i) noAdmin = i.error(); }, "create"});
  EXPECT_EQ(noAdmin->message, "缺少admin_id");
  mztest::settle();
  // Settling first gives any wrongly queued request the chance to show up before the list is
  // checked.
  EXPECT_TRUE(http->requests().empty());
}

// The admin id comes from the session and not from the form, which is why signIn() has to run
// first.
TEST_F(AccountTest, ShopCreationSendsTheFormAndAnswersTheNewId) {
  signIn();
  const char* path = "/gw/oauthentry/mzvpartner.account.team/1.0.0/createV2";
  http->on("POST", path).json({{"response", {{"mzv_id", 9876}}}});
  auto shop = std::make_shared<MZShopModel>();
  shop->team_name = "新店";
  shop->business = R"([{"text":"服装","value":"3"}])";
  shop->province = "浙江";
  shop->city = "杭州";
  shop->address = "路1号";
  std::optional<std::string> id;
  MZTeamService::creatShop(shop, {[&](platform::Result<std::string> i) { if (i) id = *i; }, "create"});
  mztest::settle();
  // The reply holds the number 9876, and the caller receives it as text.
  EXPECT_EQ(id, "9876");
  const auto sent = requestsTo(path).at(0).parameters();
  EXPECT_EQ(sent.at("admin_id"), "42");
  EXPECT_EQ(sent.at("skip_init"), "0");
  // Fields left unset in the form are sent as empty strings and not dropped, so the gateway gets
  // the same set of keys each time.
  EXPECT_EQ(sent.at("area"), "");
  EXPECT_EQ(sent.at("county_id"), "");
  EXPECT_EQ(sent.at("team_name"), "新店");
  EXPECT_EQ(sent.size(), 10u);  // nine fields and the token
}

// The list entry's numeric mzv_id 12 becomes the text id "12", and a field that was not filled in
// the entry reads as an empty string.
TEST(TeamModel, FromAListEntry) {
  MZTeamModel entry;
  entry.mzv_id = 12;
  entry.team_name = "店";
  const TeamModel record = TeamModel::initWithMZModel(entry);
  EXPECT_EQ(record.team_id, "12");
  EXPECT_EQ(record.team_name, "店");
  EXPECT_EQ(record.mobile, "");
}

}  // namespace
