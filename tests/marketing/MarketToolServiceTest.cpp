/*
 * Checks the settings of three marketing tools, numbered 1 for wish, 2 for peerpay and 3 for gift:
 * how their records map, and which method and parameters the service sends for each. The record
 * tests map JSON directly, while the service tests script replies, start calls and settle the loop
 * before reading results. A tool has two word lists, chosen by a flag that is true for the owner's
 * side. Calls that fetch or change a record can end in three ways: a record, a null record when
 * the response is no object, or an error when an object does not map.
 */
#include <gtest/gtest.h>

#include "marketing/MZMarketService.h"
#include "service/PLServiceError.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using nlohmann::json;
using Parameters = std::map<std::string, std::string>;

// Takes the complete method text, version and action included, for example
// mzv.trading.gift.setting/1.0.0/get, and adds the gateway prefix that the scripted replies are
// registered under.
std::string pathOf(const std::string& method) { return "/gw/oauthentry/" + method; }

json word(int id, const char* text) { return {{"id", id}, {"text", text}, {"nickname", "小明"}}; }

// --- the records

TEST(MarketToolRecords, ToolRecordsMapTheirListsAndLimits) {
  // One limit is a number and the other the text \"3\", and the switch is 1 where the wish record
  // below uses a real bool; both spellings must map.
  const json gift = {{"giver_word_limit", 10}, {"receiver_word_limit", "3"}, {"is_enable", 1},
                     {"giver_words", {word(1, "送你"), {{"id", 2}, {"text", "再送"}}}}, {"receiver_words", json::array()}};
  auto mapped = platform::fromJson<MZGiftMarketModel>(gift);
  ASSERT_TRUE(mapped) << mapped.error().message;
  EXPECT_TRUE(mapped->is_enable);
  // The flag picks the side: true reads the giver's limit of 10, false the receiver's 3. The
  // words() calls below follow the same rule.
  EXPECT_EQ(mapped->limit(true), 10);
  EXPECT_EQ(mapped->limit(false), 3);
  ASSERT_EQ(mapped->words(true).size(), 2u);
  EXPECT_EQ(mapped->words(true)[0]->nickname, "小明");
  EXPECT_EQ(mapped->words(true)[1]->nickname, "");  // a word without a nickname maps
  EXPECT_TRUE(mapped->words(false).empty());

  // The archive is a deep copy that maps back to the same record.
  auto back = platform::fromJson<MZGiftMarketModel>(mapped->archive());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->words(true)[0]->text, "送你");
  // Words are held through pointers, so equal contents would not prove a deep copy; the addresses
  // must differ too.
  EXPECT_NE(back->words(true)[0], mapped->words(true)[0]);

  const json wish = {{"wisher_word_limit", 5}, {"payer_word_limit", 6}, {"is_enable", false},
                     {"has_permission", true}, {"wisher_words", {word(3, "想要")}}, {"payer_words", {word(4, "付了")}}};
  auto w = platform::fromJson<MZWishMarketModel>(wish);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->has_permission);
  // For a wish the true side is the wisher and the false side the payer, so the payer's word with
  // id 4 is expected here.
  EXPECT_EQ(w->words(false)[0]->id, 4);
  EXPECT_EQ(w->limit(true), 5);
}

TEST(MarketToolRecords, BrokenRepliesDoNotMap) {
  const json peerpay = {{"buyer_word_limit", 1}, {"payer_word_limit", 1}, {"is_enable", true},
                        {"buyer_words", json::array()}, {"payer_words", json::array()}};
  // Takes the record by value, as does the helper after it, so each case changes its own copy and
  // the valid record stays whole.
  auto without = [](json j, const char* key) {
    j.erase(key);
    return j;
  };
  auto with = [](json j, const char* key, json value) {
    j[key] = std::move(value);
    return j;
  };
  // Shows first that the unchanged record maps, so each refusal below can be put down to its
  // single change.
  ASSERT_TRUE(platform::fromJson<MZPeerpayMarketModel>(peerpay));
  // Limits, lists and the switch are all required, and so are a word's id and text; only a word's
  // nickname may be missing. json::array is written out so that a list holding one word stays a
  // list and is not read as an object.
  const std::vector<std::pair<const char*, json>> cases = {
      {"no limit", without(peerpay, "payer_word_limit")},
      {"no list", without(peerpay, "buyer_words")},
      {"no switch", without(peerpay, "is_enable")},
      {"a list that is text", with(peerpay, "payer_words", "a,b")},
      {"a word without an id", with(peerpay, "payer_words", json::array({{{"text", "x"}}}))},
      {"a word without a text", with(peerpay, "payer_words", json::array({{{"id", 1}}}))},
      {"a limit of the wrong kind", with(peerpay, "buyer_word_limit", json::object())},
      {"not an object", json::array({1})},
  };
  for (const auto& [what, reply] : cases) EXPECT_FALSE(platform::fromJson<MZPeerpayMarketModel>(reply)) << what;

  const json wish = {{"wisher_word_limit", 5},        {"payer_word_limit", 6},         {"is_enable", false},
                     {"wisher_words", json::array()}, {"payer_words", json::array()}};
  EXPECT_FALSE(platform::fromJson<MZWishMarketModel>(wish)) << "a wish record without has_permission";
  // The thumb key is missing. The complete page look used further down has three keys, and an
  // empty background_img would not be the reason to refuse this one.
  EXPECT_FALSE(platform::fromJson<MZMarketSettingsModel>(json{{"text_color", "#ffffff"}, {"background_img", ""}}));
}

// --- the service against the scripted transport

class MarketToolServiceTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
  }
  // The index counts over the whole test, because the fixture's transport is shared by all rounds.
  // Tests that loop therefore note the number of requests beforehand and add to it.
  Parameters sent(std::size_t index = 0) {
    auto parameters = http->requests().at(index).parameters();
    parameters.erase("access_token");
    return parameters;
  }
};

TEST_F(MarketToolServiceTest, WordMethodsByKindAndList) {
  struct Case {
    std::int32_t type;
    bool owner;
    // Ends in a slash so that add, update or delete can be appended directly.
    const char* prefix;
    const char* update = nullptr;  // the update's method when it is not the list's own
  };
  // The gift has one word-update method for both lists: a receiver word is changed by the giver
  // list's method, addressed by its id.
  const std::vector<Case> cases = {
      {1, true, "mzv.trading.wish.setting.wisherword/1.0.0/"},
      {1, false, "mzv.trading.wish.setting.payerword/1.0.0/"},
      {2, true, "mzv.trading.peerpay.setting.buyerword/1.0.0/"},
      {2, false, "mzv.trading.peerpay.setting.payerword/1.0.0/"},
      {3, true, "mzv.trading.gift.setting.giverword/1.0.0/"},
      {3, false, "mzv.trading.gift.setting.receiverword/1.0.0/", "mzv.trading.gift.setting.giverword/1.0.0/update"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    const std::string prefix = c.prefix;
    // Each reply is used up by one call. That matters for the gift, whose two rounds both send
    // their update to the giver list's method: each round registers and consumes a reply of its
    // own.
    http->on("POST", pathOf(prefix + "add")).once().json(json{{"response", word(9, "新")}});
    const std::string update = c.update ? c.update : prefix + "update";
    http->on("POST", pathOf(update)).once().json(json{{"response", word(9, "改")}});
    http->on("POST", pathOf(prefix + "delete")).once().json(json{{"response", {{"is_success", true}}}});
    std::vector<std::string> texts;
    std::optional<bool> deleted;
    const auto before = http->requests().size();
    // A \"-\" stands for a failed call or a null record, so either shows up in the comparison of
    // texts below without a null pointer being read.
    MZMarketService::addMarketWordModelByType(c.type, c.owner, "新", std::nullopt,
                                              {[&](auto r) { texts.push_back(r && *r ? (*r)->text : "-"); }, "add"});
    MZMarketService::updateMarketWordModel(9, c.owner, c.type, std::nullopt, "小红",
                                           {[&](auto r) { texts.push_back(r && *r ? (*r)->text : "-"); }, "u"});
    MZMarketService::deleteTradeModel(9, c.owner, c.type, {[&](auto r) { deleted = r && *r; }, "delete"});
    mztest::settle();
    EXPECT_EQ(texts, (std::vector<std::string>{"新", "改"}));
    // The optional stays empty if the completion does not run, and an empty optional is not equal
    // to true, so a missing answer fails here as well.
    EXPECT_EQ(deleted, true);
    ASSERT_EQ(http->requests().size(), before + 3);
    // A missing text or nickname is sent as the empty text: the key is always there.
    EXPECT_EQ(sent(before), (Parameters{{"text", "新"}, {"nickname", ""}}));
    // The update left the text out, yet it is sent as an empty text beside the new nickname; a
    // missing value and an empty one look the same in the request.
    EXPECT_EQ(sent(before + 1), (Parameters{{"id", "9"}, {"text", ""}, {"nickname", "小红"}}));
    EXPECT_EQ(sent(before + 2), (Parameters{{"id", "9"}}));
  }
}

TEST_F(MarketToolServiceTest, RecordsSwitchesAndPageLook) {
  const json gift = {{"giver_word_limit", 1}, {"receiver_word_limit", 1}, {"is_enable", 1},
                     {"giver_words", json::array()}, {"receiver_words", json::array()}};
  // Three replies for one path, used up in order by the three calls below: a complete record, a
  // response that is text, and an object lacking most of its keys.
  http->on("POST", pathOf("mzv.trading.gift.setting/1.0.0/get")).once().json(json{{"response", gift}});
  http->on("POST", pathOf("mzv.trading.gift.setting/1.0.0/get")).once().json(json{{"response", "off"}});
  http->on("POST", pathOf("mzv.trading.gift.setting/1.0.0/get")).once().json(json{{"response", {{"is_enable", 1}}}});
  std::vector<platform::Result<MZMarketService::Record<MZGiftMarketModel>>> got;
  for (int i = 0; i < 3; ++i) MZMarketService::getGiftWithBlock({[&](auto r) { got.push_back(std::move(r)); }, "g"});
  mztest::settle();
  ASSERT_EQ(got.size(), 3u);
  ASSERT_TRUE(got[0] && *got[0]);
  EXPECT_TRUE((*got[0])->is_enable);
  ASSERT_TRUE(got[1]);  // a response that is no object: neither a record nor an error
  EXPECT_EQ(*got[1], nullptr);
  EXPECT_FALSE(got[2]);  // a record that does not map is the mapping error

  struct Switch {
    std::int32_t type;
    bool on;
    const char* method;
  };
  for (const auto& s : std::vector<Switch>{{1, true, "mzv.trading.wish/1.0.0/enable"},
                                           {1, false, "mzv.trading.wish/1.0.0/disable"},
                                           {2, true, "mzv.trading.peerpay/1.0.0/enable"},
                                           {2, false, "mzv.trading.peerpay/1.0.0/disable"},
                                           {3, true, "mzv.trading.gift/1.0.0/enable"},
                                           {3, false, "mzv.trading.gift/1.0.0/disable"}}) {
    // The scripted is_success follows s.on, so the disable rounds also cover an unsuccessful
    // reply. The answer reports whether the call succeeded, not the switch's new state.
    http->on("POST", pathOf(s.method)).json(json{{"response", {{"is_success", s.on}}}});
    std::optional<bool> answer;
    const auto before = http->requests().size();
    MZMarketService::updateTradeSettingStatus(s.on, s.type, {[&](auto r) { answer = r && *r; }, "switch"});
    mztest::settle();
    EXPECT_EQ(answer, s.on) << s.method;  // a reply that is no success answers false
    // Both the tool and the direction are carried by the method name, so no parameters are
    // expected.
    EXPECT_EQ(sent(before), Parameters{}) << s.method;
  }

  // The empty entry at index 0 lets the tool types 1 to 3 be used directly as indexes.
  const char* tools[] = {"", "wish", "peerpay", "gift"};
  for (std::int32_t type = 1; type <= 3; ++type) {
    const std::string show = std::string("mzv.trading.") + tools[type] + ".setting.show/1.0.0/";
    // Reading the page look is a GET, while updating it is a POST, so the two are scripted under
    // different verbs.
    http->on("GET", pathOf(show + "get"))
        .json(json{{"response", {{"text_color", "#ff5050"}, {"background_img", "u"}, {"background_img_thumb", "t"}}}});
    http->on("POST", pathOf(show + "update")).json(json{{"response", {{"is_success", true}}}});
    std::optional<platform::Result<MZMarketSettingsModel>> look;
    std::vector<bool> saved;
    const auto before = http->requests().size();
    MZMarketService::getSettingsWithType(type, {[&](auto r) { look = std::move(r); }, "look"});
    MZMarketService::updateTextColor("#000000", type, {[&](auto r) { saved.push_back(r && *r); }, "c"});
    MZMarketService::updateBackgroundImageUrl("http://x/c.jpg", type, {[&](auto r) { saved.push_back(r && *r); }, "b"});
    mztest::settle();
    ASSERT_TRUE(look && *look) << show;
    EXPECT_EQ((*look)->text_color, "#ff5050");
    EXPECT_EQ(saved, (std::vector<bool>{true, true}));
    EXPECT_EQ(http->requests().at(before).method, "GET");
    // Colour and cover share one update method but each sends just its own key. An update of one
    // therefore does not send a blank value for the other.
    EXPECT_EQ(sent(before + 1), (Parameters{{"text_color", "#000000"}}));
    EXPECT_EQ(sent(before + 2), (Parameters{{"background_img", "http://x/c.jpg"}}));
  }
}

TEST_F(MarketToolServiceTest, MissingColourOrCoverSendsNothing) {
  for (int which = 0; which < 2; ++which) {
    std::optional<platform::Result<bool>> answer;
    // One callback fits both methods because both answer with the same result type. It writes
    // through a reference, and since a refusal answers before the call returns, the checks can
    // follow without settling.
    auto report = [&](auto r) { answer = std::move(r); };
    auto task = which == 0 ? MZMarketService::updateTextColor(std::nullopt, 3, {report, "c"})
                           : MZMarketService::updateBackgroundImageUrl(std::nullopt, 3, {report, "b"});
    EXPECT_EQ(task, nullptr);
    ASSERT_TRUE(answer);  // at once
    ASSERT_FALSE(*answer);
    // The code marks this as an error in the arguments, so a caller can tell it from a failed
    // request.
    EXPECT_EQ(answer->error().code, PLServiceError::kArgumentError);
    EXPECT_EQ(answer->error().message, "参数错误");
  }
  mztest::settle();
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(MarketToolServiceTest, BrokenPageLookAndWordRepliesAreErrorsOrNothing) {
  // The same kind of odd reply ends differently by call: a page look that is text is an error,
  // while a word response of 1 succeeds with a null record. The last reply is an object but has no
  // text, so the word does not map and the call fails.
  http->on("GET", pathOf("mzv.trading.gift.setting.show/1.0.0/get")).once().json(json{{"response", "x"}});
  http->on("POST", pathOf("mzv.trading.gift.setting.giverword/1.0.0/add")).once().json(json{{"response", 1}});
  http->on("POST", pathOf("mzv.trading.gift.setting.giverword/1.0.0/add")).once().json(json{{"response", {{"id", 1}}}});
  std::optional<platform::Result<MZMarketSettingsModel>> look;
  std::vector<platform::Result<MZMarketService::Record<MZMarketWordModel>>> words;
  MZMarketService::getSettingsWithType(3, {[&](auto r) { look = std::move(r); }, "look"});
  // Both calls are identical; the order of the scripted replies alone makes the first end in a
  // null record and the second in an error.
  for (int i = 0; i < 2; ++i)
    MZMarketService::addMarketWordModelByType(3, true, "a", "", {[&](auto r) { words.push_back(std::move(r)); }, "a"});
  mztest::settle();
  ASSERT_TRUE(look);
  EXPECT_FALSE(*look);  // a page look that is not an object is the mapping error
  ASSERT_EQ(words.size(), 2u);
  ASSERT_TRUE(words[0]);
  EXPECT_EQ(*words[0], nullptr);
  EXPECT_FALSE(words[1]);
}

}  // namespace
