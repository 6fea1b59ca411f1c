// The account library's calls over libcurl to the local platform: sign-in, the signed entry, the
// shop list, the shop choice, the staff and the profile.
#include "account/MZAdminService.h"
#include "account/MZTeamService.h"
#include "account/PLIdentifyingCodeService.h"
#include "account/PLLoginService.h"
#include "account/screens/MZAccountService.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace lptest {

using nlohmann::json;

// Signs in with the sample account and puts the result in the shared keychain, where later service
// calls find the token. It must run before choose(). A failed ASSERT here returns only from this
// helper, not from the test that called it.
void LocalPlatformTest::signIn() {
  auto tokens = await<PLLoginDataModel>(
      [](auto done) { PLLoginService::loginWithUserName(kUser, kPassword, std::move(done)); });
  ASSERT_TRUE(tokens) << tokens.error();
  MZKeyChainController::sharedInstance()->setToken(tokens->access_token);
  MZKeyChainController::putAccountWithName(std::string(kUser));
  // 42 is the account id that the staff lists of both sample shops give with level 1, so the
  // keychain agrees with the platform's data.
  MZKeyChainController::putNickName(std::string("林店长"), 42);
}

// The platform takes the choice first and the keychain is changed only after it agreed, so a
// refused shop leaves the stored one as it was. Needs the token from signIn().
void LocalPlatformTest::choose(std::int64_t shopId) {
  auto chosen = await<bool>([&](auto done) { MZTeamService::chooseTeam(std::to_string(shopId), std::move(done)); });
  ASSERT_TRUE(chosen) << chosen.error();
  MZKeyChainController::putTeamWithName("shop", shopId, 1);
}

namespace {

// Keeps the order of the list, so comparing the result with expected pairs checks the order of the
// staff as well as their ids and levels.
std::vector<std::pair<std::int64_t, std::int64_t>> idsAndLevels(const MZAdminList& list) {
  std::vector<std::pair<std::int64_t, std::int64_t>> out;
  for (const auto& a : list.admins) out.emplace_back(a.account_id, a.level);
  return out;
}

TEST_F(LocalPlatformTest, SignInTakesTheSampleAccountAndRefusesAWrongPassword) {
  // The wrong password is tried before signIn(), while this test has stored no token yet.
  auto wrong = await<PLLoginDataModel>(
      [](auto done) { PLLoginService::loginWithUserName(kUser, "not-it", std::move(done)); });
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().code, 10100);  // the code the sign-in screen explains

  signIn();
  EXPECT_FALSE(PLBaseAccountService::getAccessTokenFromKeychain().empty());

  // The refresh token gives a new access token.
  const std::string old = PLBaseAccountService::getAccessTokenFromKeychain();
  auto refreshed = await<PLLoginDataModel>([](auto done) { PLLoginService::refreshAccessTokenWithResultBlock(std::move(done)); });
  // The old token was copied out before the refresh, so the comparison below holds whatever the
  // refresh does to the keychain.
  ASSERT_TRUE(refreshed) << refreshed.error();
  EXPECT_NE(refreshed->access_token, old);
}

TEST_F(LocalPlatformTest, TheSignedEntryChecksTheSignature) {
  auto time = await<json>([](auto done) { PLIdentifyingCodeService::getTimeFromServer(std::move(done)); });
  ASSERT_TRUE(time) << time.error();
  EXPECT_TRUE((*time)["stamp_second"].is_number_integer());

  // Only the secret differs from the configuration that just worked, so the refusal below can come
  // from nothing but the signature made with it.
  auto wrongSecret = config;
  wrongSecret.appSecret = "not-the-secret";
  ASSERT_TRUE(MZAccountStartup::configure(wrongSecret, "device-1"));
  auto refused = await<json>([](auto done) { PLIdentifyingCodeService::getTimeFromServer(std::move(done)); });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, 40001);
}

TEST_F(LocalPlatformTest, ShopListChoiceAndStaffOfEachShop) {
  signIn();
  auto teams = await<MZTeamResponse>([](auto done) { MZTeamService::getTeamsWithBlock(std::move(done)); });
  ASSERT_TRUE(teams) << teams.error();
  // The reply nests its shops: one list entry holds a team array of two. The total counts the
  // shops, so it is 2 although the list has one entry.
  ASSERT_EQ(teams->list.size(), 1u);
  ASSERT_EQ(teams->list[0]->team.size(), 2u);
  EXPECT_EQ(teams->total, 2);
  EXPECT_EQ(teams->list[0]->team[0]->team_name, "林记茶铺");

  // Each shop has an admin of every level (1 senior, 0 ordinary, 2 customer service).
  struct Case {
    std::int64_t shop;
    std::vector<std::pair<std::int64_t, std::int64_t>> staff;
  };
  // Account 42 is in both shops but the other two differ, 43 and 44 against 45 and 46, so an
  // answer for the shop chosen in the round before would fail.
  for (const auto& c : std::vector<Case>{{11, {{42, 1}, {43, 0}, {44, 2}}}, {12, {{42, 1}, {45, 0}, {46, 2}}}}) {
    SCOPED_TRACE(c.shop);
    choose(c.shop);
    auto staff = await<MZAdminList>([](auto done) { MZAdminService::getAdminListWithBlock(std::move(done)); });
    ASSERT_TRUE(staff) << staff.error();
    EXPECT_FALSE(staff->brokenRecord);
    EXPECT_EQ(idsAndLevels(*staff), c.staff);
  }

  // The sample account has shops 11 and 12 only, so the platform must refuse 999.
  auto unknown = await<bool>([](auto done) { MZTeamService::chooseTeam("999", std::move(done)); });
  EXPECT_FALSE(unknown);
}

// Walks one new staff member through add, change, read, refused change and delete, each step using
// the id the add returned. The second half does the same kind of round trip for the profile.
TEST_F(LocalPlatformTest, StaffAndProfileChangesLastForTheRun) {
  signIn();
  choose(11);
  auto added = await<MZAdminModel>([](auto done) { MZAdminService::addAdmin("13900000000", 2, std::move(done)); });
  ASSERT_TRUE(added) << added.error();
  const std::string id = std::to_string(added->account_id);
  // A Result is true when the call succeeded; the bool inside it is not looked at here.
  ASSERT_TRUE(await<bool>([&](auto done) { MZAdminService::updateAdminWithId(id, 0, std::move(done)); }));
  auto read = await<MZAdminModel>([&](auto done) { MZAdminService::getAdminWithId(id, std::move(done)); });
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->level, 0);
  // 7 is outside the levels 0 to 2 that the sample staff have, so the change must come back as an
  // error.
  EXPECT_FALSE(await<bool>([&](auto done) { MZAdminService::updateAdminWithId(id, 7, std::move(done)); }));
  ASSERT_TRUE(await<bool>([&](auto done) { MZAdminService::deleteAdminWithId(id, std::move(done)); }));
  EXPECT_FALSE(await<MZAdminModel>([&](auto done) { MZAdminService::getAdminWithId(id, std::move(done)); }));

  auto profile = await<MZAccountModel>([](auto done) { MZAccountService::getAccountByUserName(std::string(kUser), std::move(done)); });
  ASSERT_TRUE(profile) << profile.error();
  // Edits a full copy of the profile that was read, so the update sends the other fields back with
  // the values they had.
  auto edited = std::make_shared<MZAccountModel>(*profile);
  edited->nick_name = "林老板";
  ASSERT_TRUE(await<bool>([&](auto done) { MZAccountService::updateUserInfo(edited, std::move(done)); }));
  // Reads by account id instead of by user name, which shows that both lookups reach the same
  // stored profile.
  auto again = await<MZAccountModel>([](auto done) { MZAccountService::getAccountById(std::string("9001"), std::move(done)); });
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->nick_name, "林老板");
}

}  // namespace
}  // namespace lptest
