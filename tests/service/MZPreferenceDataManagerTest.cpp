/*
 * Tests the preference manager against the values it leaves in UserDefaults. The switches and the
 * reception state share one dictionary of short texts, which the manager fills or repairs when it
 * is created, so a test that needs other starting data stores it before the first sharedInstance
 * call. Lists of new fans are kept apart, under a key made from the team id of the current
 * session. Tests change shop by replacing the session, and relaunch stands for a restart of the
 * app.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "service/MZPreferenceDataManager.h"
#include "service/MZServiceEnvironment.h"
#include "tests/support/TestEnvironment.h"

using nlohmann::json;
using platform::UserDefaults;

namespace {

// A session whose answers are constant apart from the team id, which is the part that selects the
// new-fan list.
class FixedSession : public MZSessionReader {
 public:
  explicit FixedSession(std::optional<std::string> team) : team_(std::move(team)) {}
  std::string token() const override { return "t"; }
  std::string userName() const override { return "u"; }
  std::optional<std::string> teamId() const override { return team_; }
  void setAndCheckTokenError(bool) override {}

 private:
  std::optional<std::string> team_;
};

// The manager looks up the session when it is called, so the same instance works on another shop's
// list right after this.
void signInToShop(std::optional<std::string> team) {
  MZServiceEnvironment::setSession(std::make_shared<FixedSession>(std::move(team)));
}

// Reads the raw dictionary past the manager, so defaults that the manager fills in on reading do
// not show here.
json stored() { return UserDefaults::standard().object(MZPreferenceDataManager::kPreferenceKey); }

// A later launch: the defaults are read from disk again and the manager is made again.
MZPreferenceDataManager& relaunch() {
  // Both resets are needed: without the first, values could come from memory instead of disk, and
  // without the second, the manager's start-up work would not run again. References to the earlier
  // manager should not be used afterwards.
  UserDefaults::resetAll();
  platform::resetAllSingletons();
  return MZPreferenceDataManager::sharedInstance();
}

// There is no "receive" key here, so item 11 starts on through its read default and not through a
// stored value.
const json kFirstRun = {{"online", "1"},  {"auto", "1"},   {"vibrate", "1"}, {"sound", "0"},
                        {"showall", "0"}, {"newfan", "1"}, {"order", "1"},   {"reception", "0"}};

// In the mask, bit n answers the item at position n of the list, counted from the lowest bit.
// Items 11, 5 and 4 stand at positions 0, 2 and 4 and are on, which gives 1 + 4 + 16 = 21, or
// 0b10101.
TEST(MZPreferenceDataManager, NewInstallationStartsFromTheFirstRunTable) {
  auto& prefs = MZPreferenceDataManager::sharedInstance();
  // Creating the manager stores no item id as a state: the first-run table takes effect.
  EXPECT_EQ(stored(), kFirstRun);
  EXPECT_EQ(prefs.statusFromUserInfo(), "1");
  struct Case {
    const char* item;
    bool on;
  };
  std::vector<Case> cases = {{"1", false}, {"2", true},  {"3", false}, {"4", true},   {"5", true}, {"6", false},
                             {"7", true},  {"8", false}, {"9", true},  {"10", false}, {"11", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(prefs.isOnFromUserInfoWithItem(c.item), c.on);
  }
  // Several items in one read answer each in its place, an id outside the table as off.
  EXPECT_EQ(prefs.onMaskFromUserInfo({"11", "1", "5", "10", "4", "99"}), 0b10101u);
}

TEST(MZPreferenceDataManager, StateLeftAsFourByOlderBuildsIsRepairedAndOtherValuesKept) {
  // Stored before the manager exists, because the repair takes place while it is created. Only the
  // "4" under online becomes "1"; sound keeps its value and the missing keys are not added.
  UserDefaults::standard().set(MZPreferenceDataManager::kPreferenceKey, json{{"online", "4"}, {"sound", "1"}});
  auto& prefs = MZPreferenceDataManager::sharedInstance();
  EXPECT_EQ(stored(), (json{{"online", "1"}, {"sound", "1"}}));
  EXPECT_EQ(prefs.statusFromUserInfo(), "1");

  // A real state survives the next launch untouched.
  prefs.setStatusWithStatus("2");
  EXPECT_EQ(relaunch().statusFromUserInfo(), "2");
  EXPECT_EQ(stored(), (json{{"online", "2"}, {"sound", "1"}}));
}

TEST(MZPreferenceDataManager, ReceptionStateAndSwitchesShareTheOnlineKey) {
  auto& prefs = MZPreferenceDataManager::sharedInstance();
  for (const char* state : {"0", "1", "2"}) {
    SCOPED_TRACE(state);
    prefs.setStatusWithStatus(state);
    EXPECT_EQ(prefs.statusFromUserInfo(), state);
    // Only "1" reads as on duty; busy is not.
    EXPECT_EQ(prefs.isOnFromUserInfoWithItem("4"), std::string(state) == "1");
  }
  // Switching item 4 on writes "1" to the shared key and so replaces the busy state "2" left by
  // the loop.
  prefs.setUserInfoWithItem("4", true);
  EXPECT_EQ(prefs.statusFromUserInfo(), "1");
}

TEST(MZPreferenceDataManager, WritesChangeOneKeyAndReadDefaultsApplyToMissingKeys) {
  auto& prefs = MZPreferenceDataManager::sharedInstance();
  EXPECT_TRUE(prefs.isOnFromUserInfoWithItem("11"));
  prefs.setUserInfoWithItem("11", false);
  EXPECT_FALSE(prefs.isOnFromUserInfoWithItem("11"));
  prefs.setUserInfoWithItem("1", true);
  EXPECT_TRUE(prefs.isOnFromUserInfoWithItem("1"));
  // Item 11 is stored as "receive" and item 1 as "sound"; the other first-run values have to come
  // through both writes unchanged.
  auto expected = kFirstRun;
  expected["receive"] = "0";
  expected["sound"] = "1";
  EXPECT_EQ(stored(), expected);

  // An id outside the table reads as off and writes under the empty key.
  prefs.setUserInfoWithItem("6", true);
  EXPECT_EQ(stored()[""], "1");
  // 8 is outside the table as well, so it reads the value just written for 6.
  EXPECT_TRUE(prefs.isOnFromUserInfoWithItem("8"));

  // With the dictionary gone, a write stores its one key; reads then fall back per key.
  UserDefaults::standard().remove(MZPreferenceDataManager::kPreferenceKey);
  prefs.setUserInfoWithItem("2", false);
  // The first-run table is not written again. Item 5, on in a new installation, therefore reads as
  // off below, while 4 and 11 have a read default of on.
  EXPECT_EQ(stored(), (json{{"auto", "0"}}));
  EXPECT_TRUE(prefs.isOnFromUserInfoWithItem("4"));
  EXPECT_TRUE(prefs.isOnFromUserInfoWithItem("11"));
  EXPECT_FALSE(prefs.isOnFromUserInfoWithItem("5"));
  EXPECT_EQ(prefs.statusFromUserInfo(), "1");
}

TEST(MZPreferenceDataManager, DamagedValuesReadAsUnsetAndAreReported) {
  // The capture has to start before the manager is created, since the damaged dictionary is
  // reported at that moment.
  mztest::LogCapture log;
  UserDefaults::standard().set(MZPreferenceDataManager::kPreferenceKey, json::array({"online", "0"}));
  auto& prefs = MZPreferenceDataManager::sharedInstance();
  EXPECT_TRUE(log.contains("not a dictionary"));
  EXPECT_EQ(prefs.statusFromUserInfo(), "1");

  // Values stored as numbers read by their text.
  UserDefaults::standard().set(MZPreferenceDataManager::kPreferenceKey, json{{"online", 2}, {"sound", 1}});
  EXPECT_EQ(prefs.statusFromUserInfo(), "2");
  EXPECT_TRUE(prefs.isOnFromUserInfoWithItem("1"));

  // The shop comes first because its id is part of the key: team "5" reads
  // preference_newuserinfo5.
  signInToShop("5");
  UserDefaults::standard().set("preference_newuserinfo5", "not a list");
  EXPECT_FALSE(prefs.hasAnyNewUser());
  EXPECT_TRUE(log.contains("preference_newuserinfo5 holds string, not a list"));
}

TEST(MZPreferenceDataManager, NewFanListsArePerShopUniqueAndOrdered) {
  auto& prefs = MZPreferenceDataManager::sharedInstance();
  signInToShop("12");
  EXPECT_EQ(prefs.getNewUserPreference(), "preference_newuserinfo12");
  EXPECT_FALSE(prefs.hasAnyNewUser());
  prefs.addNewUserWithId("a");
  prefs.addNewUserWithId(7);
  prefs.addNewUserWithId("a");
  // The second "a" is dropped and the order of arrival kept. The number 7 is stored as a number,
  // which is why the text "7" is not found below.
  EXPECT_EQ(UserDefaults::standard().object("preference_newuserinfo12"), json::array({"a", 7}));
  EXPECT_TRUE(prefs.hasNewUserWithId("a"));
  EXPECT_TRUE(prefs.hasNewUserWithId(7));
  EXPECT_FALSE(prefs.hasNewUserWithId("7"));  // ids are kept as the push gives them

  signInToShop("34");
  EXPECT_FALSE(prefs.hasAnyNewUser());
  prefs.addNewUserWithId("b");
  // Removing an id that is not in the list leaves the list as it is.
  prefs.removeNewUserWithId("absent");
  EXPECT_EQ(UserDefaults::standard().object("preference_newuserinfo34"), json::array({"b"}));

  signInToShop("12");
  prefs.removeNewUserWithId("a");
  EXPECT_FALSE(prefs.hasNewUserWithId("a"));
  EXPECT_TRUE(prefs.hasAnyNewUser());
  auto& again = relaunch();
  signInToShop("12");
  EXPECT_TRUE(again.hasNewUserWithId(7));

  mztest::LogCapture log;
  again.addNewUserWithId(nullptr);
  EXPECT_TRUE(log.contains("without an id"));
  // Only 7 is left, since "a" was removed before the relaunch and the null id is logged but not
  // stored.
  EXPECT_EQ(UserDefaults::standard().object("preference_newuserinfo12"), json::array({7}));
}

// Runs 300 random steps on the manager and on a plain map of lists, which must agree after each
// step and in the stored lists at the end.
TEST(MZPreferenceDataManager, NewFanListsMatchAReferenceUnderRandomOperations) {
  const auto seed = std::random_device{}();
  // The seed is random for each run and shows up in a failure message, so a failing sequence can
  // be repeated by putting that number in.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::map<std::string, std::vector<json>> reference;
  const std::vector<std::string> shops = {"1", "2", "30"};
  // The number 3 and the text "3" are both present, so mixing up the two types would show as a
  // difference.
  const std::vector<json> ids = {"a", "b", 3, "3", 4};
  std::string shop = shops[0];
  signInToShop(shop);
  auto& prefs = MZPreferenceDataManager::sharedInstance();
  for (int step = 0; step < 300; ++step) {
    const auto& id = ids[random() % ids.size()];
    // Indexing creates an empty list for a shop seen for the first time, so that shop is checked
    // at the end even if nothing is added to it.
    auto& list = reference[shop];
    switch (random() % 4) {
      case 0:
        prefs.addNewUserWithId(id);
        if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
        break;
      case 1:
        prefs.removeNewUserWithId(id);
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
        break;
      case 2:
        shop = shops[random() % shops.size()];
        signInToShop(shop);
        break;
      default:
        ASSERT_EQ(prefs.hasNewUserWithId(id), std::find(list.begin(), list.end(), id) != list.end()) << step;
    }
    // Looks the list up again because a step may have changed the shop, and list would still refer
    // to the one before.
    ASSERT_EQ(prefs.hasAnyNewUser(), !reference[shop].empty()) << step;
  }
  for (const auto& [team, list] : reference) {
    auto stored = UserDefaults::standard().object("preference_newuserinfo" + team);
    // A shop that was never written to has no stored value, which counts as an empty list.
    EXPECT_EQ(stored.is_null() ? json::array() : stored, json(list)) << team;
  }
}

// Item 11 has no isOnLB entry, and ids outside the table give a JSON null.
TEST(MZPreferenceDataManager, ItemDescriptorsOfTheTable) {
  struct Case {
    const char* item;
    json descriptor;
  };
  std::vector<Case> cases = {
      {"1", {{"title", "声音"}, {"id", "1"}, {"isOnLB", "0"}}},
      {"4", {{"title", "上班接客"}, {"id", "4"}, {"isOnLB", "0"}}},
      {"10", {{"title", "未接待消息通知"}, {"id", "10"}, {"isOnLB", "0"}}},
      {"11", {{"title", "手机接收通知"}, {"id", "11"}}},
      {"6", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(MZPreferenceDataManager::itemDescriptor(c.item), c.descriptor);
  }
}

// Leading spaces are skipped and reading stops at the first character that is no digit, so "42abc"
// gives 42 and "abc" gives 0. A number too large for 32 bits stops at 2147483647, and a missing
// team id counts as 0.
TEST(MZPreferenceDataManager, NewFanKeyReadsTheTeamIdAsAnInteger) {
  struct Case {
    std::optional<std::string> team;
    const char* key;
  };
  std::vector<Case> cases = {
      {"12", "preference_newuserinfo12"},  {std::nullopt, "preference_newuserinfo0"},
      {"abc", "preference_newuserinfo0"},  {"42abc", "preference_newuserinfo42"},
      {" -3", "preference_newuserinfo-3"}, {"99999999999", "preference_newuserinfo2147483647"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    signInToShop(c.team);
    EXPECT_EQ(MZPreferenceDataManager::sharedInstance().getNewUserPreference(), c.key);
  }
  // Having no session at all gives the same key as a session without a team id.
  MZServiceEnvironment::setSession(nullptr);
  EXPECT_EQ(MZPreferenceDataManager::sharedInstance().getNewUserPreference(), "preference_newuserinfo0");
}

}  // namespace
