// One customer's profile against the local platform through the client's own services: the full
// summary of a sample fan, the remark that later reads see, held vouchers and their uses by page,
// a seller's data and level change, the chat uid, and a damaged customers file refused.
#include "chat/MZConvertUIDService.h"
#include "customers/MZContactInfoService.h"
#include "customers/MZContactService.h"
#include "customers/MZDistributorService.h"
#include "platform/foundation/Files.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace lptest {
namespace {

using nlohmann::json;

// Reads come before and after a change within one run: the remark is written through one call and
// must appear in a later, separate read. The voucher and use-log checks rely on fan 501's sample
// data, which the remark on buyer 8504 leaves alone.
TEST_F(LocalPlatformTest, AProfileReadsAndChangesThroughTheClientsServices) {
  signIn();
  choose(11);
  auto summary = await<std::optional<MZFansSummaryModel>>([](auto done) { MZContactInfoService::getFansSummary(501, 0, 1, std::move(done)); });
  // The message is chosen by case, since an error can be read only from a failed result and not
  // from a success without a summary.
  ASSERT_TRUE(summary && *summary) << (summary ? "no summary" : summary.error().message);
  EXPECT_EQ((*summary)->coupon_num, 2);
  EXPECT_EQ((*summary)->fans_level->level_name, "金卡会员");
  EXPECT_EQ((*summary)->fans_tags->size(), 5u);
  EXPECT_EQ((*summary)->fans_info->gender, 2);

  // A customer without a profile keeps the inbox's plain summary.
  auto plain = await<std::optional<MZFansSummaryModel>>([](auto done) { MZContactInfoService::getFansSummary(502, 0, 1, std::move(done)); });
  ASSERT_TRUE(plain && *plain);
  EXPECT_EQ((*plain)->fans_info->name, "王先生");

  // The buyer is written to as -8504 and read back as 8504, with 0 for the fan id both times. Both
  // forms must reach the same customer for the remark to show.
  auto saved = await<bool>([](auto done) { MZContactService::setFanRemark(0, -8504, "好学生", 0, std::move(done)); });
  ASSERT_TRUE(saved && *saved);
  auto base = await<std::optional<MZFansInfoModel>>([](auto done) { MZContactService::getFansBaseInfo(0, 8504, 0, std::move(done)); });
  ASSERT_TRUE(base && *base);
  EXPECT_EQ((*base)->remark, "好学生");
  auto unknown = await<bool>([](auto done) { MZContactService::setFanRemark(999, 0, "x", 1, std::move(done)); });
  EXPECT_FALSE(unknown) << "a customer the platform does not know is an error";

  auto vouchers = await<MZContactService::Vouchers>([](auto done) { MZContactService::getUserUmps(501, 0, 1, 20, std::move(done)); });
  ASSERT_TRUE(vouchers);
  EXPECT_EQ(vouchers->total, 2);
  // The total counts all held vouchers and the list only this page's. Here both are 2, as two fit
  // on a page of 20. The size is asserted because both entries are indexed below.
  ASSERT_EQ(vouchers->items.size(), 2u);
  EXPECT_EQ(vouchers->items[0].background_color, "#3fb0ff");
  EXPECT_TRUE(vouchers->items[1].is_used);
  // Page 2 would start at the 21st voucher. Past the end the answer is a success with an empty
  // list, not an error.
  auto beyond = await<MZContactService::Vouchers>([](auto done) { MZContactService::getUserUmps(501, 0, 2, 20, std::move(done)); });
  ASSERT_TRUE(beyond);
  EXPECT_TRUE(beyond->items.empty());
  auto uses = await<MZContactService::UseLogs>([](auto done) { MZContactService::getUserUseLogs(501, 0, 1, 20, std::move(done)); });
  ASSERT_TRUE(uses);
  ASSERT_EQ(uses->items.size(), 1u);
  EXPECT_FALSE(uses->items[0].used_in_order_no.empty());

  auto uid = await<std::string>([](auto done) { MZConvertUIDService::convertUidWithFansId(3505, std::string("fenxiao"), std::move(done)); });
  ASSERT_TRUE(uid);
  // A seller's uid is the prefix "seller-" followed by the id, so 3505 gives "seller-3505".
  EXPECT_EQ(*uid, "seller-3505");
}

// The refused change comes first and the accepted one second, so the level list read at the end
// shows the outcome of the valid change.
TEST_F(LocalPlatformTest, ASellersLevelChangesAndAnUnknownLevelIsRefused) {
  signIn();
  choose(11);
  auto seller = await<std::optional<MZDistributorInfoModel>>([](auto done) { MZDistributorService::getDistributorBaseInfo(3505, std::move(done)); });
  ASSERT_TRUE(seller && *seller);
  EXPECT_EQ((*seller)->team_name, "茶香分销店");
  EXPECT_EQ((*seller)->level, "银牌分销商");
  auto refused = await<bool>([](auto done) { MZDistributorService::updateDistributorLevel(3505, 99, std::move(done)); });
  // An unknown seller level is a successful call that answers false. Code that checks only whether
  // the call succeeded would take it for a change.
  ASSERT_TRUE(refused);
  EXPECT_FALSE(*refused);
  auto changed = await<bool>([](auto done) { MZDistributorService::updateDistributorLevel(3505, 3, std::move(done)); });
  ASSERT_TRUE(changed && *changed);
  auto levels = await<std::optional<MZDistributorLevelListModel>>([](auto done) { MZDistributorService::getDistributorLevelInfo(3505, std::move(done)); });
  ASSERT_TRUE(levels && *levels);
  ASSERT_EQ((*levels)->levels.size(), 3u);
  // Level 3 is the third entry, index 2. Checking that index 1 is not current as well guards
  // against two levels being marked at once.
  EXPECT_TRUE((*levels)->levels[2].is_current);
  EXPECT_FALSE((*levels)->levels[1].is_current);
}

// Needs no sign-in or shop, since it hands the texts straight to the loader.
TEST(CustomerProfileData, DamagedCustomerFilesAreRefused) {
  std::map<std::string, std::string> texts;
  for (const char* name : localplatform::SampleData::kFiles) {
    auto text = platform::readFile(std::filesystem::path(MZ_LOCAL_PLATFORM_DATA) / (std::string(name) + ".json"));
    ASSERT_TRUE(text) << name;
    texts[name] = *text;
  }
  // The untouched texts must load first; otherwise the refusals below could come from something
  // other than the damage.
  ASSERT_TRUE(localplatform::SampleData::fromTexts(texts));
  // In turn: profiles as an object instead of a list, a fan id given as text, vouchers as a
  // number, and a seller with nothing but a team name.
  for (const char* damaged : {R"({"profiles": {}, "sellers": [], "seller_levels": []})",
                              R"({"profiles": [{"fans_id": "1", "buyer_id": 0}], "sellers": [], "seller_levels": []})",
                              R"({"profiles": [{"fans_id": 1, "buyer_id": 0, "vouchers": 3}], "sellers": [], "seller_levels": []})",
                              R"({"profiles": [], "sellers": [{"team_name": "x"}], "seller_levels": []})"}) {
    auto changed = texts;
    changed["customers"] = damaged;
    auto loaded = localplatform::SampleData::fromTexts(changed);
    ASSERT_FALSE(loaded) << damaged;
    // Matches only at position 0, so the message has to open with the file's name.
    EXPECT_EQ(loaded.error().message.rfind("customers.json", 0), 0u) << loaded.error().message;
  }
}

}  // namespace
}  // namespace lptest
