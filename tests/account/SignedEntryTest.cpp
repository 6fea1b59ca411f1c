/*
 * Checks how request parameters are completed and signed. buildParam adds the app id, time,
 * format, method and version to the caller's entries, then signs them all, so a change in one
 * entry changes the signature. The application's entry service and the library's must agree on the
 * result. The app id and secret are shared state that outlives a call, and the timestamp follows
 * the test clock, which is moved by hand.
 */
#include <gtest/gtest.h>

#include "account/PLAccountEntryService.h"
#include "service/MZAPIEntryService.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using accounttest::AccountTest;
using nlohmann::json;

// The test clock starts at 2026-01-01 00:00:00 UTC, which is 08:00 in Shanghai.
TEST_F(AccountTest, SignatureOverSortedKeysMatchesHandComputedVectors) {
  struct Case {
    const char* name;
    json parameters;
    const char* sign;  // md5 of secret + sorted key/value pairs + secret, computed outside the program
  };
  const std::vector<Case> cases = {
      // A1 _x3 app_id... b2 formatjson n5 sign_methodmd5 timestamp... v1.0: upper case, "_", lower case.
      {"mixed keys", {{"b", "2"}, {"A", "1"}, {"_x", "3"}, {"n", 5}}, "85531adba8b012b036f68b44261e3cac"},
      // A caller's own "sign" is signed over and then replaced.
      {"caller sign", {{"sign", "mine"}}, "981fd30b504a5793b4132b47d121b5f3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json built = PLAccountEntryService::buildParam(c.parameters);
    EXPECT_EQ(built["sign"], c.sign);
    EXPECT_EQ(built["timestamp"], "2026-01-01 08:00:00");
    EXPECT_EQ(built["format"], "json");
    EXPECT_EQ(built["sign_method"], "md5");
    EXPECT_EQ(built["app_id"], accounttest::kAppId);
    EXPECT_EQ(built["v"], "1.0");
  }
}

// The gateway's own names win over the caller's, while other entries pass through with their JSON
// type unchanged.
TEST_F(AccountTest, CallerEntriesOfTheEntryNamesAreReplaced) {
  json built = PLAccountEntryService::buildParam({{"v", "9"}, {"app_id", "x"}, {"timestamp", "t"}, {"keep", 1}});
  EXPECT_EQ(built["v"], "1.0");
  EXPECT_EQ(built["app_id"], accounttest::kAppId);
  EXPECT_EQ(built["timestamp"], "2026-01-01 08:00:00");
  EXPECT_EQ(built["keep"], 1);
}

TEST_F(AccountTest, ApplicationAndLibrarySignAlikeWithinASecondAndDifferAfterIt) {
  const json parameters = {{"a", "1"}};
  const json library = PLAccountEntryService::buildParam(parameters);
  // 999 ms stay within the starting second, so both services produce equal objects; the next
  // millisecond changes the timestamp and with it the signature.
  mztest::TestEnvironment::advance(std::chrono::milliseconds(999));
  EXPECT_EQ(MZAPIEntryService::buildParam(parameters), library);
  mztest::TestEnvironment::advance(std::chrono::milliseconds(1));
  const json later = MZAPIEntryService::buildParam(parameters);
  EXPECT_EQ(later["timestamp"], "2026-01-01 08:00:01");
  EXPECT_NE(later["sign"], library["sign"]);
}

// The text is made once a second and kept: it must still change at every second, day, month and
// year edge in Shanghai time (a leap day included), and never lag the clock.
TEST_F(AccountTest, TimestampFollowsTheClockAcrossCalendarEdges) {
  using std::chrono::hours;
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  struct Step {
    milliseconds by;
    const char* timestamp;
  };
  // Each step is added to the time the previous one reached. From 08:00:01, 16 hours less 2
  // seconds gives 23:59:59. From the start of 2027, 365 + 59 days lead to 29 February 2028; the
  // extra 500 ms are made up by the 501 ms taken off the next step, which ends one millisecond
  // before midnight.
  const std::vector<Step> steps = {
      {milliseconds(0), "2026-01-01 08:00:00"},
      {milliseconds(999), "2026-01-01 08:00:00"},
      {milliseconds(1), "2026-01-01 08:00:01"},
      {hours(16) - seconds(2), "2026-01-01 23:59:59"},
      {seconds(1), "2026-01-02 00:00:00"},
      {hours(24 * 30) - seconds(1), "2026-01-31 23:59:59"},
      {seconds(1), "2026-02-01 00:00:00"},
      {hours(24 * 334) - seconds(1), "2026-12-31 23:59:59"},
      {seconds(1), "2027-01-01 00:00:00"},
      {hours(24 * (365 + 59)) + milliseconds(500), "2028-02-29 00:00:00"},
      {hours(24) - milliseconds(501), "2028-02-29 23:59:59"},
      {milliseconds(1), "2028-03-01 00:00:00"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.timestamp);
    mztest::TestEnvironment::advance(step.by);
    const json built = PLAccountEntryService::buildParam(json::object());
    EXPECT_EQ(built["timestamp"], step.timestamp);
  }
}

TEST_F(AccountTest, AppIdAndSecretChangeOnlyWithNonEmptyValues) {
  const json before = PLAccountEntryService::buildParam(json::object());
  // Empty text and a missing value both mean "leave as it is", so the parameters built afterwards,
  // signature included, equal the earlier ones.
  PLAccountEntryService::setAppId(std::string(""), std::string(""));
  PLAccountEntryService::setAppId(std::nullopt, std::nullopt);
  EXPECT_EQ(PLAccountEntryService::buildParam(json::object()), before);

  // An app id passed to buildParam is not just for that call: the later call without one still
  // uses it. The empty secret beside it leaves the old secret in force.
  const json other =
      PLAccountEntryService::buildParam(json::object(), std::string("fedcba9876543210fedc"), std::string(""));
  EXPECT_EQ(other["app_id"], "fedcba9876543210fedc");
  EXPECT_EQ(PLBaseAccountService::appSecret(), accounttest::kAppSecret);
  EXPECT_EQ(PLAccountEntryService::buildParam(json::object())["app_id"], "fedcba9876543210fedc");
}

TEST(SignatureText, ValuesAsTheGatewaySignsThem) {
  struct Case {
    json value;
    std::string text;
  };
  // The signature covers text, so numbers need one fixed form: 2.0 loses its fraction and becomes
  // "2", 1.5 keeps it, and true is written as "1".
  for (const auto& c :
       std::vector<Case>{{"text", "text"}, {12, "12"}, {-3, "-3"}, {1.5, "1.5"}, {2.0, "2"}, {true, "1"}}) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(PLAccountEntryService::signatureText(c.value), c.text);
  }
}

}  // namespace
