/*
 * Checks that tokens and session data survive where they should: single keychain items first, then
 * the access and refresh tokens stored under configurable item names, then a whole session across
 * a simulated restart. The tokens live in the keychain file and the session's shop data in the
 * user defaults file, so a restart has to bring both halves back together. Damage to either file
 * must end in a signed-out state from which a new sign-in works.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "account/MZKeyChainController.h"
#include "account/OrsinoKeyChainManager.h"
#include "account/PLBaseAccountService.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/keychain/Keychain.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using accounttest::AccountTest;

// Reading, updating and removing an item that does not exist all report failure. Only setValue
// creates an item, and a second setValue for the same id and service overwrites the first.
TEST(OrsinoKeyChainManager, ItemLifecycle) {
  EXPECT_FALSE(OrsinoKeyChainManager::getValueWithIdentifier("id", "group", "svc"));
  EXPECT_FALSE(OrsinoKeyChainManager::updateValue("x", "id", "svc"));
  EXPECT_FALSE(OrsinoKeyChainManager::removeValueWithIdentifier("id", "svc"));

  EXPECT_TRUE(OrsinoKeyChainManager::setValue("first", "id", "group", "svc"));
  EXPECT_TRUE(OrsinoKeyChainManager::setValue("second", "id", "other-group", "svc"));
  EXPECT_EQ(OrsinoKeyChainManager::getValueWithIdentifier("id", "group", "svc"), "second");
  // The group takes no part; the service does.
  EXPECT_FALSE(OrsinoKeyChainManager::getValueWithIdentifier("id", "group", "svc2"));

  // An empty string is a stored value and differs from an absent item, so the read gives "" and
  // not an empty result.
  EXPECT_TRUE(OrsinoKeyChainManager::setValue("", "empty", "group", "svc"));
  EXPECT_EQ(OrsinoKeyChainManager::getValueWithIdentifier("empty", "group", "svc"), "");

  EXPECT_TRUE(OrsinoKeyChainManager::removeValueWithIdentifier("id", "svc"));
  EXPECT_FALSE(OrsinoKeyChainManager::getValueWithIdentifier("id", "group", "svc"));
}

// The calls without an identifier work on the item named by setIdentify, so that call has to come
// first. Updating still needs an existing item, which is why the first update fails and the one
// after the set succeeds.
TEST(OrsinoKeyChainManager, DefaultItemOperations) {
  OrsinoKeyChainManager::setIdentify("default", "group", "svc");
  EXPECT_FALSE(OrsinoKeyChainManager::updateValueInKeyChain("x"));
  EXPECT_TRUE(OrsinoKeyChainManager::setValueToKeyChain("v"));
  EXPECT_TRUE(OrsinoKeyChainManager::updateValueInKeyChain("w"));
  EXPECT_EQ(OrsinoKeyChainManager::getValueFromKeyChain(), "w");
  // Reads the same item through the explicit call, proving that both sets of functions share one
  // store.
  EXPECT_EQ(OrsinoKeyChainManager::getValueWithIdentifier("default", "", "svc"), "w");
  EXPECT_TRUE(OrsinoKeyChainManager::removeValueFromKeyChain());
  EXPECT_FALSE(OrsinoKeyChainManager::getValueFromKeyChain());
}

TEST(OrsinoKeyChainManager, ASetThatCouldNotBeWrittenReportsFailure) {
  ASSERT_TRUE(OrsinoKeyChainManager::setValue("old", "id", "group", "svc"));
  const auto file = platform::Keychain::defaultFile();
  // The regular file has to go first, since a folder cannot be created at a path that a file
  // occupies.
  std::filesystem::remove(file);
  std::filesystem::create_directories(file / "blocker");  // no write can replace a folder
  EXPECT_FALSE(OrsinoKeyChainManager::setValue("new", "id", "group", "svc"));
  EXPECT_FALSE(OrsinoKeyChainManager::setValue("v", "other", "group", "svc"));
  // The file is gone by now, so "old" can only come from the copy in memory. A failed write must
  // leave that copy as it was, or the program would go on with a value that was reported as not
  // saved.
  EXPECT_EQ(OrsinoKeyChainManager::getValueWithIdentifier("id", "group", "svc"), "old");
}

// The item names are built from the configured id: "com.novra.mzv.token" gives
// "com.novra.mzv.token.access" and "com.novra.mzv.token.refresh".
TEST(PLBaseAccountService, TokenItemsFollowTheKeychainId) {
  // The built-in names until the program names its own.
  PLBaseAccountService::setAccessTokenToKeychain("a0");
  EXPECT_EQ(OrsinoKeyChainManager::getValueWithIdentifier("novra.token.access", "", "com.novra.orsinoAccount"), "a0");

  PLBaseAccountService::setKeychainId("com.novra.mzv.token", "com.novra.mzv", "com.novra.mzv");
  // The token "a0" was stored under the built-in name, so after the change of names it is not
  // found, and the getter answers an empty string for a missing item.
  EXPECT_EQ(PLBaseAccountService::getAccessTokenFromKeychain(), "");
  PLBaseAccountService::setAccessTokenToKeychain("a1");
  PLBaseAccountService::setRefreshTokenToKeychain("r1");
  EXPECT_EQ(OrsinoKeyChainManager::getValueWithIdentifier("com.novra.mzv.token.access", "", "com.novra.mzv"), "a1");
  EXPECT_EQ(OrsinoKeyChainManager::getValueWithIdentifier("com.novra.mzv.token.refresh", "", "com.novra.mzv"), "r1");

  // Empty parts keep what was set before.
  PLBaseAccountService::setKeychainId("", "", "");
  EXPECT_EQ(PLBaseAccountService::accessItemIdentifier(), "com.novra.mzv.token.access");
  EXPECT_EQ(PLBaseAccountService::keychainService(), "com.novra.mzv");
  EXPECT_EQ(PLBaseAccountService::getTokenFromKeychain(), "a1");
  EXPECT_EQ(PLBaseAccountService::klass().token(), "a1");

  EXPECT_TRUE(PLBaseAccountService::removeAccessTokenFromKeychain());
  EXPECT_TRUE(PLBaseAccountService::removeRefreshTokenFromKeychain());
  EXPECT_EQ(PLBaseAccountService::getAccessTokenFromKeychain(), "");
  EXPECT_EQ(PLBaseAccountService::getRefreshTokenFromKeychain(), "");
}

// A restart: new singletons and re-read files over the same home folder.
void restart() {
  // Defaults and singletons are dropped before the configuration is set again, so that startup
  // builds its objects from what the files hold.
  platform::UserDefaults::resetAll();
  platform::resetAllSingletons();
  MZServerConfig::set(accounttest::testConfig());
  // A fatal assertion in a helper ends only the helper. The calling test carries on, with the
  // failure already recorded.
  ASSERT_TRUE(MZAccountStartup::configure(accounttest::testConfig(), accounttest::kDeviceId));
}

TEST_F(AccountTest, ARestartFindsTheTokensTheTokenDateAndTheSession) {
  signIn("tok-1");
  const auto stamped = session()->tokenDate();
  ASSERT_TRUE(stamped);
  // Moves the clock so that a restart which stamped the token with the current time would be
  // caught: the date would then be an hour late.
  mztest::TestEnvironment::advance(std::chrono::hours(1));

  restart();
  auto after = MZKeyChainController::sharedInstance();
  EXPECT_EQ(after->token(), "tok-1");
  EXPECT_EQ(PLBaseAccountService::getRefreshTokenFromKeychain(), "refresh-tok-1");
  ASSERT_TRUE(after->tokenDate());
  // Compared in whole milliseconds, because the stored date need not keep the finer digits of the
  // clock's value.
  EXPECT_EQ(std::chrono::floor<std::chrono::milliseconds>(*after->tokenDate()),
            std::chrono::floor<std::chrono::milliseconds>(*stamped));
  EXPECT_EQ(after->accountName(), "13800000000");
  EXPECT_EQ(after->shopId(), 7);
  EXPECT_TRUE(after->checkTeamIfValid());
}

// Losing one half is enough to sign the user out: a token without its shop data, or shop data
// without its token, must not pass as a valid session.
TEST_F(AccountTest, DamagedFilesLeaveASignedOutWorkingProgram) {
  signIn("tok-1");
  const auto keychainFile = platform::Keychain::defaultFile();
  const auto defaultsFile = platform::UserDefaults::standard().file();
  struct Case {
    const char* name;
    bool damageKeychain, damageDefaults;
  };
  for (const Case& c :
       std::vector<Case>{{"keychain", true, false}, {"user defaults", false, true}, {"both", true, true}}) {
    SCOPED_TRACE(c.name);
    // Needed in each round, because the round before left damaged files and a session holding
    // "tok-2".
    signIn("tok-1");
    restart();  // flush everything to disk under the current names
    if (c.damageKeychain) {
      ASSERT_TRUE(platform::writeFileAtomically(keychainFile, "\x01garbage"));
    }
    if (c.damageDefaults) {
      // Cut off in the middle of an array, as an interrupted write might leave it, so the file
      // cannot be parsed at all.
      ASSERT_TRUE(platform::writeFileAtomically(defaultsFile, "{\"preference_u_t\": [1,"));
    }
    restart();
    auto after = MZKeyChainController::sharedInstance();
    EXPECT_FALSE(after->checkTeamIfValid());
    if (c.damageKeychain) {
      EXPECT_EQ(after->token(), "");
    }
    if (c.damageDefaults) {
      EXPECT_FALSE(after->shopId());
    }
    // And it goes on working: a new sign-in is kept.
    signIn("tok-2");
    // Asked of the controller obtained before the new sign-in, so the recovery has to reach an
    // instance that is already in use.
    EXPECT_TRUE(after->checkTeamIfValid());
    EXPECT_EQ(PLBaseAccountService::getAccessTokenFromKeychain(), "tok-2");
  }
}

}  // namespace
