// The shop's customer tags and point rules against the local platform through the client's own
// services: the sample tags with their conditions and members, a tag added, changed and deleted,
// the platform's refusals, rules of each kind added, changed and deleted, and damaged samples
// refused.
#include "customers/MZCustomerSettingService.h"
#include "customers/MZCustomerTagsService.h"
#include "platform/foundation/Files.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace lptest {
namespace {

using S = MZCustomerSettingService;

// Returns the first tag with exactly this name, or null if there is none. The pointer leads into
// the caller's list, so it is good only until that list is assigned anew or goes out of scope;
// copy the tag to keep it longer.
const MZCustomerTagModel* named(const S::Tags& tags, const std::string& name) {
  for (const auto& tag : tags)
    if (tag.name == name) return &tag;
  return nullptr;
}

// Follows one tag through its life: added, refused as a duplicate, changed, and still there after
// another tag is deleted. The list is fetched again after the changes, since an earlier answer
// does not follow them.
TEST_F(LocalPlatformTest, TagsAreListedWithTheirConditionsAndMembersAndChangeForTheRun) {
  signIn();
  choose(11);
  auto tags = await<S::Tags>([](auto done) { S::getTagRulesWithResult(std::move(done)); });
  ASSERT_TRUE(tags) << tags.error();
  ASSERT_EQ(tags->size(), 3u);
  EXPECT_EQ((*tags)[0].user_count, 2) << "the customers the member list shows";
  EXPECT_EQ((*tags)[0].trade_limit, 3);
  EXPECT_EQ((*tags)[1].amount_limit, "999999.99");
  EXPECT_EQ((*tags)[2].amount_limit, "0.00") << "a tag without conditions";

  MZCustomerTagModel fresh;
  fresh.name = "团购客户";
  fresh.amount_limit = "12.50";
  auto added = await<bool>([&](auto done) { S::operateTagRuleWithOperateType(S::kAdd, fresh, std::move(done)); });
  ASSERT_TRUE(added && *added) << (added ? "no success" : added.error().message);
  // The same model is sent again unchanged, and the repeated name is what the platform objects to.
  auto twice = await<bool>([&](auto done) { S::operateTagRuleWithOperateType(S::kAdd, fresh, std::move(done)); });
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().message, "标签名称重复");

  tags = await<S::Tags>([](auto done) { S::getTagRulesWithResult(std::move(done)); });
  ASSERT_TRUE(tags);
  // Points into the list just fetched, so it must not be used once that list is replaced further
  // down.
  auto created = named(*tags, "团购客户");
  ASSERT_TRUE(created);
  EXPECT_EQ(created->amount_limit, "12.50");
  auto names = await<MZCustomerTagsService::Tags>([](auto done) { MZCustomerTagsService::getAllTagsResultBlock(std::move(done)); });
  ASSERT_TRUE(names);
  // Three sample tags and the new one, read through a different service, which shows that both
  // work from the same set.
  EXPECT_EQ(names->size(), 4u) << "the customer's tag editor sees the new tag too";

  // A copy of the tag as the platform returned it, not of the one sent, so the update goes out
  // with everything the platform filled in.
  auto changed = *created;
  changed.trade_limit = 8;
  auto updated = await<bool>([&](auto done) { S::operateTagRuleWithOperateType(S::kUpdate, changed, std::move(done)); });
  ASSERT_TRUE(updated && *updated);
  // Taken from the list fetched before the update. Its first entry is the tag that must be missing
  // by name below.
  auto deleted = await<bool>([&](auto done) { S::operateTagRuleWithOperateType(S::kDelete, (*tags)[0], std::move(done)); });
  ASSERT_TRUE(deleted && *deleted);
  // This assignment ends the use of the earlier pointer, so the tags are looked up by name again.
  tags = await<S::Tags>([](auto done) { S::getTagRulesWithResult(std::move(done)); });
  ASSERT_TRUE(tags);
  EXPECT_FALSE(named(*tags, "老顾客"));
  ASSERT_TRUE(named(*tags, "团购客户"));
  EXPECT_EQ(named(*tags, "团购客户")->trade_limit, 8);

  MZCustomerTagModel blank;
  // A name of one space is refused like a missing one.
  blank.name = " ";
  auto refused = await<bool>([&](auto done) { S::operateTagRuleWithOperateType(S::kAdd, blank, std::move(done)); });
  EXPECT_FALSE(refused);
  // A model with nothing filled in matches no tag, and deleting it is an error rather than a
  // silent success.
  auto unknown = await<bool>([&](auto done) { S::operateTagRuleWithOperateType(S::kDelete, MZCustomerTagModel{}, std::move(done)); });
  EXPECT_FALSE(unknown);
}

TEST_F(LocalPlatformTest, PointRulesOfEachKindAreAddedChangedAndDeleted) {
  signIn();
  choose(11);
  auto rules = await<S::Rules>([](auto done) { S::getPointRulesWithResult(std::move(done)); });
  ASSERT_TRUE(rules) << rules.error();
  ASSERT_EQ(rules->size(), 3u);
  EXPECT_EQ((*rules)[0].fans_follow, 1);
  EXPECT_EQ((*rules)[1].trade_limit, 3);
  EXPECT_EQ((*rules)[2].amount_limit, "100.00");

  // Only the points and the amount are set. The name is left out on purpose of the checks below:
  // the platform makes it from the condition.
  MZCustomerIntegralModel twelve;
  twelve.give_points = 5;
  twelve.amount_limit = "12.00";
  auto added = await<bool>([&](auto done) { S::operatePointRuleWithOperateType(S::kAdd, twelve, std::move(done)); });
  ASSERT_TRUE(added && *added) << (added ? "no success" : added.error().message);
  rules = await<S::Rules>([](auto done) { S::getPointRulesWithResult(std::move(done)); });
  ASSERT_TRUE(rules);
  ASSERT_EQ(rules->size(), 4u);
  EXPECT_EQ(rules->back().amount_limit, "12.00") << "the whole yuan sent, kept as decimal text";
  EXPECT_EQ(rules->back().fans_follow, 0);
  // The name follows the condition: an amount of "12.00" gives "购买满12元", and after the update
  // below, 2 trades give "成交满2笔".
  EXPECT_EQ(rules->back().name, "购买满12元");

  // Copied before the list is replaced, and from the platform's own answer, so the update
  // addresses the rule just added. The amount goes back to "0.00", which stands for no amount
  // condition, as the trade count takes over.
  auto trades = rules->back();
  trades.amount_limit = "0.00";
  trades.trade_limit = 2;
  auto updated = await<bool>([&](auto done) { S::operatePointRuleWithOperateType(S::kUpdate, trades, std::move(done)); });
  ASSERT_TRUE(updated && *updated);
  MZCustomerIntegralModel none;
  none.give_points = 5;
  auto refused = await<bool>([&](auto done) { S::operatePointRuleWithOperateType(S::kAdd, none, std::move(done)); });
  EXPECT_FALSE(refused) << "a rule without a condition";
  // Four rules less one leaves three. The changed rule keeps its place at the end, where its new
  // name is checked.
  auto deleted = await<bool>([&](auto done) { S::operatePointRuleWithOperateType(S::kDelete, (*rules)[0], std::move(done)); });
  ASSERT_TRUE(deleted && *deleted);
  rules = await<S::Rules>([](auto done) { S::getPointRulesWithResult(std::move(done)); });
  ASSERT_TRUE(rules);
  ASSERT_EQ(rules->size(), 3u);
  EXPECT_EQ(rules->back().name, "成交满2笔");
}

TEST(CustomerTagData, DamagedTagsAndRulesAreRefused) {
  std::map<std::string, std::string> texts;
  for (const char* name : localplatform::SampleData::kFiles) {
    auto text = platform::readFile(std::filesystem::path(MZ_LOCAL_PLATFORM_DATA) / (std::string(name) + ".json"));
    ASSERT_TRUE(text) << name;
    texts[name] = *text;
  }
  ASSERT_TRUE(localplatform::SampleData::fromTexts(texts));
  const std::string rule = R"({"id": 1, "name": "r", "give_points": 1, "is_send_notice": 1, "trade_limit": 0, "fans_follow": 1, "amount_limit": "0.00"})";
  const std::vector<std::pair<const char*, std::string>> damaged = {
      {"customers", R"({"profiles": [], "sellers": [], "seller_levels": [], "point_rules": {}})"},
      {"customers", R"({"profiles": [], "sellers": [], "seller_levels": [], "point_rules": [{"id": "1"}]})"},
      {"customers", R"({"profiles": [], "sellers": [], "seller_levels": [], "point_rules": [)" + rule.substr(0, rule.size() - 22) + R"("amount_limit": 1.5}]})"},
  };
  // Each turn damages a new copy of the good texts. Only the refusal is checked here, not the
  // wording of the message.
  for (const auto& [file, text] : damaged) {
    auto changed = texts;
    changed[file] = text;
    EXPECT_FALSE(localplatform::SampleData::fromTexts(changed)) << text;
  }
  // The good goods file is parsed and one value changed, so the refusal can come only from that
  // value: an amount written with a thousands separator is not accepted as decimal text.
  auto goods = nlohmann::json::parse(texts["goods"]);
  goods["customer_tags"][0]["amount_limit"] = "1,000";
  auto changed = texts;
  changed["goods"] = goods.dump();
  auto loaded = localplatform::SampleData::fromTexts(changed);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().message.rfind("goods.json", 0), 0u) << loaded.error().message;
}

}  // namespace
}  // namespace lptest
