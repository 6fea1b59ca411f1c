/*
 * Checks the signed-in session: the user and shop dictionary in the user defaults, the token with
 * its date in the keychain, and the rules that decide whether a shop is still usable. The static
 * puts write the dictionary and refresh the shared session, whose getters the tests then read. A
 * directly constructed controller stands for a restarted program, since it knows just what was
 * stored. The fixture's clock moves only by advance, which makes the age limits exact to the
 * second.
 */
#include <gtest/gtest.h>

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using accounttest::AccountTest;
using nlohmann::json;
using namespace std::chrono_literals;

platform::UserDefaults& group() { return platform::UserDefaults::suite(platform::UserDefaults::appGroupName()); }

// Absent values read as empty optionals, while the rights level falls back to 0 and the token to
// empty text.
TEST_F(AccountTest, NothingStoredReadsAsSignedOut) {
  auto s = session();
  EXPECT_EQ(MZKeyChainController::getUserTeamData(), json::object());
  EXPECT_FALSE(s->accountName());
  EXPECT_FALSE(s->shopId());
  EXPECT_FALSE(s->companyId());
  EXPECT_FALSE(s->companyName());
  EXPECT_EQ(MZShopRights::shared().level(), 0);
  EXPECT_TRUE(MZKeyChainController::checkValidState());
  EXPECT_FALSE(s->checkTeamIfValid());
  EXPECT_EQ(s->token(), "");
  EXPECT_FALSE(s->teamId());
}

TEST_F(AccountTest, PutsWriteBothCopiesAndReloadTheSession) {
  MZKeyChainController::putAccountWithName(std::string("13800000000"));
  MZKeyChainController::putNickName(std::string("nick"), 42);
  MZKeyChainController::putTeamWithName("shop", 7, 0);
  MZKeyChainController::putAccountWithNickName(std::string("nick2"));
  // The puts add up in one dictionary: the last one replaces the nickname alone, so the admin id
  // 42 written with the first nickname stays.
  const json expected = {{"prf_un", "13800000000"}, {"prf_nn", "nick2"}, {"prf_ai", 42},
                         {"prf_tn", "shop"},        {"prf_ti", 7},       {"prf_tr", 0}};
  EXPECT_EQ(platform::UserDefaults::standard().object("preference_u_t"), expected);
  EXPECT_EQ(group().object("preference_u_t"), expected);
  auto s = session();
  EXPECT_EQ(s->accountName(), "13800000000");
  EXPECT_EQ(s->nickName(), "nick2");
  EXPECT_EQ(s->adminId(), 42);
  EXPECT_EQ(s->shopName(), "shop");
  EXPECT_EQ(s->shopId(), 7);
  EXPECT_EQ(s->teamId(), "7");
  EXPECT_EQ(s->shopRights(), 0);

  // A save replaces the whole dictionary instead of merging into it, so the shop id is gone. The
  // session fetched earlier sees this without a reload by the caller.
  MZKeyChainController::saveUserTeamData({{"prf_un", "other"}});
  EXPECT_EQ(group().object("preference_u_t"), json({{"prf_un", "other"}}));
  EXPECT_EQ(s->accountName(), "other");
  EXPECT_FALSE(s->shopId());
}

TEST_F(AccountTest, PutsIgnoreMissingValues) {
  MZKeyChainController::putAccountWithName(std::string("a"));
  MZKeyChainController::putAccountWithName(std::string(""));
  MZKeyChainController::putAccountWithName(std::nullopt);
  MZKeyChainController::putAccountWithNickName(std::string(""));
  // Without a nickname the admin id is dropped as well: no prf_ai appears in the result.
  MZKeyChainController::putNickName(std::nullopt, 1);
  EXPECT_EQ(MZKeyChainController::getUserTeamData(), json({{"prf_un", "a"}}));
}

TEST_F(AccountTest, WrongTypedSessionValuesReadLeniently) {
  // Numbers and text convert into each other and true reads as 1, but an object or array has no
  // scalar reading and counts as missing. The values are set past the puts, so the session needs
  // the explicit reload below.
  platform::UserDefaults::standard().set(
      "preference_u_t",
      {{"prf_un", 13800000000}, {"prf_ai", "42"}, {"prf_ti", {{"x", 1}}}, {"prf_tr", true}, {"prf_nn", json::array()}});
  platform::UserDefaults::standard().set("company_id", "17");
  session()->reloadData();
  auto s = session();
  EXPECT_EQ(s->accountName(), "13800000000");
  EXPECT_EQ(s->adminId(), 42);
  EXPECT_FALSE(s->shopId());
  EXPECT_EQ(s->shopRights(), 1);
  EXPECT_FALSE(s->nickName());
  EXPECT_EQ(s->companyId(), 17);

  platform::UserDefaults::standard().set("preference_u_t", "not a dictionary");
  EXPECT_EQ(MZKeyChainController::getUserTeamData(), json::object());
}

TEST_F(AccountTest, TeamValidityRules) {
  struct Case {
    const char* name;
    std::chrono::seconds age;
    std::optional<std::int64_t> teamId;
    json rights;
    bool valid;
  };
  // The age must stay below 7 * 86400 = 604800 seconds: 604799 passes and 604800 fails. Rights and
  // shop id count by presence, so 0 passes for either, while null rights or an absent shop fail.
  const std::vector<Case> cases = {
      {"fresh", 0s, 7, 1, true},
      {"one second short of 7 days", 604799s, 7, 1, true},
      {"7 days", 604800s, 7, 1, false},
      {"rights 0 still passes", 0s, 7, 0, true},
      {"no rights", 0s, 7, nullptr, false},
      {"no shop", 0s, std::nullopt, 1, false},
      {"shop 0", 0s, 0, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = session();
    // Each case needs its own token, because setting an equal one keeps the old date. Otherwise
    // the 7 days advanced in the third case would make the fourth fail for the wrong reason.
    s->setToken(std::string("t-") + c.name);
    json dictionary = {{"prf_tr", c.rights}};
    if (c.teamId) dictionary["prf_ti"] = *c.teamId;
    MZKeyChainController::saveUserTeamData(dictionary);
    mztest::TestEnvironment::advance(c.age);
    EXPECT_EQ(s->checkTeamIfValid(), c.valid);
  }
}

TEST_F(AccountTest, AnInvalidatedShopFailsEvenWithAFreshToken) {
  signIn();
  ASSERT_TRUE(session()->checkTeamIfValid());
  MZKeyChainController::updateTeamInvalid();
  EXPECT_EQ(session()->shopId(), -1);
  // The marker is stored as the text "-1", and the session's lenient reading turns it into the
  // number -1. So a present shop id can still be invalid, unlike 0.
  EXPECT_EQ(MZKeyChainController::getUserTeamData()["prf_ti"], "-1");
  EXPECT_FALSE(session()->checkTeamIfValid());
}

TEST_F(AccountTest, ReloadKeepsTheHeldTokenWhenTheKeychainHasNone) {
  session()->setToken("held");
  session()->reloadData();
  EXPECT_EQ(session()->token(), "held");
}

TEST_F(AccountTest, SettingTheSameTokenKeepsItsDate) {
  auto s = session();
  s->setToken("a");
  // The first date is kept to show that setting "a" again 10 seconds later does not extend the
  // token's life; only the different token "b" gets a new date.
  const auto first = s->tokenDate();
  mztest::TestEnvironment::advance(10s);
  s->setToken("a");
  EXPECT_EQ(s->tokenDate(), first);
  s->setToken("b");
  EXPECT_EQ(*s->tokenDate(), *first + 10s);
  // The new date is in the keychain too: a restart reads it.
  const MZKeyChainController restarted;
  // Compared in whole seconds, since the date went through its stored text form and fractions need
  // not match exactly.
  EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(*restarted.tokenDate()),
            std::chrono::floor<std::chrono::seconds>(*first + 10s));
}

TEST_F(AccountTest, AvatarAndLogoThumbnails) {
  const std::string host = MZKeyChainController::staticFileHostPrefix();
  struct Case {
    const char* name;
    std::optional<std::string> url;
    std::optional<std::string> avatar, logo;  // stored afterwards, starting from "before"
  };
  // The two savers differ for a URL that already ends in the thumbnail suffix: the avatar keeps
  // its old value, the logo stores the URL unchanged. Both add the suffix to an image host URL,
  // leave static host URLs as they are, and clear the stored value when none is given.
  const std::vector<Case> cases = {
      {"image host", std::string("http://img/a.png"), std::string("http://img/a.png!160x160.jpg"),
       std::string("http://img/a.png!160x160.jpg")},
      {"already a thumbnail", std::string("http://img/a.png!160x160.jpg"), std::string("before"),
       std::string("http://img/a.png!160x160.jpg")},
      {"static host", host + "a.png", host + "a.png", host + "a.png"},
      {"missing", std::nullopt, std::nullopt, std::nullopt},
  };
  auto s = session();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from "before" in every case tells an ignored save, which leaves it, from a clearing
    // one, which leaves nothing.
    platform::UserDefaults::standard().set("user_avatar", "before");
    platform::UserDefaults::standard().set("team_logo", "before");
    s->saveUserAvatar(c.url);
    s->saveTeamLogo(c.url);
    EXPECT_EQ(s->fetchUserAvatar(), c.avatar);
    EXPECT_EQ(s->fetchTeamLogo(), c.logo);
  }
}

TEST_F(AccountTest, VersionCheckEveryTwoDays) {
  auto s = session();
  EXPECT_TRUE(s->needShowCheckApp());
  char now[64];
  // The check time is kept as decimal text of Unix seconds, so the test writes that same form.
  std::snprintf(now, sizeof now, "%f", platform::toUnixSeconds(platform::RunLoop::main().now()));
  platform::UserDefaults::standard().set("appCheckTime", now);
  // Two days are 172800 seconds: at 172799 the check is not yet due, and one second later it is.
  mztest::TestEnvironment::advance(172799s);
  EXPECT_FALSE(s->needShowCheckApp());
  mztest::TestEnvironment::advance(1s);
  EXPECT_TRUE(s->needShowCheckApp());
  // A time that cannot be read makes the check due, just as a missing one does.
  platform::UserDefaults::standard().set("appCheckTime", "garbage");
  EXPECT_TRUE(s->needShowCheckApp());
}

TEST_F(AccountTest, PlainStoredValues) {
  auto s = session();
  s->companyCertified(17, std::string("co"));
  MZShopRights::shared().billingStarted();
  EXPECT_TRUE(MZShopRights::shared().arrears()->is_enough);
  EXPECT_TRUE(MZShopRights::shared().arrears()->is_first_load);
  // A second controller shows that the company was stored and not merely held by the session.
  const MZKeyChainController restarted;
  EXPECT_EQ(restarted.companyId(), 17);
  EXPECT_EQ(restarted.companyName(), "co");
}

TEST_F(AccountTest, ADamagedTokenDateMeansNoValidToken) {
  // A stamp that overflows the clock must not make an expired token look fresh.
  for (const char* stamp : {"-9.2e9", "1e300", "-1e300", "inf", "-inf", "nan", "9223372036.854775807"}) {
    SCOPED_TRACE(stamp);
    // A token of its own for each stamp forces a fresh date, and the assertion after it proves the
    // session valid, so the later failure can come only from the damaged stamp.
    signIn(std::string("tok-") + stamp);  // a new token is stamped now
    ASSERT_TRUE(session()->checkTeamIfValid());
    ASSERT_TRUE(MZKeyChainController::getInstance().setString(stamp, MZKeyChainController::kTokenDateKey));
    // The stamp was changed behind the shared session, so a new controller is needed to read it.
    const MZKeyChainController restarted;
    EXPECT_FALSE(restarted.tokenDate());
    EXPECT_FALSE(restarted.checkTeamIfValid());
  }
}

}  // namespace

namespace {

TEST_F(AccountTest, TheTokenDateLivesInItsNamespace) {
  session()->setToken("t");
  const auto store = MZKeyChainController::getInstance();
  EXPECT_EQ(store.space(), "com.novra.mzv.ki");
  EXPECT_TRUE(store.stringForKey(MZKeyChainController::kTokenDateKey));
  // A stamp nobody can read is ignored, not a crash.
  ASSERT_TRUE(store.setString("yesterday", MZKeyChainController::kTokenDateKey));
  const MZKeyChainController restarted;
  EXPECT_FALSE(restarted.tokenDate());
}

}  // namespace
