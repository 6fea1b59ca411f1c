/*
 * Checks how the customer level and tag services ask the gateway for their lists and what they
 * make of the replies. Each request test signs in, scripts a reply, starts the call and settles
 * before it reads what the completion caught. The mappers are also called directly with malformed
 * replies, where the two services differ: levels can report no list without an error, while tags
 * report a failure.
 */
#include <gtest/gtest.h>

#include "customers/MZCustomerSettingService.h"
#include "customers/MZUserLevelService.h"
#include "platform/foundation/Files.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using nlohmann::json;

// Gives a null json after recording the failure when the file cannot be read.
json fixture(const std::string& name) {
  auto bytes = platform::readFile(std::string(MZ_TEST_DATA_DIR) + "/fixtures/" + name);
  EXPECT_TRUE(bytes) << name;
  return bytes ? json::parse(*bytes) : json();
}

class CustomerServicesTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
  }
};

const std::string kLevels = std::string("/gw/oauthentry/") + std::string(MZUserLevelService::kLevels.path);
const std::string kTags = std::string("/gw/oauthentry/") + std::string(MZCustomerSettingService::kTags.path);

TEST_F(CustomerServicesTest, UserLevelsComeAPageOfTwentyInListOrder) {
  http->on("GET", kLevels).json(fixture("levels.json"));
  std::optional<platform::Result<MZUserLevelService::LevelList>> got;
  // The caller gives only the page number; the size of 20 and the ordering checked below are added
  // by the service.
  MZUserLevelService::getTeamInfoWithPage(
      2, false, PLResultCompletion<MZUserLevelService::LevelList>{[&](auto r) { got = std::move(r); }, "levels"});
  mztest::settle();
  // Three layers to pass: the completion ran, it holds no error, and a list was present.
  ASSERT_TRUE(got && *got && **got);
  const auto& levels = ***got;
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[1].membercard_id, 12);
  EXPECT_EQ(levels[1].name, "金卡");
  auto sent = http->requests().at(0).parameters();
  sent.erase("access_token");
  EXPECT_EQ(sent, (std::map<std::string, std::string>{
                      {"page_no", "2"}, {"page_size", "20"}, {"order", "asc"}, {"order_by", "list_order"}}));
}

TEST_F(CustomerServicesTest, CustomerTagsComeAllAtOnce) {
  http->on("GET", kTags).json(fixture("tags.json"));
  std::optional<platform::Result<MZCustomerSettingService::Tags>> got;
  MZCustomerSettingService::getTagRulesWithResult({[&](auto r) { got = std::move(r); }, "tags"});
  mztest::settle();
  ASSERT_TRUE(got && *got);
  ASSERT_EQ((**got).size(), 2u);
  EXPECT_EQ((**got)[0].tagId, 4);
  EXPECT_EQ(http->requests().at(0).parameters().size(), 1u);  // the token alone
}

TEST_F(CustomerServicesTest, ListsThatDoNotMapAreNoListAndNoError) {
  struct Case {
    const char* name;
    json reply;
    bool levelError;  // a card without a key is the mapping error; no list of cards is nothing
  };
  // The shop's tags: a reply without its list is a failure, not an empty list.
  const std::vector<Case> cases = {
      {"no list", json{{"response", json::object()}}, false},
      {"entry without name", json{{"response", {{"membercards", {{{"membercard_id", 1}, {"level_num", 1}}}}, {"tags", {{{"id", 1}}}}}}}, true},
      {"list not a list", json{{"response", {{"membercards", "x"}, {"tags", 3}}}}, false},
  };
  // Both mappers read the same reply. With "membercards" set to "x", levels answer without an
  // error and without a list, while tags, whose own list is the number 3, fail.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto levels = MZUserLevelService::levelsFromReply(c.reply);
    EXPECT_EQ(!levels, c.levelError);
    if (levels) {
      EXPECT_FALSE(*levels);
    }
    EXPECT_FALSE(MZCustomerSettingService::tagsFromReply(c.reply));
  }
  // The server's refusal has to reach the caller with its own code, 50003, instead of turning into
  // a missing list.
  mztest::ScriptedHttp scripted;
  scripted->on("GET", kTags).json(json{{"error_response", {{"code", 50003}, {"msg", "无权限"}}}});
  std::optional<platform::Result<MZCustomerSettingService::Tags>> got;
  MZCustomerSettingService::getTagRulesWithResult({[&](auto r) { got = std::move(r); }, "tags"});
  mztest::settle();
  ASSERT_TRUE(got);
  ASSERT_FALSE(*got) << "a request error is still an error";
  EXPECT_EQ(got->error().code, 50003);
}

}  // namespace
