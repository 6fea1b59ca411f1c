// User levels and a customer's points against the local platform through the client's own
// services: the levels, a level added and set, points read, given and refused when too few, the
// history by page, and damaged points refused when the data is loaded.
#include "customers/MZContactInfoService.h"
#include "customers/MZContactService.h"
#include "customers/MZUserLevelService.h"
#include "platform/foundation/Files.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace lptest {
namespace {

// The steps build on one another: the id returned by the add is the one given to customer 501, and
// the result is read back through the profile service, so a level that was stored but not shown
// there would fail too.
TEST_F(LocalPlatformTest, LevelsAreAddedAndSetOnACustomer) {
  signIn();
  choose(11);
  auto levels = awaitList<MZUserLevelService::Levels>([](auto done) { MZUserLevelService::getTeamInfoWithPage(1, false, std::move(done)); });
  ASSERT_TRUE(levels) << levels.error().message;
  // Stops the test on a wrong size, because the next line indexes into the list.
  ASSERT_EQ(levels->size(), 3u);
  EXPECT_EQ((*levels)[1].name, "银卡会员");

  // The 5 passed here comes back as level_num 50 below. That is above the sample's highest, 30, so
  // the new level is looked for at the end of the list.
  auto added = await<MZUserLevelService::Added>([](auto done) { MZUserLevelService::setTeamInfoWithRuleName(std::string("钻石会员"), 5, std::move(done)); });
  ASSERT_TRUE(added && added->success);
  levels = awaitList<MZUserLevelService::Levels>([](auto done) { MZUserLevelService::getTeamInfoWithPage(1, false, std::move(done)); });
  ASSERT_TRUE(levels && levels->size() == 4u);
  EXPECT_EQ(levels->back().name, "钻石会员") << "in list order, level 50 after 30";
  EXPECT_EQ(levels->back().level_num, 50);

  const auto id = added->membercard_id;
  auto set = await<bool>([id](auto done) { MZUserLevelService::updateFansLevelWithFansId(std::string("501"), std::string("weixin"), id, std::move(done)); });
  ASSERT_TRUE(set && *set);
  auto summary = await<std::optional<MZFansSummaryModel>>([](auto done) { MZContactInfoService::getFansSummary(501, 0, 1, std::move(done)); });
  // Two layers are checked: the call succeeded, and it carried a summary. The line below reads
  // through both.
  ASSERT_TRUE(summary && *summary);
  EXPECT_EQ((*summary)->fans_level->level_name, "钻石会员");

  // A buyer by buyer_id; an unknown level or customer is refused.
  set = await<bool>([](auto done) { MZUserLevelService::updateFansLevelWithFansId(std::string("8504"), std::string("pelora"), 2, std::move(done)); });
  ASSERT_TRUE(set && *set);
  set = await<bool>([](auto done) { MZUserLevelService::updateFansLevelWithFansId(std::string("8504"), std::string("pelora"), 999, std::move(done)); });
  // The refusal is a failed result, not a success holding false, which is why the error text can
  // be read next.
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error().message, "等级不存在");
  // Level 2 was accepted for buyer 8504 just above, so only the customer id can cause this
  // refusal.
  set = await<bool>([](auto done) { MZUserLevelService::updateFansLevelWithFansId(std::string("777"), std::string("weixin"), 2, std::move(done)); });
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error().message, "没有这个客户");
}

TEST_F(LocalPlatformTest, PointsAreGivenTakenAndListed) {
  signIn();
  choose(11);
  auto points = await<std::int64_t>([](auto done) { MZContactService::getFansPoint(501, 0, std::move(done)); });
  ASSERT_TRUE(points) << points.error().message;
  EXPECT_EQ(*points, 1280);
  // Pages count from 1 and hold up to 20 rows. A fresh request is made on each call, so calling it
  // again after a change shows the new history.
  auto page = [](std::uint64_t n) {
    return await<std::vector<MZPointDetailModel>>([n](auto done) { MZContactService::getUserPointDetailList(501, 0, n, 20, std::move(done)); });
  };
  std::vector<std::size_t> sizes;
  for (std::uint64_t n = 1; n <= 3; ++n) {
    auto rows = page(n);
    ASSERT_TRUE(rows);
    sizes.push_back(rows->size());
  }
  // 45 entries in all: two full pages and a last one of 5.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{20, 20, 5}));

  // A negative amount takes points away: 1280 - 80 leaves the 1200 expected below.
  auto given = await<bool>([](auto done) { MZContactService::addFansPoint(501, 0, -80, "退货扣回", true, std::move(done)); });
  ASSERT_TRUE(given && *given);
  points = await<std::int64_t>([](auto done) { MZContactService::getFansPoint(501, 0, std::move(done)); });
  EXPECT_EQ(*points, 1200);
  // The newest entry comes first, so the deduction just made is at the front of page 1.
  auto first = page(1);
  ASSERT_TRUE(first && !first->empty());
  EXPECT_EQ(first->front().desc, "退货扣回");
  EXPECT_EQ(first->front().amount, -80);
  EXPECT_EQ(first->front().owner, "林店长");
  auto summary = await<std::optional<MZFansSummaryModel>>([](auto done) { MZContactInfoService::getFansSummary(501, 0, 1, std::move(done)); });
  ASSERT_TRUE(summary && *summary);
  EXPECT_EQ((*summary)->fans_info->points, 1200) << "the profile shows the new total";

  // A buyer named by its negative id; taking more than it holds is refused and changes nothing.
  given = await<bool>([](auto done) { MZContactService::addFansPoint(0, -8504, -36, "", false, std::move(done)); });
  // The buyer holds 35 and 36 are asked for, one point too many. The balance read afterwards must
  // still be 35, so nothing is taken in part.
  ASSERT_FALSE(given);
  EXPECT_EQ(given.error().message, "客户积分不足");
  points = await<std::int64_t>([](auto done) { MZContactService::getFansPoint(0, -8504, std::move(done)); });
  EXPECT_EQ(*points, 35);
}

// Loads the sample texts in memory and swaps one of them for a damaged version, so the sample
// files on disk stay as they are.
TEST_F(LocalPlatformTest, DamagedPointsAreRefusedWhenLoading) {
  std::map<std::string, std::string> texts;
  for (const char* name : localplatform::SampleData::kFiles) {
    auto text = platform::readFile(std::filesystem::path(MZ_LOCAL_PLATFORM_DATA) / (std::string(name) + ".json"));
    ASSERT_TRUE(text) << name;
    texts[name] = *text;
  }
  // Each text breaks one thing: points given as text, the details as an object instead of a list,
  // an entry without a description, and a fractional amount of 1.5.
  for (const char* damaged : {R"({"profiles": [{"fans_id": 1, "buyer_id": 0, "points": "many"}], "sellers": [], "seller_levels": []})",
                              R"({"profiles": [{"fans_id": 1, "buyer_id": 0, "point_details": {}}], "sellers": [], "seller_levels": []})",
                              R"({"profiles": [{"fans_id": 1, "buyer_id": 0, "point_details": [{"amount": 1, "operator": "a", "created_time": "b"}]}], "sellers": [], "seller_levels": []})",
                              R"({"profiles": [{"fans_id": 1, "buyer_id": 0, "point_details": [{"description": "a", "amount": 1.5, "operator": "a", "created_time": "b"}]}], "sellers": [], "seller_levels": []})"}) {
    auto changed = texts;
    changed["customers"] = damaged;
    auto loaded = localplatform::SampleData::fromTexts(changed);
    ASSERT_FALSE(loaded) << damaged;
    // Searching backwards from position 0 can match only at the very start, so this asks that the
    // message begin with the name of the damaged file.
    EXPECT_EQ(loaded.error().message.rfind("customers.json", 0), 0u) << loaded.error().message;
  }
}

}  // namespace
}  // namespace lptest
