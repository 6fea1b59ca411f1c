// The customer tag and point-rule services against the scripted transport: the path and the
// parameters of every operation type, the refusals that send nothing, the success test of the
// change replies, the list mappers on fixtures, and the exact amount texts.
#include <gtest/gtest.h>

#include <unordered_set>

#include "customers/MZCustomerSettingService.h"
#include "customers/MZCustomerTagsService.h"
#include "customers/MZLimitText.h"
#include "platform/foundation/Files.h"
#include "service/PLServiceError.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using nlohmann::json;
using Params = std::map<std::string, std::string>;

// A missing file is recorded as a failure and gives a null json, so the mapping under test fails
// next instead of the parser.
json fixture(const std::string& name) {
  auto bytes = platform::readFile(std::string(MZ_TEST_DATA_DIR) + "/fixtures/" + name);
  EXPECT_TRUE(bytes) << name;
  return bytes ? json::parse(*bytes) : json();
}

// Built from the endpoint constant the service itself uses, so the scripted path follows if the
// constant changes.
std::string gateway(const PLServiceEndpoint& endpoint) { return std::string("/gw/oauthentry/") + std::string(endpoint.path); }

class TagServicesTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
  }
  // Throws when there are fewer requests than the index asks for. The token is left out because
  // sign-in adds it, not the operation under test.
  Params sent(std::size_t index = 0) {
    auto parameters = http->requests().at(index).parameters();
    parameters.erase("access_token");
    return parameters;
  }
};

// The user_count of 5 is there to show that it is not sent: no expected parameter set below
// contains it.
MZCustomerTagModel storedTag() {
  MZCustomerTagModel tag;
  tag.tagId = 17;
  tag.name = "老客户";
  tag.amount_limit = "0.00";
  tag.trade_limit = 3;
  tag.points_limit = 0;
  tag.user_count = 5;
  return tag;
}

// trade_limit and fans_follow are left at the model's defaults and go out as 0. The name is set
// but is not among the parameters expected for a rule.
MZCustomerIntegralModel storedRule() {
  MZCustomerIntegralModel rule;
  rule.integralId = 9;
  rule.name = "满额送积分";
  rule.give_points = 20;
  rule.is_send_notice = 0;
  rule.amount_limit = "99.99";
  return rule;
}

TEST_F(TagServicesTest, TagChangesSendTheirParametersByType) {
  struct Case {
    const char* name;
    int type;
    MZCustomerTagModel tag;
    PLServiceEndpoint endpoint;
    Params expected;
  };
  // The type picks both the endpoint and the parameters: 0 adds without an id, 1 updates with the
  // id in front of the same fields, 2 deletes and ignores everything but the id.
  const std::vector<Case> cases = {
      {"a fresh tag added", 0, MZCustomerTagModel{}, MZCustomerSettingService::kTagAdd,
       {{"name", ""}, {"trade_limit", "0"}, {"amount_limit", "0.00"}, {"points_limit", "0"}}},
      {"an update carries the id and the amount text unchanged", 1, storedTag(), MZCustomerSettingService::kTagUpdate,
       {{"id", "17"}, {"name", "老客户"}, {"trade_limit", "3"}, {"amount_limit", "0.00"}, {"points_limit", "0"}}},
      {"a delete sends the id alone", 2, storedTag(), MZCustomerSettingService::kTagDelete, {{"id", "17"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A transport for each case, so that request 0 below belongs to this case and no earlier reply
    // can answer it.
    mztest::ScriptedHttp scripted;
    scripted->on("POST", gateway(c.endpoint)).json({{"response", {{"is_success", true}}}});
    std::optional<platform::Result<bool>> got;
    // A task in return means that a request was started; refused arguments return none.
    EXPECT_TRUE(MZCustomerSettingService::operateTagRuleWithOperateType(c.type, c.tag, {[&](auto r) { got = std::move(r); }, "tag"}));
    mztest::settle();
    ASSERT_TRUE(got && *got);
    EXPECT_TRUE(**got);
    auto parameters = scripted->requests().at(0).parameters();
    parameters.erase("access_token");
    EXPECT_EQ(parameters, c.expected);
  }
}

TEST_F(TagServicesTest, PointRuleChangesSendTheAmountInWholeYuan) {
  // Copies the stored rule and changes its amount only, so the other expected parameters stay the
  // same.
  auto amountRule = [](std::string amount) {
    auto rule = storedRule();
    rule.amount_limit = std::move(amount);
    return rule;
  };
  struct Case {
    const char* name;
    int type;
    MZCustomerIntegralModel rule;
    PLServiceEndpoint endpoint;
    Params expected;
  };
  // What an untouched model sends: the notice is on by default, and the amount text "0.00" is cut
  // to "0".
  const Params fresh = {{"give_points", "0"}, {"is_send_notice", "1"}, {"fans_follow", "0"}, {"trade_limit", "0"}, {"amount_limit", "0"}};
  // The amount is cut at the point, not rounded: "99.99" goes out as 99, not 100, and "120.00" as
  // 120. Tags differ here, as they send their amount text as it stands.
  const std::vector<Case> cases = {
      {"a fresh rule added", 0, MZCustomerIntegralModel{}, MZCustomerSettingService::kRuleAdd, fresh},
      {"99.99 goes as its whole-number part", 1, amountRule("99.99"), MZCustomerSettingService::kRuleUpdate,
       {{"id", "9"}, {"give_points", "20"}, {"is_send_notice", "0"}, {"fans_follow", "0"}, {"trade_limit", "0"}, {"amount_limit", "99"}}},
      {"a whole amount", 0, amountRule("120.00"), MZCustomerSettingService::kRuleAdd,
       {{"give_points", "20"}, {"is_send_notice", "0"}, {"fans_follow", "0"}, {"trade_limit", "0"}, {"amount_limit", "120"}}},
      {"a delete sends the id alone", 2, storedRule(), MZCustomerSettingService::kRuleDelete, {{"id", "9"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    scripted->on("POST", gateway(c.endpoint)).json({{"response", {{"is_success", "YES"}}}});
    std::optional<platform::Result<bool>> got;
    MZCustomerSettingService::operatePointRuleWithOperateType(c.type, c.rule, {[&](auto r) { got = std::move(r); }, "rule"});
    mztest::settle();
    ASSERT_TRUE(got && *got);
    EXPECT_TRUE(**got) << "YES in capitals is a success";
    auto parameters = scripted->requests().at(0).parameters();
    parameters.erase("access_token");
    EXPECT_EQ(parameters, c.expected);
  }
}

TEST_F(TagServicesTest, RefusedArgumentsAnswerAtOnceAndSendNothing) {
  // Each operation is wrapped to take only a completion, so tag, rule and customer-tag calls run
  // through one loop.
  struct Case {
    const char* name;
    std::function<std::shared_ptr<platform::HttpTask>(PLResultCompletion<bool>)> start;
  };
  // Each row has one thing wrong. A buyer id of 0 and an empty text for del_tag_ids count as
  // given, so the last two rows are refused for the nullopt alone.
  const std::vector<Case> cases = {
      {"tag type 3", [](auto done) { return MZCustomerSettingService::operateTagRuleWithOperateType(3, storedTag(), std::move(done)); }},
      {"tag type -1", [](auto done) { return MZCustomerSettingService::operateTagRuleWithOperateType(-1, storedTag(), std::move(done)); }},
      {"rule type 3", [](auto done) { return MZCustomerSettingService::operatePointRuleWithOperateType(3, storedRule(), std::move(done)); }},
      {"set without del_tag_ids",
       [](auto done) { return MZCustomerTagsService::setFinalTagsWithFansId(1, 0, std::string("4"), std::nullopt, std::move(done)); }},
      {"set without buyer id",
       [](auto done) { return MZCustomerTagsService::setFinalTagsWithFansId(1, std::nullopt, std::string("4"), std::string(), std::move(done)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<platform::Result<bool>> got;
    // Nothing is settled between this call and the checks, so the completion has to run inside the
    // call itself.
    auto task = c.start({[&](auto r) { got = std::move(r); }, "refused"});
    EXPECT_FALSE(task);
    ASSERT_TRUE(got) << "answered before the operation returned";
    ASSERT_FALSE(*got);
    EXPECT_EQ(got->error().code, PLServiceError::kArgumentError);
    EXPECT_EQ(got->error().message, "参数错误");
  }
  // The same rule for operations that answer with something other than a bool: a missing fan id, a
  // missing name and a missing second text are each refused.
  std::optional<platform::Result<MZCustomerTagsService::Tags>> tags;
  EXPECT_FALSE(MZCustomerTagsService::getSelectedTagsWithFansId(std::nullopt, 3, {[&](auto r) { tags = std::move(r); }, "tags"}));
  ASSERT_TRUE(tags && !*tags);
  std::optional<platform::Result<std::string>> ids;
  EXPECT_FALSE(MZCustomerTagsService::addShopTagsWithName(std::nullopt, std::string("0"), {[&](auto r) { ids = std::move(r); }, "ids"}));
  ASSERT_TRUE(ids && !*ids);
  // Clears the first answer, which would otherwise satisfy the next check even if the completion
  // never ran.
  ids.reset();
  EXPECT_FALSE(MZCustomerTagsService::addShopTagsWithName(std::string("a"), std::nullopt, {[&](auto r) { ids = std::move(r); }, "ids"}));
  ASSERT_TRUE(ids && !*ids);
  // Settling first gives a request that was wrongly queued the chance to show up before the count
  // is taken.
  mztest::settle();
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(TagServicesTest, EmptyNamesAreSentNotRefused) {
  // The reply's tag_ids is empty too, and that is still a result and not an error.
  http->on("POST", gateway(MZCustomerTagsService::kAddTags)).json({{"response", {{"tag_ids", ""}}}});
  std::optional<platform::Result<std::string>> ids;
  EXPECT_TRUE(MZCustomerTagsService::addShopTagsWithName(std::string(), std::string(), {[&](auto r) { ids = std::move(r); }, "ids"}));
  mztest::settle();
  ASSERT_TRUE(ids && *ids) << "an empty text is an argument all the same";
  // The caller passes only two texts; the three limits go out as empty texts and are not filled
  // with 0.
  EXPECT_EQ(sent(), (Params{{"name", ""}, {"trade_limit", ""}, {"amount_limit", ""}, {"points_limit", ""}}));
}

TEST_F(TagServicesTest, AChangeIsASuccessOnlyWhenTheReplySaysSo) {
  struct Case {
    const char* name;
    json reply;
    bool success;
    // Set when the operation must end in an error with this code; nullopt means it ends without
    // one, and success is then the value it holds.
    std::optional<std::int64_t> error;
  };
  // Two kinds of failure are kept apart: a reply with is_success false or missing gives a result
  // holding false, while an error_response gives an error with the server's code and message. The
  // flag may come as a boolean or as the text "1".
  const std::vector<Case> cases = {
      {"true", {{"response", {{"is_success", true}}}}, true, std::nullopt},
      {"text 1", {{"response", {{"is_success", "1"}}}}, true, std::nullopt},
      {"false", {{"response", {{"is_success", false}}}}, false, std::nullopt},
      {"no flag: a failure without error", {{"response", json::object()}}, false, std::nullopt},
      {"server error", {{"error_response", {{"code", 41002}, {"msg", "标签名称重复"}}}}, false, 41002},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    scripted->on("POST", gateway(MZCustomerSettingService::kTagAdd)).json(c.reply);
    std::optional<platform::Result<bool>> got;
    MZCustomerSettingService::operateTagRuleWithOperateType(0, storedTag(), {[&](auto r) { got = std::move(r); }, "tag"});
    mztest::settle();
    ASSERT_TRUE(got);
    if (c.error) {
      ASSERT_FALSE(*got);
      EXPECT_EQ(got->error().code, *c.error);
      EXPECT_EQ(got->error().message, "标签名称重复");
    } else {
      ASSERT_TRUE(*got);
      EXPECT_EQ(**got, c.success);
    }
  }
}

TEST_F(TagServicesTest, ListsAreReadByGetAndMappedFromTheirRows) {
  // Both replies are scripted up front because both requests are started before anything settles.
  http->on("GET", gateway(MZCustomerSettingService::kTags)).json(fixture("tag-rules.json"));
  http->on("GET", gateway(MZCustomerSettingService::kRules)).json(fixture("point-rules.json"));
  std::optional<platform::Result<MZCustomerSettingService::Tags>> tagReply;
  std::optional<platform::Result<MZCustomerSettingService::Rules>> ruleReply;
  MZCustomerSettingService::getTagRulesWithResult({[&](auto r) { tagReply = std::move(r); }, "tags"});
  MZCustomerSettingService::getPointRulesWithResult({[&](auto r) { ruleReply = std::move(r); }, "rules"});
  mztest::settle();
  ASSERT_TRUE(tagReply && *tagReply);
  ASSERT_TRUE(ruleReply && *ruleReply);
  const auto& tags = **tagReply;
  const auto& rules = **ruleReply;
  ASSERT_EQ(tags.size(), 2u);
  const auto& vip = tags[0];
  EXPECT_EQ(vip.tagId, 31);
  EXPECT_EQ(vip.amount_limit, "999999.99");
  EXPECT_EQ(vip.trade_limit, 5);
  EXPECT_EQ(vip.user_count, 12);
  // The second fixture row leaves its conditions out, which is no reason to refuse it.
  const auto& plain = tags[1];
  EXPECT_EQ(plain.amount_limit, "0.00") << "missing conditions keep their defaults";
  EXPECT_EQ(plain.user_count, 0);
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0].fans_follow, 1);
  EXPECT_EQ(rules[1].trade_limit, 3);
  EXPECT_EQ(rules[2].amount_limit, "50.00");
  // Request 0 is the tags and request 1 the rules, in the order they were started; apart from the
  // token neither sends a parameter.
  EXPECT_EQ(sent(0), Params{});
  EXPECT_EQ(sent(1), Params{});
}

// A list reply the screens cannot read is a failure, never an empty list.
TEST_F(TagServicesTest, BrokenListRepliesAreFailures) {
  // Most replies break both lists at once, so one table serves both mappers. The reply with the
  // count "many" has no rules at all, and the rules mapper fails on the missing list. The text
  // "NaN" has to be refused as a figure, not read as some number.
  const std::vector<std::pair<const char*, json>> cases = {
      {"no rows", {{"response", json::object()}}},
      {"rows not a list", {{"response", {{"rules", "x"}, {"tags", 3}}}}},
      {"rows null", {{"response", {{"rules", nullptr}, {"tags", nullptr}}}}},
      {"rows an object", {{"response", {{"rules", {{"id", 1}}}, {"tags", {{"id", 1}}}}}}},
      {"a null response", {{"response", nullptr}}},
      {"a rule without its amount, a tag without its name",
       {{"response",
         {{"rules", {{{"id", 1}, {"name", "r"}, {"give_points", 1}, {"is_send_notice", 1}, {"trade_limit", 0}, {"fans_follow", 1}}}},
          {"tags", {{{"id", 1}, {"user_count", 2}}}}}}}},
      {"a count that is not a number", {{"response", {{"tags", {{{"id", 1}, {"name", "a"}, {"user_count", "many"}}}}}}}},
      {"figures that are NaN",
       {{"response",
         {{"rules", {{{"id", 1}, {"name", "r"}, {"give_points", "NaN"}, {"is_send_notice", 1}, {"trade_limit", 0}, {"fans_follow", 1}, {"amount_limit", "0.00"}}}},
          {"tags", {{{"id", 1}, {"name", "a"}, {"user_count", "NaN"}}}}}}}},
  };
  for (const auto& [name, reply] : cases) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(MZCustomerSettingService::rulesFromReply(reply));
    EXPECT_FALSE(MZCustomerSettingService::tagsFromReply(reply));
  }
  // The other side of the rule: lists that are present and empty are read as empty, without an
  // error.
  const json empty = {{"response", {{"rules", json::array()}, {"tags", json::array()}}}};
  ASSERT_TRUE(MZCustomerSettingService::rulesFromReply(empty) && MZCustomerSettingService::tagsFromReply(empty));
  EXPECT_TRUE(MZCustomerSettingService::rulesFromReply(empty)->empty());
  EXPECT_TRUE(MZCustomerSettingService::tagsFromReply(empty)->empty());
}

// No tag has fewer than no customers; a rule giving points below 0 is no rule, and a list of
// nothing else fails.
TEST_F(TagServicesTest, FiguresBelowZeroAreNoneOrLeaveTheRuleOut) {
  // A complete rule in which only the id and the points vary, so nothing else can cause it to be
  // left out.
  const auto rule = [](int id, int points) {
    return json{{"id", id}, {"name", "r" + std::to_string(id)}, {"give_points", points}, {"is_send_notice", 1},
                {"trade_limit", 0}, {"fans_follow", 1}, {"amount_limit", "0.00"}};
  };
  // Rule 1 gives -5 points and is dropped; rule 2 gives 0 and stays, so the border lies below 0.
  // The tag with a count of -5 stays in the list and reads 0.
  const json reply = {{"response",
                       {{"rules", {rule(1, -5), rule(2, 0), rule(3, 10)}},
                        {"tags", {{{"id", 1}, {"name", "a"}, {"user_count", -5}}, {{"id", 2}, {"name", "b"}, {"user_count", 7}}}}}}};
  auto tags = MZCustomerSettingService::tagsFromReply(reply);
  ASSERT_TRUE(tags);
  ASSERT_EQ(tags->size(), 2u);
  EXPECT_EQ((*tags)[0].user_count, 0);
  EXPECT_EQ((*tags)[1].user_count, 7);
  auto rules = MZCustomerSettingService::rulesFromReply(reply);
  ASSERT_TRUE(rules);
  std::vector<int> ids;
  for (const auto& r : *rules) ids.push_back(r.integralId);
  EXPECT_EQ(ids, (std::vector<int>{2, 3}));
  // With its only rule left out the reply fails, so a caller does not see an empty list where the
  // server did send a rule.
  EXPECT_FALSE(MZCustomerSettingService::rulesFromReply({{"response", {{"rules", {rule(1, -5)}}}}}));
}

// A condition below 0 means nothing a merchant could have set: a tag's reads as no condition, as
// its count of customers does; a rule asking it is left out with a warning, as one giving points
// below 0 is, while the other rules of the list read as they came.
TEST_F(TagServicesTest, ConditionsBelowZeroAreNoneOrLeaveTheRuleOut) {
  struct Case {
    const char* field;
    json value;
    json tagReads;    // the field as the tag reads it
    bool ruleKept;    // whether a rule with that figure is listed
  };
  // Amounts are judged to the cent: "-3.50" is below zero, so the tag reads "0.00" and the rule is
  // dropped, while "-0.001" comes to 0 and both keep the text exactly as it came.
  const std::vector<Case> cases = {
      {"trade_limit", -3, 0, false},
      {"trade_limit", 3, 3, true},
      {"points_limit", -1, 0, true},  // no rule field: the rule reads as sent
      {"amount_limit", "-3.50", "0.00", false},
      {"amount_limit", "-0.001", "-0.001", true},  // 0 to the cent
      {"amount_limit", "12.50", "12.50", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.value.dump());
    json tag = {{"id", 1}, {"name", "a"}, {"user_count", 2}};
    tag[c.field] = c.value;
    auto tags = MZCustomerSettingService::tagsFromReply({{"response", {{"tags", {tag}}}}});
    ASSERT_TRUE(tags);
    ASSERT_EQ(tags->size(), 1u);
    // Gathers the tag's three conditions under their field names, so that each case can look up
    // its own.
    const json read = {{"trade_limit", (*tags)[0].trade_limit}, {"points_limit", (*tags)[0].points_limit},
                       {"amount_limit", (*tags)[0].amount_limit}};
    EXPECT_EQ(read[c.field], c.tagReads);

    json rule = {{"id", 7}, {"name", "r"}, {"give_points", 10}, {"is_send_notice", 1}, {"trade_limit", 0},
                 {"fans_follow", 0}, {"amount_limit", "0.00"}};
    // For points_limit the rule is left without the field, so that row only shows an ordinary rule
    // being kept.
    if (std::string(c.field) != "points_limit") rule[c.field] = c.value;
    // A second rule, copied after the figure under test was set, so both conditions are put back
    // to zero. It keeps the list from running empty: with rule 7 dropped, rule 8 remains and the
    // reply still maps.
    json sound = rule;
    sound["id"] = 8;
    sound["trade_limit"] = 0;
    sound["amount_limit"] = "0.00";
    // Has to exist before the mapping runs in order to catch its warning, and is new for each case
    // so that an earlier warning does not count.
    mztest::LogCapture log;
    auto rules = MZCustomerSettingService::rulesFromReply({{"response", {{"rules", {rule, sound}}}}});
    ASSERT_TRUE(rules);
    std::vector<int> ids;
    for (const auto& r : *rules) ids.push_back(r.integralId);
    EXPECT_EQ(ids, (c.ruleKept ? std::vector<int>{7, 8} : std::vector<int>{8}));
    EXPECT_EQ(log.contains("point rule 7 left out"), !c.ruleKept);
    // The same rule without its sound neighbour: nothing is left, and the reply fails.
    if (!c.ruleKept) EXPECT_FALSE(MZCustomerSettingService::rulesFromReply({{"response", {{"rules", {rule}}}}}));
  }
}

TEST(TagModels, DefaultsAndIdentity) {
  const MZCustomerTagModel tag;
  EXPECT_EQ(tag.tagId, 0);
  EXPECT_EQ(tag.name, "");
  EXPECT_EQ(tag.amount_limit, "0.00");
  // The three counts of an untouched tag add up to 0.
  EXPECT_EQ(tag.trade_limit + tag.points_limit + tag.user_count, 0);
  const MZCustomerIntegralModel rule;
  EXPECT_EQ(rule.is_send_notice, 1);
  EXPECT_EQ(rule.amount_limit, "0.00");

  // The id alone is the identity: a and renamed share id 4 under two names, while other has a's
  // name under id 5.
  const MZCustomerTagNewModel a{4, "老客户"}, renamed{4, "熟客"}, other{5, "老客户"};
  EXPECT_EQ(a, renamed);
  EXPECT_NE(a, other);
  // Equal tags must hash alike, or the set below, which holds only a, could miss renamed.
  EXPECT_EQ(std::hash<MZCustomerTagNewModel>{}(a), std::hash<MZCustomerTagNewModel>{}(renamed));
  std::unordered_set<MZCustomerTagNewModel> set{a};
  EXPECT_TRUE(set.contains(renamed));
  EXPECT_FALSE(set.contains(other));
}

TEST(LimitText, AmountsAreReadAndWrittenExactly) {
  // The texts are worked on as decimal digits. 9.995 has no exact binary form and lies just under
  // its value there, yet must round up to 10.00; 0.125 rounds its half up to 0.13. The 21 digits
  // before the point in the last amount go past what a double keeps. Leading blanks are skipped,
  // text after the number is dropped, and "-0.001" loses its minus sign along with its value.
  const std::vector<std::pair<std::string, std::string>> amounts = {
      {"", "0.00"},          {"abc", "0.00"},      {"12.5", "12.50"},         {"100", "100.00"},
      {"999999.99", "999999.99"}, {"131072.01", "131072.01"}, {"0.125", "0.13"}, {"9.995", "10.00"},
      {"  7.1x", "7.10"},    {"-0.001", "0.00"},   {"-3.5", "-3.50"},         {".5", "0.50"},
      {"123456789012345678901.23", "123456789012345678901.23"},
  };
  for (const auto& [text, expected] : amounts) EXPECT_EQ(MZLimitText::twoDecimalText(text), expected) << text;
  EXPECT_TRUE(MZLimitText::isPositiveAmount("0.5"));
  // Zero is not positive, so the test is strictly above 0.
  EXPECT_FALSE(MZLimitText::isPositiveAmount("0.00"));
  EXPECT_FALSE(MZLimitText::isPositiveAmount("-1"));
  // Reads the whole number at the start: "2.5" gives 2 and " 7a" gives 7. A figure out of range
  // stops at the nearest int32 limit instead of wrapping round. The lowest limit is written as
  // -2147483647 - 1 because 2147483648 by itself does not fit an int.
  const std::vector<std::pair<std::string, std::int32_t>> integers = {
      {"", 0}, {"2.5", 2}, {"-5", -5}, {" 7a", 7}, {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
  for (const auto& [text, expected] : integers) EXPECT_EQ(MZLimitText::leadingInt(text), expected) << text;
}

TEST(LimitText, AWholeYuanAmountIsTakenAsTypedOrNotAtAll) {
  // Two questions about one text: whether the field may show it while it is being typed, and what
  // number it gives on saving. A text that fits but has no yuan value can stay in the field and
  // cannot be saved.
  struct Case {
    const char* text;
    bool fits;                          // may stand in the field
    std::optional<std::int32_t> yuan;   // what saving reads
  };
  // "199." has to fit, as it is a step on the way to "199.00"; both read 199 because the fraction
  // holds nothing. "0" reads as the number 0, whereas an empty field reads as no number.
  const std::vector<Case> cases = {
      {"199", true, 199},
      {"199.00", true, 199},
      {"199.", true, 199},
      {"199.5", true, std::nullopt},  // a fraction stays as typed, and is refused, never 1995
      {"0.5", true, std::nullopt},
      {".5", true, std::nullopt},
      {"", true, std::nullopt},
      {"0", true, 0},
      {"999999999", true, 999999999},
      {"9999999999", false, std::nullopt},  // a tenth digit would not fit the wire's 2147483647
      {"2147483648", false, std::nullopt},
      {"12a", false, std::nullopt},
      {"1.2.3", false, std::nullopt},
      {"-5", false, std::nullopt},
  };
  // Both functions get every text, so a text that may not stand in the field is also shown to give
  // no number if it reaches saving.
  for (const auto& c : cases) {
    EXPECT_EQ(MZLimitText::fitsWholeYuan(c.text), c.fits) << c.text;
    EXPECT_EQ(MZLimitText::wholeYuan(c.text), c.yuan) << c.text;
  }
}

}  // namespace
