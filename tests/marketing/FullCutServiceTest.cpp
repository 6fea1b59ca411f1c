/*
 * Checks how a full-cut activity is turned into request text, how replies are mapped back into
 * records, and how the service chooses an endpoint and parameters for each call. The text and
 * record tests work on the models alone. The service tests sign in, script a reply for a path,
 * start a call, let the loop settle, and then compare both the completion's result and the
 * recorded request. Replies must be scripted before the call starts, and results are read after
 * settling, except for refused arguments, which answer at once. A null task together with an
 * immediate failure is how the service reports arguments it will not send.
 */
#include <gtest/gtest.h>

#include "marketing/MZFullCutService.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using nlohmann::json;
using Parameters = std::map<std::string, std::string>;

// Puts the gateway prefix before the endpoint's path, giving the full path under which the
// scripted transport looks up a reply.
std::string pathOf(const PLServiceEndpoint& endpoint) { return "/gw/oauthentry/" + std::string(endpoint.path); }

// The defaults describe a tier with amounts and nothing else. The voucher's name has no parameter
// here, so a test that compares it sets giveTicketName afterwards.
MZPreferentialModel tier(double reach, double cut, bool post = false, std::int64_t points = 0,
                         std::int64_t voucher = 0, std::int64_t gift = 0, std::string giftName = "") {
  MZPreferentialModel t;
  t.payMoney = reach;
  t.cutPay = cut;
  t.isFreePost = post;
  t.giveScore = points;
  t.giveTicketID = voucher;
  t.giftID = gift;
  t.giftName = std::move(giftName);
  return t;
}

// Goods with an id alone, which is all that the request texts use.
MZProductModel goods(std::int32_t id) {
  MZProductModel item;
  item.num_iid = id;
  return item;
}

// Holds all eight keys of a reply's tier. A tier lacking one of them is refused, so the
// broken-reply test starts from this complete object and erases a key.
json tierObject(double reach, double cut) {
  return {{"reach_amount", reach}, {"is_postage_free", 0},  {"return_amount", cut}, {"give_point", 0},
          {"coupon_group_id", 0},  {"coupon_title", ""},    {"present_id", 0},      {"present_title", ""}};
}

// --- the request texts

TEST(FullCutTexts, TierText) {
  struct Case {
    const char* what;
    std::vector<MZPreferentialModel> tiers;
    const char* text;
  };
  // A tier is six fields joined by commas: reach and cut with two decimals, free postage as 0 or
  // 1, points, voucher id and gift id. Tiers are joined by semicolons. So tier(200, 25.5, true,
  // 50, 123, 7, name) reads 200.00,25.50,1,50,123,7. The gift id is written only if the id is not
  // 0 and the name is not empty; otherwise the field is 0. The ids above five thousand million do
  // not fit in 32 bits, so a narrower conversion would show.
  const std::vector<Case> cases = {
      {"one default tier", {tier(58.8, 8)}, "58.80,8.00,0,0,0,0"},
      {"two tiers, the second with everything",
       {tier(100, 10), tier(200, 25.5, true, 50, 123, 7, "小熊")},
       "100.00,10.00,0,0,0,0;200.00,25.50,1,50,123,7"},
      {"a gift without a name is no gift", {tier(10, 1, false, 0, 0, 7, "")}, "10.00,1.00,0,0,0,0"},
      {"a named gift of id 0 is no gift", {tier(10, 1, false, 0, 0, 0, "小熊")}, "10.00,1.00,0,0,0,0"},
      {"large ids stay whole", {tier(0, 0, false, 5000000000, 6000000000, 7000000000, "g")},
       "0.00,0.00,0,5000000000,6000000000,7000000000"},
      {"five tiers", {tier(1, 0), tier(2, 0), tier(3, 0), tier(4, 0), tier(5, 0)},
       "1.00,0.00,0,0,0,0;2.00,0.00,0,0,0,0;3.00,0.00,0,0,0,0;4.00,0.00,0,0,0,0;5.00,0.00,0,0,0,0"},
      {"no tiers", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MZFullCutModel activity;
    // Replaces the list, including the default tier that a new model starts with. That is how the
    // case without tiers reaches the empty text.
    activity.promote_list = c.tiers;
    EXPECT_EQ(activity.preferenceRulesText(), c.text);
  }
}

TEST(FullCutTexts, GoodsIdText) {
  struct Case {
    bool all;
    std::vector<std::int32_t> ids;
    const char* text;
  };
  // The all-goods flag wins over the list: ids 11 and 12 are ignored when it is set. An empty text
  // therefore means either all goods or none chosen, and the range has to be sent separately to
  // tell them apart. Ids are written as they are, negative ones and the largest 32-bit value
  // included.
  for (const auto& c : std::vector<Case>{{true, {11, 12}, ""},
                                         {false, {11, 12}, "11,12"},
                                         {false, {7}, "7"},
                                         {false, {}, ""},
                                         {false, {-3, 2147483647}, "-3,2147483647"}}) {
    MZFullCutModel activity;
    activity.isAllProduct = c.all;
    for (auto id : c.ids) activity.product_list.push_back(goods(id));
    EXPECT_EQ(activity.specifyItemIdsText(), c.text) << c.all << " " << c.ids.size();
  }
}

// --- the records

TEST(FullCutRecords, ANewRecordHoldsOneTierOfAllGoods) {
  // These defaults also matter for mapping, since a key missing from a reply leaves the new
  // record's value in place.
  const MZFullCutModel activity;
  EXPECT_EQ(activity.activity_id, 0);
  EXPECT_EQ(activity.promoteForm, "普通优惠");
  ASSERT_EQ(activity.promote_list.size(), 1u);
  EXPECT_EQ(activity.promote_list[0], MZPreferentialModel{});
  EXPECT_TRUE(activity.isAllProduct);
  EXPECT_TRUE(activity.product_list.empty());
}

TEST(FullCutRecords, RepliesMapWithTheirLabels) {
  // Mixes the forms a reply may take: the first tier has numeric amounts and the second has them
  // as text, and one goods id is 11 while the other is \"12\" with no title. All of them must map
  // to the same field types.
  const json full = {
      {"activity_id", 31},
      {"title", "夏日满减"},
      {"start_at", "2026-06-01 10:00:00"},
      {"end_at", "2026-06-30 10:00:00"},
      {"created", "2026-05-01 09:00:00"},
      {"preference_type", "MULTI"},
      {"range_type", "PART"},
      {"preference_rules", {tierObject(100, 10), {{"reach_amount", "200.00"}, {"is_postage_free", 1},
                                                  {"return_amount", "25.50"}, {"give_point", 50},
                                                  {"coupon_group_id", 123}, {"coupon_title", "满减券"},
                                                  {"present_id", 7}, {"present_title", "小熊"}}}},
      {"specify_items", {{{"num_iid", 11}, {"title", "裙"}}, {{"num_iid", "12"}}}}};
  auto activity = MZFullCutModel::fromDictionary(full);
  ASSERT_TRUE(activity) << activity.error().describe();
  EXPECT_EQ(activity->activity_id, 31);
  EXPECT_EQ(activity->title, "夏日满减");
  EXPECT_EQ(activity->beginTime, "2026-06-01 10:00:00");
  EXPECT_EQ(activity->creatTime, "2026-05-01 09:00:00");
  EXPECT_EQ(activity->promoteForm, "多级优惠");
  EXPECT_FALSE(activity->isAllProduct);
  ASSERT_EQ(activity->promote_list.size(), 2u);
  // Built with the same helper as the request tests, so whole tiers can be compared. The voucher's
  // name is added by hand because the helper leaves it empty.
  auto second = tier(200, 25.5, true, 50, 123, 7, "小熊");
  second.giveTicketName = "满减券";
  EXPECT_EQ(activity->promote_list[1], second);
  ASSERT_EQ(activity->product_list.size(), 2u);
  EXPECT_EQ(activity->product_list[0].title, "裙");
  EXPECT_EQ(activity->product_list[1].num_iid, 12);

  // A copy is deep: changing its tiers and goods leaves the record alone.
  MZFullCutModel copy = *activity;
  // Changes one value inside a tier and the length of the goods list, so a copy that shared either
  // with the original would be noticed.
  copy.promote_list[0].cutPay = 99;
  copy.product_list.pop_back();
  EXPECT_EQ(activity->promote_list[0].cutPay, 10);
  EXPECT_EQ(activity->product_list.size(), 2u);

  // One pair of reply labels with the form and range they must map to. A null label means that the
  // key is left out of the reply, not that null is sent.
  struct Label {
    json type;
    json range;
    const char* form;
    bool all;
  };
  // The match is exact: MULTI gives the several-tier form and PART limits the goods, while
  // lower-case spellings, an empty type and missing keys fall back to the ordinary form and to all
  // goods. The two labels are read independently, as the last case shows with an empty type beside
  // PART.
  for (const auto& c : std::vector<Label>{{"SINGLE", "ALL", "普通优惠", true},
                                          {"multi", "part", "普通优惠", true},
                                          {"MULTI", "ALL", "多级优惠", true},
                                          {nullptr, nullptr, "普通优惠", true},
                                          {"", "PART", "普通优惠", false}}) {
    json reply = {{"activity_id", 1}};
    if (!c.type.is_null()) reply["preference_type"] = c.type;
    if (!c.range.is_null()) reply["range_type"] = c.range;
    auto mapped = MZFullCutModel::fromDictionary(reply);
    ASSERT_TRUE(mapped) << reply.dump();
    EXPECT_EQ(mapped->promoteForm, c.form) << reply.dump();
    EXPECT_EQ(mapped->isAllProduct, c.all) << reply.dump();
    // Keys left out keep a new record's values: one default tier.
    EXPECT_EQ(mapped->promote_list.size(), 1u);
  }

  // These helpers return an empty text for the default choice, whereas saving spells out SINGLE
  // and ALL. The two ways of writing the labels are not interchangeable.
  EXPECT_EQ(MZFullCutModel::promoteFormToJson("多级优惠"), "MULTI");
  EXPECT_EQ(MZFullCutModel::promoteFormToJson("普通优惠"), "");
  EXPECT_EQ(MZFullCutModel::isAllProductToJson(false), "PART");
  EXPECT_EQ(MZFullCutModel::isAllProductToJson(true), "");
}

TEST(FullCutRecords, BrokenRepliesAreErrors) {
  // Starts from a tier that maps and takes away one key, so the missing title is the sole reason
  // for the refusal.
  json missingKey = tierObject(1, 1);
  missingKey.erase("present_title");
  // A fault anywhere in the reply, whether in a tier, the goods, a label or the id, must fail the
  // whole mapping. No half-filled record is returned with the broken part skipped.
  const std::vector<std::pair<const char*, json>> cases = {
      {"not an object", json::array({1})},
      {"a tier without a key", {{"preference_rules", {missingKey}}}},
      {"a tier amount of the wrong kind", {{"preference_rules", {{{"reach_amount", {1}}}}}}},
      {"tiers not a list", {{"preference_rules", "100,10"}}},
      {"goods not a list", {{"specify_items", "11,12"}}},
      {"goods without an id", {{"specify_items", {{{"title", "裙"}}}}}},
      {"a label of the wrong kind", {{"preference_type", 2}}},
      {"a range of the wrong kind", {{"range_type", {{"a", 1}}}}},
      {"an id of the wrong kind", {{"activity_id", "abc"}}},
  };
  for (const auto& [what, reply] : cases) {
    auto mapped = MZFullCutModel::fromDictionary(reply);
    EXPECT_FALSE(mapped) << what;
  }
}

// --- the service against the scripted transport

class FullCutServiceTest : public accounttest::AccountTest {
 protected:
  // Signing in leaves no request in the fixture's transport. The tests rely on this: one expects
  // an empty request list, and others read the request at index 0 as the service's first call.
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
  }
  // Works on a copy of the recorded parameters and drops the access token, so that a comparison
  // covers just what the service method chose. The at() call throws if fewer requests were made
  // than the index needs.
  Parameters sent(std::size_t index = 0) {
    auto parameters = http->requests().at(index).parameters();
    parameters.erase("access_token");
    return parameters;
  }
};

TEST_F(FullCutServiceTest, SavingAddsOrUpdatesWithTheSameParameters) {
  struct Case {
    const char* what;
    std::int64_t id;
    const char* form;
    bool all;
    PLServiceEndpoint endpoint;
    Parameters expected;
  };
  // Id 0 goes to the add endpoint without an activity_id key; id 5 goes to the update endpoint and
  // carries it. Only the ordinary form sends SINGLE, so the empty form in the last case sends
  // MULTI. Goods 11 and 12 are set in each case but written only when the range is PART; for all
  // goods the specify_item_ids key is still sent, with an empty text.
  const std::vector<Case> cases = {
      {"new, all goods", 0, "普通优惠", true, MZFullCutService::kAdd,
       {{"range_type", "ALL"}, {"preference_type", "SINGLE"}, {"title", "满减"},
        {"start_at", "2026-06-01 10:00"}, {"end_at", "2026-06-30 10:00"},
        {"preference_rules", "58.80,8.00,0,0,0,0"}, {"specify_item_ids", ""}}},
      {"stored, chosen goods, several tiers in name", 5, "多级优惠", false, MZFullCutService::kUpdate,
       {{"range_type", "PART"}, {"preference_type", "MULTI"}, {"title", "满减"},
        {"start_at", "2026-06-01 10:00"}, {"end_at", "2026-06-30 10:00"},
        {"preference_rules", "58.80,8.00,0,0,0,0"}, {"specify_item_ids", "11,12"}, {"activity_id", "5"}}},
      {"an unknown form sends several tiers", 0, "", true, MZFullCutService::kAdd,
       {{"range_type", "ALL"}, {"preference_type", "MULTI"}, {"title", "满减"},
        {"start_at", "2026-06-01 10:00"}, {"end_at", "2026-06-30 10:00"},
        {"preference_rules", "58.80,8.00,0,0,0,0"}, {"specify_item_ids", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own transport, which receives the call in place of the fixture's. That is
    // why the request count must be exactly 1 and index 0 is this case's request.
    mztest::ScriptedHttp scripted;
    scripted->on("POST", pathOf(c.endpoint)).json(json{{"response", {{"is_success", true}}}});
    auto activity = std::make_shared<MZFullCutModel>();
    activity->activity_id = c.id;
    activity->title = "满减";
    activity->beginTime = "2026-06-01 10:00";
    activity->endTime = "2026-06-30 10:00";
    activity->promoteForm = c.form;
    // One tier in every case, even under the several-tier form: preference_type follows
    // promoteForm, not the number of tiers.
    activity->promote_list = {tier(58.8, 8)};
    activity->isAllProduct = c.all;
    activity->product_list = {goods(11), goods(12)};
    std::optional<platform::Result<void>> got;
    // A task that is not null means a request was started. The test for missing arguments checks
    // the opposite.
    EXPECT_NE(MZFullCutService::createFullCutWithFullCutModel(activity, {[&](auto r) { got = std::move(r); }, "save"}),
              nullptr);
    mztest::settle();
    // Checks that the completion ran at all before looking at its result, since reading an empty
    // optional would be undefined.
    ASSERT_TRUE(got);
    EXPECT_TRUE(*got);
    ASSERT_EQ(scripted->requests().size(), 1u);
    auto parameters = scripted->requests()[0].parameters();
    parameters.erase("access_token");
    EXPECT_EQ(parameters, c.expected);
  }
}

TEST_F(FullCutServiceTest, ListsByStateAndPage) {
  struct Case {
    int state;
    std::int64_t page;  // 0: the first page through refresh
    PLServiceEndpoint endpoint;
  };
  // State 0 selects the unstarted list and 1 the ongoing one. Everything else tried here, 3 and -1
  // included, falls to the finished list and is not refused.
  for (const auto& c : std::vector<Case>{{0, 0, MZFullCutService::kUnstarted},
                                         {1, 0, MZFullCutService::kOngoing},
                                         {2, 0, MZFullCutService::kFinished},
                                         {3, 0, MZFullCutService::kFinished},
                                         {-1, 0, MZFullCutService::kFinished},
                                         {0, 2, MZFullCutService::kUnstarted},
                                         {2, 7, MZFullCutService::kFinished}}) {
    SCOPED_TRACE(std::to_string(c.state) + "/" + std::to_string(c.page));
    EXPECT_EQ(MZFullCutService::getAPIPathWithUseStatus(c.state).path, c.endpoint.path);
    mztest::ScriptedHttp scripted;
    scripted->on("POST", pathOf(c.endpoint))
        .json(json{{"response", {{"rewards", {{{"activity_id", 4}, {"title", "甲"}}, {{"activity_id", 5}}}}}}});
    std::optional<platform::Result<MZFullCutService::Activities>> got;
    // Built once and moved into whichever branch runs, so refreshing and loading more are held to
    // the same expectations.
    PLResultCompletion<MZFullCutService::Activities> done{[&](auto r) { got = std::move(r); }, "list"};
    if (c.page == 0)
      MZFullCutService::refreshFullCutModelListWithUseStatus(c.state, std::move(done));
    else
      MZFullCutService::loadMoreFullCutModelListWithUseStatus(c.state, c.page, std::move(done));
    mztest::settle();
    ASSERT_TRUE(got && *got);
    ASSERT_EQ((*got)->size(), 2u);
    EXPECT_EQ((**got)[0].title, "甲");
    EXPECT_EQ((**got)[1].activity_id, 5);
    auto parameters = scripted->requests().at(0).parameters();
    parameters.erase("access_token");
    // Refreshing is the same request as loading page 1: a case page of 0 expects page_no \"1\",
    // while 7 expects \"7\". The page size is 20 on both ways in.
    EXPECT_EQ(parameters, (Parameters{{"page_no", std::to_string(c.page == 0 ? 1 : c.page)}, {"page_size", "20"}}));
  }
}

TEST_F(FullCutServiceTest, MissingArgumentsSendNothing) {
  // Runs a call that must be refused. The callback given to start records whether the result was a
  // failure, and by the time start returns it must already have run and the task must be null. The
  // lambda returns nothing because ASSERT_TRUE leaves its function with a plain return.
  const auto refused = [&](auto start) {
    std::optional<bool> failed;
    const auto task = start([&](bool f) { failed = f; });
    EXPECT_EQ(task, nullptr);
    ASSERT_TRUE(failed);  // at once, without waiting for the loop
    EXPECT_TRUE(*failed);
  };
  refused([](auto report) {
    return MZFullCutService::createFullCutWithFullCutModel(nullptr, {[report](auto r) { report(!r); }, "save"});
  });
  refused([](auto report) {
    auto empty = std::make_shared<MZFullCutModel>();
    empty->promote_list.clear();  // would send an empty tier text
    return MZFullCutService::createFullCutWithFullCutModel(empty, {[report](auto r) { report(!r); }, "save"});
  });
  // Id 0 is what a new record holds before it is stored, so there is nothing to load or delete
  // under it.
  refused([](auto report) {
    return MZFullCutService::loadFullCutWithActivityId(0, {[report](auto r) { report(!r); }, "get"});
  });
  refused([](auto report) {
    return MZFullCutService::deleteFullCutWithActivityId(0, {[report](auto r) { report(!r); }, "delete"});
  });
  // Page 0 is refused here. The first page is fetched through refresh, which takes no page number.
  refused([](auto report) {
    return MZFullCutService::loadMoreFullCutModelListWithUseStatus(0, 0, {[report](auto r) { report(!r); }, "more"});
  });
  // Page size, page number and activity id are all usable, so the empty search word alone causes
  // the refusal.
  refused([](auto report) {
    return MZFullCutService::getSearchFullCutProducts(20, 1, 3, "", {[report](auto r) { report(!r); }, "search"});
  });
  // Settling before the check also catches a request that would have been sent later by the loop.
  mztest::settle();
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(FullCutServiceTest, OneActivityGetAndDelete) {
  // The three replies are for the same path, and once() uses each up in turn, so the order of
  // registration decides which call gets which. The first maps, the second carries \"rewards\"
  // where a single \"reward\" is expected, and the third has a tier without most of its keys.
  http->on("POST", pathOf(MZFullCutService::kGet))
      .once()
      .json(json{{"response", {{"reward", {{"activity_id", 8}, {"title", "乙"}, {"range_type", "PART"}}}}}});
  http->on("POST", pathOf(MZFullCutService::kGet)).once().json(json{{"response", {{"rewards", json::array()}}}});
  http->on("POST", pathOf(MZFullCutService::kGet))
      .once()
      .json(json{{"response", {{"reward", {{"preference_rules", {{{"reach_amount", 1}}}}}}}}});
  // Results are collected in the order the completions run, which the checks below match to the
  // order of the scripted replies.
  std::vector<platform::Result<MZFullCutModel>> got;
  for (int i = 0; i < 3; ++i)
    MZFullCutService::loadFullCutWithActivityId(8, {[&](auto r) { got.push_back(std::move(r)); }, "get"});
  mztest::settle();
  ASSERT_EQ(got.size(), 3u);
  ASSERT_TRUE(got[0]);
  EXPECT_EQ(got[0]->title, "乙");
  EXPECT_FALSE(got[0]->isAllProduct);
  EXPECT_FALSE(got[1]);  // no activity in the reply still ends the wait
  EXPECT_FALSE(got[2]);
  EXPECT_EQ(sent(0), (Parameters{{"activity_id", "8"}}));

  // Separates two outcomes: ok says whether the call succeeded, deleted is the value it then
  // carries. A reply with is_success false or missing is a successful call that answers false; an
  // error_response is a failed call and carries no value.
  struct Case {
    json reply;
    bool ok;
    bool deleted;
  };
  for (const auto& c : std::vector<Case>{{json{{"response", {{"is_success", true}}}}, true, true},
                                         {json{{"response", {{"is_success", false}}}}, true, false},
                                         {json{{"response", json::object()}}, true, false},
                                         {json{{"error_response", {{"code", 50001}, {"msg", "无权"}}}}, false, false}}) {
    SCOPED_TRACE(c.reply.dump());
    mztest::ScriptedHttp scripted;
    scripted->on("POST", pathOf(MZFullCutService::kDelete)).json(c.reply);
    std::optional<platform::Result<bool>> result;
    MZFullCutService::deleteFullCutWithActivityId(9, {[&](auto r) { result = std::move(r); }, "delete"});
    mztest::settle();
    ASSERT_TRUE(result);
    // One dereference gives the Result, whose bool says success or failure; two give the bool
    // inside it. The inner one is read only when the call succeeded.
    ASSERT_EQ(bool(*result), c.ok);
    if (c.ok) {
      EXPECT_EQ(**result, c.deleted);
    }
    auto parameters = scripted->requests().at(0).parameters();
    EXPECT_EQ(parameters.at("activity_id"), "9");
  }
}

TEST_F(FullCutServiceTest, BrokenListsAndGifts) {
  EXPECT_FALSE(MZFullCutService::activitiesFromReply(json{{"response", {{"rewards", "x"}}}}));
  // The first record is good and the second has a number for its tiers. One bad record fails the
  // whole list, and the good one is not returned alone.
  EXPECT_FALSE(MZFullCutService::activitiesFromReply(
      json{{"response", {{"rewards", {{{"activity_id", 1}}, {{"preference_rules", 3}}}}}}}));
  // A reply without its list is a failure, not an empty list.
  EXPECT_FALSE(MZFullCutService::activitiesFromReply(json{{"response", json::object()}}));
  EXPECT_FALSE(MZFullCutService::activitiesFromReply(json{{"response", nullptr}}));
  EXPECT_FALSE(MZFullCutService::activitiesFromReply(json{{"response", {{"rewards", nullptr}}}}));
  auto none = MZFullCutService::activitiesFromReply(json{{"response", {{"rewards", json::array()}}}});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());

  // A nested object with its price as text, to show that the gift reaches the caller exactly as
  // the reply had it.
  const json gift = {{"present_id", 7}, {"title", "小熊"}, {"item", {{"pic_url", "p.png"}, {"price", "9.90"}, {"num", 3}}}};
  http->on("POST", pathOf(MZFullCutService::kGifts)).once().json(json{{"response", {{"presents", {gift}}}}});
  std::optional<platform::Result<MZFullCutService::Gifts>> got;
  MZFullCutService::loadGiftProductListWithBlock({[&](auto r) { got = std::move(r); }, "gifts"});
  mztest::settle();
  ASSERT_TRUE(got && *got);
  ASSERT_EQ((*got)->size(), 1u);
  EXPECT_EQ((**got)[0], gift);  // passed on unmapped
  // Apart from the access token, which sent() removes, the gift request carries no parameters.
  EXPECT_TRUE(sent(0).empty());

  auto noGifts = MZFullCutService::giftsFromReply(json{{"response", {{"presents", json::array()}}}});
  ASSERT_TRUE(noGifts);
  EXPECT_TRUE(noGifts->empty());
  // A reply without its list is a failure (it had read as no gifts).
  EXPECT_FALSE(MZFullCutService::giftsFromReply(json{{"response", json::object()}}));
  EXPECT_FALSE(MZFullCutService::giftsFromReply(json{{"response", {{"presents", nullptr}}}}));
  EXPECT_FALSE(MZFullCutService::giftsFromReply(json{{"response", nullptr}}));
  // Gifts are not mapped to a type, but each entry must still be an object, so a list of numbers
  // is refused.
  EXPECT_FALSE(MZFullCutService::giftsFromReply(json{{"response", {{"presents", {1, 2}}}}}));
  EXPECT_FALSE(MZFullCutService::giftsFromReply(json{{"response", {{"presents", "x"}}}}));
}

TEST_F(FullCutServiceTest, GoodsPagesBySearchAndByGroup) {
  // Registered without once(), so the same reply serves all four calls below. The item list is
  // empty because what the replies are checked for is \"joins\".
  http->on("POST", pathOf(MZFullCutService::kItems))
      .json(json{{"response",
                  {{"total_results", 0}, {"items", json::array()}, {"joins", {{{"num_iid", 1}, {"is_join_reward", 2}}}}}}});
  MZTagModel group;
  group.id = 44;
  struct Case {
    // Hides which service method is called, so searching and browsing by group share one loop.
    std::function<void(PLResultCompletion<MZProductResponse>)> start;
    Parameters expected;
  };
  const std::string fields = MZFullCutService::kGoodsFields;
  // The two methods take their numbers in different orders: searching takes size, page, activity,
  // while browsing by group takes activity, page, size. An activity id of 0 leaves out
  // current_activity_id, and no group leaves out tag_id, whereas the empty banner is sent each
  // time.
  const std::vector<Case> cases = {
      {[](auto done) { MZFullCutService::getSearchFullCutProducts(20, 2, 88, "裙", std::move(done)); },
       {{"fields", fields}, {"banner", ""}, {"page_size", "20"}, {"page_no", "2"}, {"q", "裙"},
        {"current_activity_id", "88"}}},
      {[](auto done) { MZFullCutService::getSearchFullCutProducts(20, 1, 0, "裙", std::move(done)); },
       {{"fields", fields}, {"banner", ""}, {"page_size", "20"}, {"page_no", "1"}, {"q", "裙"}}},
      {[&](auto done) { MZFullCutService::getProductsByTag(group, 88, 3, 20, std::move(done)); },
       {{"fields", fields}, {"banner", ""}, {"page_size", "20"}, {"page_no", "3"}, {"tag_id", "44"},
        {"current_activity_id", "88"}}},
      {[](auto done) { MZFullCutService::getProductsByTag(std::nullopt, 0, 1, 20, std::move(done)); },
       {{"fields", fields}, {"banner", ""}, {"page_size", "20"}, {"page_no", "1"}}},
  };
  // The index serves twice: it picks the case and, because the fixture's transport records the
  // calls in order, also the request that belongs to it.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    std::optional<platform::Result<MZProductResponse>> got;
    cases[i].start({[&](auto r) { got = std::move(r); }, "goods"});
    mztest::settle();
    ASSERT_TRUE(got && *got);
    ASSERT_TRUE((*got)->joins);
    // The join state is kept as the number 2 from the reply and is not reduced to yes or no.
    EXPECT_EQ((*got)->joins->at(0).is_join_reward, 2);
    EXPECT_EQ(sent(i), cases[i].expected);
  }
  EXPECT_FALSE(MZFullCutService::goodsFromReply(json{{"response", {{"items", "x"}}}}));
}

}  // namespace
