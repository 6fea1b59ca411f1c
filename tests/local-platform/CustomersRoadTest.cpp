// The customers tab's calls against the local platform: the waiting customers, the desktop client,
// the reception state, releasing a customer, the customer search by source, the served customers,
// the customer summary, and the control endpoint's pushes of a desktop login and a state change.
#include "chat/MZChatInfoService.h"
#include "chat/MZChatService.h"
#include "chat/MZIMMobFX.h"
#include "chat/MZTeamFansService.h"
#include "customers/MZContactInfoService.h"
#include "customers/MZReceivedService.h"
#include "service/MZPreferenceDataManager.h"
#include "shell/more/MZSystemSettingService.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace lptest {
namespace {

using nlohmann::json;

// Records what the socket delivers, in order of arrival: message bodies in one list and result
// texts in the other. It checks nothing itself; the test polls the lists until enough has come in
// and then looks at the entries.
struct Pushes : MZIMMobFXDelegate {
  std::vector<json> bodies;
  std::vector<std::string> results;
  void receiveMessage(const json& body) override { bodies.push_back(body); }
  void socketResultMsg(const std::string& text) override { results.push_back(text); }
};

// The counts depend on the order of the steps: the chat list is read in full first, then a
// customer is released and the list read again. A release moved to the front would break the first
// count and the indexes.
TEST_F(LocalPlatformTest, TheInboxCallsAnswerFromTheChatSample) {
  signIn();
  choose(11);
  auto waiting = await<MZWaitFansPage>([](auto done) { MZTeamFansService::getWaitFansListWithLimit(1, 0, std::move(done)); });
  ASSERT_TRUE(waiting) << waiting.error();
  // The count covers everyone waiting, while the list obeys the limit of 1, so 23 and a single row
  // belong together.
  EXPECT_EQ(waiting->count, 23);
  ASSERT_EQ(waiting->list.data_list.size(), 1u);
  EXPECT_EQ(waiting->list.data_list[0].type, "wait");

  auto page = await<MZUserMessageList>([](auto done) { MZChatService::getChatListWithLimit("20", "0", std::move(done)); });
  ASSERT_TRUE(page) << page.error();
  // Six rows are required before the rows up to index 4 are read.
  ASSERT_EQ(page->data_list.size(), 6u);
  EXPECT_EQ(page->data_list[0].comment, "龙井常客");
  EXPECT_EQ(page->data_list[3].register_type, "pelora");
  EXPECT_EQ(page->data_list[3].is_new, true);
  EXPECT_EQ(page->data_list[4].register_type, "fenxiao");

  auto desktop = await<bool>([](auto done) { MZChatService::getLoggingStatusWithResultBlock(std::move(done)); });
  // Checks that the question was answered; the answer itself, no desktop client logged in, is
  // checked on the next line.
  ASSERT_TRUE(desktop);
  EXPECT_FALSE(*desktop);

  ASSERT_TRUE(await<void>([](auto done) { MZSystemSettingService::updatePreferenceWithPid(4, std::string("2"), std::move(done)); }));
  // This call hands back no value of its own. The state is read from the shared preference manager
  // afterwards.
  ASSERT_TRUE(await<void>([](auto done) { MZSystemSettingService::getPreferenceWithBlock(std::move(done)); }));
  EXPECT_EQ(MZPreferenceDataManager::sharedInstance().statusFromUserInfo(), "2") << "the state changed for the run";
  // The state 5 is refused, whereas 2 was accepted above.
  EXPECT_FALSE(await<void>([](auto done) { MZSystemSettingService::updatePreferenceWithPid(4, std::string("5"), std::move(done)); }));

  ASSERT_TRUE(await<void>([](auto done) {
    MZChatInfoService::releaseFansWithUid(std::string("buyer-502"), std::string("weixin"), std::string("1005"), std::move(done));
  }));
  auto after = await<MZUserMessageList>([](auto done) { MZChatService::getChatListWithLimit("20", "0", std::move(done)); });
  ASSERT_TRUE(after);
  // One fewer than the six listed before the release.
  EXPECT_EQ(after->data_list.size(), 5u);
  // The very same request as before. It fails now because the first one already released the
  // customer, so a release cannot simply be repeated.
  auto again = await<void>([](auto done) {
    MZChatInfoService::releaseFansWithUid(std::string("buyer-502"), std::string("weixin"), std::string("1005"), std::move(done));
  });
  EXPECT_FALSE(again) << "a customer no longer received";
}

TEST_F(LocalPlatformTest, CustomersAreFoundBySourceAndKeywordServedAndSummarised) {
  signIn();
  choose(11);
  // No keyword and a source given: everyone from that source is listed, and the lists of other
  // sources stay empty.
  auto all = await<MZUserListResponseModel>([](auto done) {
    MZTeamFansService::getFansWithQueryString(std::nullopt, 0, 20, std::string("weixin"), std::move(done));
  });
  ASSERT_TRUE(all) << all.error();
  EXPECT_EQ(all->data.weixin_fans.size(), 4u);
  EXPECT_TRUE(all->data.pelora_fans.empty());
  // Skips 20 rows where the source has only 4. The answer is a success with no rows, which is how
  // a caller learns that the list has ended.
  auto next = await<MZUserListResponseModel>([](auto done) {
    MZTeamFansService::getFansWithQueryString(std::nullopt, 20, 20, std::string("weixin"), std::move(done));
  });
  ASSERT_TRUE(next);
  EXPECT_TRUE(next->data.weixin_fans.empty()) << "the end of the list";
  // A keyword without a source searches across sources. The nickname found does not contain the
  // keyword, so the search looks at more than nicknames.
  auto found = await<MZUserListResponseModel>([](auto done) {
    MZTeamFansService::getFansWithQueryString(std::string("学生"), 0, 50, std::nullopt, std::move(done));
  });
  ASSERT_TRUE(found);
  ASSERT_EQ(found->data.pelora_fans.size(), 1u);
  EXPECT_EQ(found->data.pelora_fans[0].nickname, "李同学");

  auto served = await<MZUserResponseModel>([](auto done) { MZReceivedService::getReceiveFansListWithResult(std::move(done)); });
  ASSERT_TRUE(served) << served.error();
  EXPECT_EQ(served->data.size(), 4u);

  // A buyer is named by a fan id of 0 and the negative buyer id; the fan below by the fan id and
  // 0.
  auto byBuyer = await<std::optional<MZFansSummaryModel>>([](auto done) { MZContactInfoService::getFansSummary(0, -8504, 0, std::move(done)); });
  ASSERT_TRUE(byBuyer && *byBuyer) << (byBuyer ? "" : byBuyer.error().describe());
  EXPECT_EQ((*byBuyer)->fans_info->name, "李同学");
  auto byFan = await<std::optional<MZFansSummaryModel>>([](auto done) { MZContactInfoService::getFansSummary(501, 0, 1, std::move(done)); });
  ASSERT_TRUE(byFan && *byFan);
  EXPECT_EQ((*byFan)->fans_info->is_follow, 1);
  // An unknown fan is a failed call, not a success with an empty summary.
  EXPECT_FALSE(await<std::optional<MZFansSummaryModel>>([](auto done) { MZContactInfoService::getFansSummary(999, 0, 1, std::move(done)); }));
}

// The socket has to be connected before anything is posted to the control endpoint, as the test
// looks for the pushes on this connection. The refused posts come last, after the two expected
// pushes have been counted.
TEST_F(LocalPlatformTest, TheControlEndpointPushesADesktopLoginAndAReceptionState) {
  signIn();
  choose(11);
  auto socket = MZIMMobFX::sharedInstance();
  auto pushes = std::make_shared<Pushes>();
  // Set before the socket starts, so the first result text is not missed; the wait below depends
  // on it.
  socket->setDelegate(pushes);
  socket->initSocketWithToken(MZKeyChainController::sharedInstance()->token(), "dkf");
  // Waits for both the connected state and a first result text, since either alone may come before
  // the other.
  ASSERT_TRUE(mztest::runUntil([&] { return socket->connectionStatus() == 1 && !pushes->results.empty(); }));
  auto control = client("MZ_LOCAL_PLATFORM_URL");
  auto login = control.Post("/desktop-client", R"({"login": true})", "application/json");
  ASSERT_TRUE(login);
  EXPECT_EQ(json::parse(login->body)["pushed"], true);
  auto state = control.Post("/reception-state", R"({"state": 2})", "application/json");
  ASSERT_TRUE(state);
  // Pushes arrive some time after the posts are answered. Waiting for two also makes the indexes
  // below valid: the login first, then the state.
  ASSERT_TRUE(mztest::runUntil([&] { return pushes->bodies.size() >= 2; }));
  EXPECT_EQ(pushes->bodies[0]["info_type"], "web_login");
  EXPECT_EQ(pushes->bodies[0]["use_for"], "mobile");
  EXPECT_EQ(pushes->bodies[0]["content"], "web login");
  EXPECT_EQ(pushes->bodies[1]["info_type"], "change_preferences");
  EXPECT_EQ(pushes->bodies[1]["name"], "online");
  // Posted as the number 2, but pushed as text.
  EXPECT_EQ(pushes->bodies[1]["content"], "2");
  // The push is not the only effect: the platform's own answer about the desktop client has
  // changed to true as well.
  auto desktop = await<bool>([](auto done) { MZChatService::getLoggingStatusWithResultBlock(std::move(done)); });
  ASSERT_TRUE(desktop);
  EXPECT_TRUE(*desktop);
  // A text where a boolean is due, a list instead of an object, and text that is no JSON. Each
  // must still get an HTTP answer, with status 400.
  for (const char* bad : {R"({"login": "yes"})", "[]", "not json"}) {
    auto refused = control.Post("/desktop-client", bad, "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400) << bad;
  }
  // A state outside the accepted values, a number given as text, and a missing state.
  for (const char* bad : {R"({"state": 3})", R"({"state": "1"})", "{}"}) {
    auto refused = control.Post("/reception-state", bad, "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400) << bad;
  }
  // The socket is a shared instance that outlives this test, so its connection is closed here.
  socket->disconnectSocket();
}

}  // namespace
}  // namespace lptest
