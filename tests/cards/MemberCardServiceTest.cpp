// The card models and every service operation against the scripted transport: what is sent, what
// is read back, broken replies, and the arguments refused before anything is sent.
#include <gtest/gtest.h>

#include "cards/MZMemberCardService.h"
#include "cards/MZMemberOptionManager.h"
#include "service/PLServiceError.h"
#include "tests/cards/CardsTestSupport.h"

namespace cardstest {
namespace {

using nlohmann::json;
using S = MZMemberCardService;
using Params = std::map<std::string, std::string>;

// Signs in before each test, and the operations then run against the fixture's scripted transport.
// The refund case expects an admin_id that none of its arguments gives.
class MemberCardService : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
  }
  Params lastSent() {
    EXPECT_FALSE(http->requests().empty());
    return http->requests().empty() ? Params{} : sent(http->requests().back());
  }
  // Keeps the answer of one call. An empty got means that no answer came, which is different from
  // an answer that holds an error.
  template <class T>
  struct Answer {
    std::optional<platform::Result<T>> got;
    // The completion points back at this object, so an Answer has to stay where it is until settle
    // has delivered the reply.
    PLResultCompletion<T> completion() {
      return {[this](platform::Result<T> r) { got = std::move(r); }, "test answer"};
    }
  };
};

TEST_F(MemberCardService, ACardMapsItsDescriptionAndCopiesWithoutItsPicture) {
  // The JSON key is "description" but the field is describe, both for the store and for the card,
  // so the mapping is checked on the two levels.
  const json store = json::parse(R"({"store_id": "s1", "name": "店", "description": "门店说明"})");
  auto mapped = S::cardFromDictionary(timedCard(4, {{"store_list", json::array({store})}}));
  ASSERT_TRUE(mapped) << mapped.error();
  EXPECT_EQ(mapped->describe, "说明4");
  EXPECT_EQ(mapped->store_list.at(0).describe, "门店说明");
  EXPECT_EQ(mapped->membercard_skus.at(0).price, 19.9);
  // The picture is set before copying, since its absence from the copy would prove nothing
  // otherwise.
  mapped->bgImage = platform::Image(2, 2);
  auto copy = mapped->copy();
  ASSERT_TRUE(copy);
  EXPECT_FALSE(copy->bgImage);
  // The two are equal as JSON although only one has a picture, so bgImage is not part of the
  // card's JSON.
  EXPECT_EQ(platform::toJson(*copy), platform::toJson(*mapped));
  EXPECT_EQ(platform::toJson(*copy)["description"], "说明4");

  // A card given without a look has none, and so has its copy.
  auto bare = S::cardFromDictionary(card(6, {{"membercard_style", nullptr}}));
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->membercard_style);
  EXPECT_FALSE(bare->copy()->membercard_style);
  // A null name, a level that is no number and a list in place of an object are each refused. None
  // of them is filled in with a default.
  for (const auto& broken : {card(6, {{"name", nullptr}}), card(6, {{"level_num", "high"}}), json::array()}) {
    EXPECT_FALSE(S::cardFromDictionary(broken)) << broken;
  }
}

TEST_F(MemberCardService, ANewCardHasTheDefaultsOfANormalLevelOneCard) {
  const MZMemberCardModel card;
  EXPECT_EQ(card.level_num, 10);
  EXPECT_EQ(card.is_postage_free, 1);
  EXPECT_EQ(card.is_need_activate, 1);
  EXPECT_EQ(card.membercard_type, 1);
  EXPECT_EQ(card.apply_type, 3);
  ASSERT_EQ(card.membercard_skus.size(), 1u);
  ASSERT_TRUE(card.membercard_style);
  EXPECT_EQ(card.membercard_style->background_color_name, "Color010");
  EXPECT_EQ(card.membercard_style->background_color_value, "#55bd47");
  // An id of 0 stands for a card without a picture: the update test below expects the picture keys
  // for id 3 and none for a card left at 0.
  EXPECT_EQ(card.membercard_style->front_img_id, 0);
  struct Case {
    const char* discount;
    bool has;
  };
  // A discount lies strictly between 0 and 10. Both ends mean none, 9.5 is one, and empty,
  // negative or unreadable text counts as none instead of failing.
  for (const auto& c : std::vector<Case>{{"0", false}, {"10", false}, {"", false}, {"9.5", true}, {"abc", false}, {"-1", false}}) {
    MZMemberCardModel d;
    d.discount = c.discount;
    EXPECT_EQ(d.hasDiscount(), c.has) << c.discount;
  }
}

TEST_F(MemberCardService, SelectionValuesAlwaysReadAsText) {
  auto options = S::optionsFromReply(json::parse(R"({"response": {
      "downgrade_cards": [{"value": 7, "text": "普通会员"}, {"text": "无"}],
      "colors": [{"value": "Color010", "text": "#55bd47"}]}})"));
  ASSERT_TRUE(options) << options.error();
  // The number 7 becomes the text "7", and the option without a value gets an empty text, so code
  // that reads the options has one type to deal with.
  EXPECT_EQ(options->downgrade_cards.at(0).value, "7");
  EXPECT_EQ(options->downgrade_cards.at(1).value, "");
  EXPECT_EQ(options->colors.at(0).text, "#55bd47");
  // A list of the wrong kind refuses the whole reply, even though the other list is in order.
  EXPECT_FALSE(S::optionsFromReply(json::parse(R"({"response": {"colors": "red", "downgrade_cards": []}})")));
}

TEST_F(MemberCardService, EveryOperationAsksItsMethodWithItsParameters) {
  MZMemberCardModel timed;
  timed.membercard_type = 2;
  struct Case {
    const char* what;
    PLServiceEndpoint endpoint;
    std::function<void()> call;
    Params expected;
  };
  // Makes a completion that drops its answer, since this test looks at the request alone.
  auto ignore = [](const char* name) {
    return PLResultCompletion<bool>([](platform::Result<bool>) {}, name);
  };
  // The rows pin how arguments choose the request. Type 1 lists a card, while 2 and 0 both delist
  // it. For customers, type 0 sends the id as membercard_id and type 1 as tag_id. A nickname
  // search raises the page size from 20 to 50, but a store keyword leaves it at 20.
  const std::vector<Case> cases = {
      {"list", S::kList,
       [] { S::getMemberCardListWithPage(3, false, PLResultCompletion<S::Cards>{[](auto) {}, "list"}); },
       {{"page_no", "3"}, {"page_size", "20"}}},
      {"take logs", S::kBuyLogs,
       [] { S::getMemberCardRecordListWithType(0, 2, {[](auto) {}, "logs"}); },
       {{"page_no", "2"}, {"page_size", "20"}}},
      {"refund logs", S::kRefundLogs,
       [] { S::getMemberCardRecordListWithType(1, 1, {[](auto) {}, "logs"}); },
       {{"page_no", "1"}, {"page_size", "20"}}},
      {"detail", S::kDetail,
       [] { S::getMemberCardDetailWithCardId(std::string("12"), {[](auto) {}, "detail"}); },
       {{"membercard_id", "12"}}},
      {"stores", S::kStores,
       [] { S::getMemberCardStoresWithPage(1, std::nullopt, {[](auto) {}, "stores"}); },
       {{"page_no", "1"}, {"page_size", "20"}}},
      {"stores by keyword", S::kStores,
       [] { S::getMemberCardStoresWithPage(2, std::string("西湖"), {[](auto) {}, "stores"}); },
       {{"page_no", "2"}, {"page_size", "20"}, {"keyword", "西湖"}}},
      {"refund", S::kRefund,
       [&] { S::refundMemberCardWithRefundType(2, std::string("12.5"), std::string("t1"), ignore("refund")); },
       {{"admin_id", "42"}, {"take_id", "t1"}, {"refund_type", "2"}, {"refund_amt", "12.5"}}},
      {"selections", S::kSelections,
       [] { S::getMemberCardBgColorListWithResult(PLResultCompletion<MZMemberOptionModel>{[](auto) {}, "selections"}); },
       {}},
      {"delete", S::kDelete, [&] { S::deleteMemberCardWithCardId(9, ignore("delete")); }, {{"membercard_id", "9"}}},
      {"listing", S::kListing, [&] { S::listMemberCardWithCardId(9, 1, ignore("listing")); }, {{"membercard_id", "9"}}},
      {"delisting", S::kDelisting, [&] { S::listMemberCardWithCardId(9, 2, ignore("delisting")); }, {{"membercard_id", "9"}}},
      {"delisting by another type", S::kDelisting, [&] { S::listMemberCardWithCardId(9, 0, ignore("delisting")); },
       {{"membercard_id", "9"}}},
      {"holders of a card", S::kFansSearch,
       [] { S::getFansListWithType(0, 5, 2, std::nullopt, {[](auto) {}, "fans"}); },
       {{"membercard_id", "5"}, {"page_no", "2"}, {"page_size", "20"}}},
      {"customers of a tag", S::kFansSearch,
       [] { S::getFansListWithType(1, 8, 1, std::nullopt, {[](auto) {}, "fans"}); },
       {{"tag_id", "8"}, {"page_no", "1"}, {"page_size", "20"}}},
      {"nickname search", S::kFansSearch,
       [] { S::getFansListWithType(0, 5, 1, std::string("小明"), {[](auto) {}, "fans"}); },
       {{"membercard_id", "5"}, {"page_no", "1"}, {"page_size", "50"}, {"nickname", "小明"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Requests of the previous case are dropped, so that the count of one below belongs to this
    // case.
    http->forgetRequests();
    // An empty response object is enough here. Some operations will report it as an error, but
    // their completions ignore it.
    http->on("POST", gateway(c.endpoint.path)).once().json({{"response", json::object()}});
    c.call();
    mztest::settle();
    ASSERT_EQ(http->requests().size(), 1u);
    EXPECT_EQ(http->requests()[0].method, "POST");
    EXPECT_EQ(http->requests()[0].path, gateway(c.endpoint.path));
    // The whole map is compared, so a parameter too many fails the case just as a missing one
    // does. Numbers are expected as text, such as "3" for page 3.
    EXPECT_EQ(sent(http->requests()[0]), c.expected);
  }
}

TEST_F(MemberCardService, CreationSendsTheKeysOfItsCardType) {
  MZMemberCardModel normal;
  normal.name = "金卡";
  normal.discount = "9";
  normal.describe = "说明";
  normal.trade_limit = 2;
  normal.amount_limit = 99.5;
  // The timed card keeps the limits 2 and 99.5 of the normal card. They are absent from its
  // expected keys, which shows that the card type decides what is sent, whatever the fields hold.
  MZMemberCardModel timed = normal;
  timed.membercard_type = 2;
  // The values are name, days, downgrade target, price and stock. There are two terms, but the
  // expected parameters hold the first one alone: 月卡 with 30 days at 19.9.
  timed.membercard_skus = {{"月卡", 30, 7, 19.9, 50, std::nullopt, std::nullopt}, {"年卡", 365, 0, 99, 5, std::nullopt, std::nullopt}};
  timed.apply_type = 1;
  // Three empty stores are made first and then given ids. The parameters join these with commas in
  // list order, as "a,b,c".
  timed.store_list = {{}, {}, {}};
  timed.store_list[0].store_id = "a";
  timed.store_list[1].store_id = "b";
  timed.store_list[2].store_id = "c";
  MZMemberCardModel pictured = timed;
  // The three stores stay in the list, yet with apply_type 3 no store_ids are expected.
  pictured.apply_type = 3;
  pictured.bgImage = platform::Image(1, 1);

  // The keys shared by both card types. The colour is the default of a new card, as no test card
  // here sets one.
  const json common = {{"name", "金卡"}, {"level_num", 10}, {"discount", "9"}, {"is_postage_free", 1},
                       {"description", "说明"}, {"service_tel", ""}, {"background_color_name", "Color010"},
                       {"background_color_value", "#55bd47"}};
  const json skus = {{"sku_names", "月卡"}, {"sku_days", 30}, {"sku_prices", 19.9}, {"sku_stocks", 50},
                     {"sku_downgrade_to", 7}, {"is_need_activate", 1}, {"membercard_type", 2}};
  EXPECT_EQ(S::creationParameters(normal, std::nullopt),
            overlay(common, {{"membercard_type", 1}, {"trade_limit", 2}, {"amount_limit", 99.5}, {"points_limit", 0}}));
  EXPECT_EQ(S::creationParameters(timed, std::nullopt), overlay(overlay(common, skus), {{"apply_type", 1}, {"store_ids", "a,b,c"}}));
  // The upload answers with the id as the text "88", and it has to go out as the number 88.
  EXPECT_EQ(S::creationParameters(pictured, json{{"front_img_id", "88"}, {"front_img_url", "http://p/1.png"}}),
            overlay(overlay(common, skus), {{"apply_type", 3}, {"front_img_id", 88}, {"front_img_url", "http://p/1.png"}}));
  // The upload's answer is only sent with a picture that needs it.
  EXPECT_FALSE(S::creationParameters(normal, json{{"front_img_id", 88}}).contains("front_img_id"));
}

TEST_F(MemberCardService, UpdateSendsTheKeysOfItsStep) {
  MZMemberCardModel normal;
  normal.membercard_id = 5;
  normal.name = "金卡";
  normal.apply_type = 1;
  normal.store_list = {{}};
  normal.store_list[0].store_id = "a";
  MZMemberCardModel timed = normal;
  timed.membercard_type = 2;
  timed.membercard_skus = {{"月卡", 30, 7, 19.9, 50, std::nullopt, std::nullopt}};
  MZMemberCardModel pictured = normal;
  // An id and an address in the look, with no bgImage set: this is a card whose picture is already
  // stored.
  pictured.membercard_style->front_img_id = 3;
  pictured.membercard_style->front_img_url = "http://p/3.png";

  // These three keys go with each step, so an update names its card even when the step has nothing
  // of its own to add.
  const json base = {{"membercard_id", 5}, {"name", "金卡"}, {"level_num", 10}};
  const json look = {{"discount", ""}, {"is_postage_free", 1}, {"background_color_value", "#55bd47"},
                     {"background_color_name", "Color010"}};
  struct Case {
    const char* what;
    std::int64_t step;
    // Held by reference, so the cards above must outlive the table and stay unchanged once it is
    // built.
    const MZMemberCardModel& card;
    // With this set the picture keys are sent whatever the step: step 7 adds nothing by itself,
    // yet the last case expects them.
    bool upload;
    json expected;
  };
  // Step 0 sends the look, step 1 the conditions of a normal card or the term of a timed one, and
  // step 2 the service texts. The normal card also has apply_type 1 and store "a", but at step 2
  // just the timed card sends its stores.
  const std::vector<Case> cases = {
      {"look of a colour card", 0, normal, false, overlay(base, look)},
      {"look of a pictured card", 0, pictured, false,
       overlay(overlay(base, look), {{"front_img_id", 3}, {"front_img_url", "http://p/3.png"}})},
      {"conditions", 1, normal, false, overlay(base, {{"trade_limit", 0}, {"amount_limit", 0.0}, {"points_limit", 0}})},
      {"term", 1, timed, false,
       overlay(base, {{"sku_names", "月卡"}, {"sku_days", 30}, {"sku_prices", 19.9}, {"sku_stocks", 50}, {"sku_downgrade_to", 7}})},
      {"service of a normal card", 2, normal, false, overlay(base, {{"service_tel", ""}, {"description", ""}})},
      {"service of a timed card", 2, timed, false,
       overlay(base, {{"service_tel", ""}, {"description", ""}, {"is_need_activate", 1}, {"apply_type", 1}, {"store_ids", "a"}})},
      {"another step", 7, timed, false, base},
      {"a new picture", 7, pictured, true, overlay(base, {{"front_img_id", 3}, {"front_img_url", "http://p/3.png"}})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(S::updateParameters(c.step, c.card, c.upload), c.expected) << c.what;
    // An update does not send the card's type for any of these steps, although the type decides
    // which keys go out.
    EXPECT_FALSE(S::updateParameters(c.step, c.card, c.upload).contains("membercard_type")) << c.what;
  }
}

TEST_F(MemberCardService, ChangesSucceedOnlyWhenTheReplySaysSo) {
  auto card = std::make_shared<MZMemberCardModel>();
  struct Case {
    const char* what;
    PLServiceEndpoint endpoint;
    std::function<void(PLResultCompletion<bool>)> call;
  };
  const std::vector<Case> cases = {
      {"create", S::kAdd, [](PLResultCompletion<bool> done) { S::createMemberCardWithCard(MZMemberCardModel{}, std::nullopt, std::move(done)); }},
      {"update", S::kUpdate, [card](PLResultCompletion<bool> done) { S::updateMemberCardDetailWithStep(0, card, false, std::move(done)); }},
      {"delete", S::kDelete, [](PLResultCompletion<bool> done) { S::deleteMemberCardWithCardId(1, std::move(done)); }},
      {"listing", S::kListing, [](PLResultCompletion<bool> done) { S::listMemberCardWithCardId(1, 1, std::move(done)); }},
      {"refund", S::kRefund,
       [](PLResultCompletion<bool> done) { S::refundMemberCardWithRefundType(1, std::string("0"), std::string("t"), std::move(done)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Three outcomes are kept apart: success, a readable reply that does not confirm it, and an
    // error. A reply without is_success counts as false, the text "TRUE" counts as true, and a
    // refused one gives no bool at all, shown here as nullopt.
    for (const auto& [reply, expected] : std::vector<std::pair<json, std::optional<bool>>>{
             {success(true), true}, {success(false), false}, {json{{"response", json::object()}}, false},
             {json{{"response", {{"is_success", "TRUE"}}}}, true}, {refused(), std::nullopt}}) {
      // A transport of its own for each reply. The replies are standing ones, without once(), so a
      // shared script would still hold those of earlier rounds.
      mztest::ScriptedHttp scripted;
      scripted->on("POST", gateway(c.endpoint.path)).json(reply);
      Answer<bool> answer;
      c.call(answer.completion());
      mztest::settle();
      ASSERT_TRUE(answer.got) << reply;
      if (expected) {
        ASSERT_TRUE(*answer.got) << reply;
        // The first star opens the optional and the second the result. Both have been asserted by
        // now, so the bool can be read.
        EXPECT_EQ(**answer.got, *expected) << reply;
      } else {
        ASSERT_FALSE(*answer.got);
        // The service's own message reaches the caller unchanged, so a screen can show it.
        EXPECT_EQ(answer.got->error().message, "会员卡服务繁忙");
      }
    }
  }
}

TEST_F(MemberCardService, MissingArgumentsAreRefusedBeforeAnythingIsSent) {
  struct Case {
    const char* what;
    std::function<void(std::optional<platform::Error>&)> call;
  };
  // Works for the different result types through its auto parameter and notes errors alone. It
  // writes through a reference, which is sound here because the answer comes during the call,
  // while the caller's variable still exists.
  auto keep = [](std::optional<platform::Error>& out) {
    return [&out](auto r) {
      if (!r) out = r.error();
    };
  };
  // An id that is missing and one that is empty are both refused, and so is record type 2, as 0
  // and 1 are the two known ones. The last case has a picture but no upload answer to take its
  // image id from.
  const std::vector<Case> cases = {
      {"detail without an id", [&](auto& out) { S::getMemberCardDetailWithCardId(std::nullopt, {keep(out), "d"}); }},
      {"detail with an empty id", [&](auto& out) { S::getMemberCardDetailWithCardId(std::string(), {keep(out), "d"}); }},
      {"update without a card", [&](auto& out) { S::updateMemberCardDetailWithStep(0, nullptr, false, {keep(out), "u"}); }},
      {"refund without an amount",
       [&](auto& out) { S::refundMemberCardWithRefundType(1, std::nullopt, std::string("t"), {keep(out), "r"}); }},
      {"refund without a take",
       [&](auto& out) { S::refundMemberCardWithRefundType(1, std::string("0"), std::nullopt, {keep(out), "r"}); }},
      {"records of another type", [&](auto& out) { S::getMemberCardRecordListWithType(2, 1, {keep(out), "l"}); }},
      {"a picture without its upload",
       [&](auto& out) {
         MZMemberCardModel pictured;
         pictured.bgImage = platform::Image(1, 1);
         S::createMemberCardWithCard(pictured, std::nullopt, {keep(out), "c"});
       }},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so an error left by the case before cannot pass for this one's.
    std::optional<platform::Error> error;
    c.call(error);  // answered before the call returns
    // There is no settle before this check: an answer that came later would find the variable
    // still empty and fail the case.
    ASSERT_TRUE(error) << c.what;
    EXPECT_EQ(error->code, PLServiceError::kArgumentError) << c.what;
    EXPECT_EQ(error->message, "参数错误") << c.what;
  }
  // Anything sent by mistake gets time to reach the transport before the requests are counted.
  mztest::settle();
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(MemberCardService, RepliesAreReadIntoModelsAndBrokenOnesAreErrors) {
  // The replies of one path are used in the order they are scripted, so for each path the first
  // call below gets the sound reply and the second the broken one.
  http->on("POST", gateway(S::kBuyLogs.path)).once().json(page("buy_logs", {buyLog(1), buyLog(2)}));
  // One record without its take_id spoils the page: the caller gets an error and not a shorter
  // list.
  http->on("POST", gateway(S::kBuyLogs.path)).once().json(page("buy_logs", {buyLog(1, {{"take_id", nullptr}})}));
  http->on("POST", gateway(S::kRefundLogs.path)).once().json(page("refund_logs", {refundLog(1)}));
  // A reply without its list is an error and is not read as an empty page, which would look like
  // the end of the records.
  http->on("POST", gateway(S::kRefundLogs.path)).once().json({{"response", json::object()}});
  http->on("POST", gateway(S::kDetail.path)).once().json({{"response", {{"membercard", timedCard(3)}}}});
  http->on("POST", gateway(S::kDetail.path)).once().json({{"response", {{"membercard", "none"}}}});
  // Customers are read more leniently than records: the entry 5 is left out and the rest of the
  // list is kept.
  http->on("POST", gateway(S::kFansSearch.path)).once().json({{"response", {{"users", {{{"nick", "a"}}, 5}}}}});
  http->on("POST", gateway(S::kFansSearch.path)).once().json({{"response", {{"total", 0}}}});

  // Declared before the calls and alive past settle, since each completion writes into its Answer.
  Answer<MZCardRecords> takes, badTakes, refunds, badRefunds;
  S::getMemberCardRecordListWithType(0, 1, takes.completion());
  S::getMemberCardRecordListWithType(0, 2, badTakes.completion());
  S::getMemberCardRecordListWithType(1, 1, refunds.completion());
  S::getMemberCardRecordListWithType(1, 2, badRefunds.completion());
  Answer<S::Card> detail, badDetail;
  S::getMemberCardDetailWithCardId(std::string("3"), detail.completion());
  S::getMemberCardDetailWithCardId(std::string("3"), badDetail.completion());
  Answer<std::vector<json>> users, noUsers;
  S::getFansListWithType(0, 1, 1, std::nullopt, users.completion());
  S::getFansListWithType(0, 1, 2, std::nullopt, noUsers.completion());
  mztest::settle();

  ASSERT_TRUE(takes.got && *takes.got);
  ASSERT_EQ((*takes.got)->buyLogs.size(), 2u);
  EXPECT_EQ((*takes.got)->buyLogs[1]->take_id, "t2");
  EXPECT_EQ((*takes.got)->buyLogs[0]->fans_type, 1);
  ASSERT_TRUE(refunds.got && *refunds.got);
  EXPECT_EQ((*refunds.got)->refundLogs.at(0)->admin_nickname, "店长");
  ASSERT_TRUE(detail.got && *detail.got);
  EXPECT_EQ((**detail.got)->membercard_skus.at(0).days, 30);
  ASSERT_TRUE(users.got && *users.got);
  EXPECT_EQ((*users.got)->size(), 1u);  // the number is no user
  // Checks first that an answer came at all and then that it is an error, so a call that stays
  // silent fails as well.
  for (auto* broken : {&badTakes.got, &badRefunds.got}) EXPECT_TRUE(*broken && !**broken);
  EXPECT_TRUE(badDetail.got && !*badDetail.got);
  EXPECT_TRUE(noUsers.got && !*noUsers.got);
}

TEST_F(MemberCardService, TheCachedListAndTheSelectionsAnswerTwice) {
  http->on("POST", gateway(S::kList.path)).once().json(page("membercards", {card(1), card(2)}));
  http->on("POST", gateway(S::kList.path)).once().json({{"response", {{"membercards", "x"}}}});
  http->on("POST", gateway(S::kList.path)).once().fail(-1001, "timed out");
  std::vector<std::string> seen;
  // Notes each answer with its origin, and "returned" once the call is over. The place of that
  // word shows which answers came during the call and which came later.
  auto run = [&] {
    S::getMemberCardListWithPage(1, true,
                                 {[&](platform::Result<S::Cards> r, PLReplyOrigin origin) {
                                    if (origin == PLReplyOrigin::Stored) {
                                      // An error from the store means that nothing usable is
                                      // stored. That is true before the first reply and again
                                      // after a broken one was stored.
                                      seen.push_back(r ? "stored " + std::to_string(r->size()) : "stored none");
                                      return;
                                    }
                                    seen.push_back(r ? "server " + std::to_string(r->size()) : "server error");
                                  },
                                  "list"});
    seen.push_back("returned");
    mztest::settle();
  };
  run();
  run();  // a broken reply is an error, and it is what is stored next
  run();
  // Three entries for each run: the stored answer during the call, the return, then the server's
  // answer. The second run still finds the 2 cards of the first. The third finds the broken reply,
  // so its stored answer is none, and the timeout then gives an error.
  EXPECT_EQ(seen, (std::vector<std::string>{"stored none", "returned", "server 2", "stored 2", "returned", "server error",
                                            "stored none", "returned", "server error"}));

  const json options = {{"response", {{"downgrade_cards", json::array()}, {"colors", {{{"value", "C1"}, {"text", "#000000"}}}}}}};
  http->on("POST", gateway(S::kSelections.path)).once().json(options);
  http->on("POST", gateway(S::kSelections.path)).once().json(refused());
  // The manager is shared by the whole process, so the checks below need it to hold no options
  // when this test starts.
  auto& manager = MZMemberOptionManager::sharedInstance();
  // One entry for each answer in the order they come, true for a failure. Its length therefore
  // also shows how many answers there were.
  std::vector<bool> failed;
  const auto record = [&] {
    return MZMemberOptionManager::Completion(
        [&](const platform::Result<void>& took, PLReplyOrigin) { failed.push_back(!took); }, "selections");
  };
  EXPECT_FALSE(manager.getData(record()));
  EXPECT_EQ(failed, std::vector<bool>{true});  // nothing stored yet: answered at once
  mztest::settle();
  EXPECT_EQ(failed, (std::vector<bool>{true, false}));
  ASSERT_TRUE(manager.optionModel());
  // The stored reply is taken before getData returns; a refused refresh keeps it.
  auto held = manager.getData(record());
  ASSERT_TRUE(held);
  EXPECT_EQ(held->colors.at(0).value, "C1");
  mztest::settle();
  // The first two entries are from the first call. The second call adds false for the stored reply
  // and true for the refused refresh.
  EXPECT_EQ(failed, (std::vector<bool>{true, false, false, true}));
  // The failed refresh has not emptied the manager: the colour from the first reply is still
  // there.
  EXPECT_EQ(manager.optionModel()->colors.at(0).text, "#000000");
}

}  // namespace
}  // namespace cardstest
