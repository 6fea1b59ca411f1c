// The waiting customers against the local platform: the list paged by offset, a deletion, a
// waiting customer's chat taken into reception by the first answer (with its admin),
// the control endpoint's pushes of a waiting customer's message and of a reception notice, and
// sample files whose waiting customers are damaged.
#include "chat/MZChatService.h"
#include "chat/MZIMMobFX.h"
#include "chat/MZTeamFansService.h"
#include "platform/foundation/Files.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace lptest {
namespace {

using nlohmann::json;

// Records what the socket hands its delegate, in order of arrival. Both message callbacks feed the
// same list, so a test can index the bodies by the order in which they were pushed, whichever
// callback brought them.
struct Pushes : MZIMMobFXDelegate {
  std::vector<json> bodies;
  std::vector<std::string> results;
  void receiveMessage(const json& body) override { bodies.push_back(body); }
  void receiveChatMessage(const std::shared_ptr<MZSKMessageReceiveModel>& message, const std::string& bodyText) override {
    (void)message;
    // This callback gets the body as text, so it is parsed to give the same kind of entry as
    // receiveMessage. json::parse throws on text that is not JSON, so a malformed body is not
    // recorded.
    bodies.push_back(json::parse(bodyText));
  }
  void socketResultMsg(const std::string& text) override { results.push_back(text); }
};

// Fetches one page of at most 20 and waits for the answer. The offset counts customers, not pages:
// with 23 waiting, offsets 0, 20 and 40 give 20, 3 and 0 entries.
platform::Result<MZWaitFansPage> waitingPage(std::int32_t offset) {
  return await<MZWaitFansPage>([offset](auto done) { MZTeamFansService::getWaitFansListWithLimit(20, offset, std::move(done)); });
}

TEST_F(LocalPlatformTest, WaitingCustomersArePagedDeletedAndTakenIntoReceptionByAnAnswer) {
  signIn();
  choose(11);
  auto first = waitingPage(0);
  ASSERT_TRUE(first) << first.error();
  // The count is the total over all pages, which is why it exceeds the 20 entries of this page.
  EXPECT_EQ(first->count, 23);
  ASSERT_EQ(first->list.data_list.size(), 20u);
  const auto& liu = first->list.data_list[0];
  EXPECT_EQ(liu.uid, "wait-601");
  EXPECT_EQ(liu.type, "wait");
  EXPECT_EQ(liu.m_id, 1101);
  EXPECT_EQ(liu.content, "在吗?想问问白茶");
  EXPECT_EQ(liu.message_unread_count, 1);
  auto second = waitingPage(20);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->list.data_list.size(), 3u);
  // An offset past the end is a success with an empty list, not an error.
  auto past = waitingPage(40);
  ASSERT_TRUE(past);
  EXPECT_TRUE(past->list.data_list.empty());

  // Returns the result of the deletion, so the same call can be made twice: the first succeeds and
  // the second must fail because the customer is gone.
  auto remove = [](const char* uid) {
    return await<void>([uid](auto done) {
      MZTeamFansService::deleteWaitFansWithUid(std::string(uid), std::string("weixin"), std::string("1102"), std::move(done));
    });
  };
  ASSERT_TRUE(remove("wait-602"));
  EXPECT_FALSE(remove("wait-602")) << "a customer no longer waiting";
  // 23 less one. The refused second deletion must not have taken another customer off the list.
  EXPECT_EQ(waitingPage(0)->count, 22);

  // The waiting customer's chat: its history, then the first answer takes it into reception.
  MZHistoryMessageHelper history("wait-601", "weixin", "m_id,content", "10", "0", false, false, "1", std::string("1"));
  // The lambda borrows history by reference, which holds because await gives back the finished
  // result before history goes out of scope.
  auto page = await<MZSocketMessageResponse>([&](auto done) { MZChatService::getHistoryMessageWithHistoryMessageHelper(history, std::move(done)); });
  ASSERT_TRUE(page) << page.error();
  ASSERT_EQ(page->data.data_list.size(), 1u);
  EXPECT_EQ(waitingPage(0)->count, 22) << "reading does not take the customer";
  MZPostMessage answer;
  answer.uid = "wait-601";
  answer.fans_type = "weixin";
  answer.content = "您好,白茶有货";
  answer.message_type = "text";
  // The answer, not the reading above, moves the customer: the waiting count falls from 22 to 21
  // and the same uid then heads the chat list with the answer as its content.
  auto sent = await<MZSentMessage>([&](auto done) { MZChatService::sendMessageWithPostMessage(answer, std::move(done)); });
  ASSERT_TRUE(sent) << sent.error();
  EXPECT_GT(sent->m_id, 1123) << "after every message of the sample";
  EXPECT_EQ(waitingPage(0)->count, 21);
  auto inbox = await<MZUserMessageList>([](auto done) { MZChatService::getChatListWithLimit("20", "0", std::move(done)); });
  ASSERT_TRUE(inbox);
  ASSERT_FALSE(inbox->data_list.empty());
  EXPECT_EQ(inbox->data_list[0].uid, "wait-601");
  EXPECT_EQ(inbox->data_list[0].content, "您好,白茶有货");
  auto admins = await<std::vector<MZChatAdmin>>(
      [](auto done) { MZChatService::getChatAdminListWithUid(std::string("wait-601"), std::string("weixin"), std::move(done)); });
  ASSERT_TRUE(admins) << admins.error();
  ASSERT_EQ(admins->size(), 1u);
  EXPECT_EQ(admins->front().admin_id, 42) << "the answering admin receives the customer";
}

TEST_F(LocalPlatformTest, TheControlEndpointPushesAWaitingCustomerAndAReceptionNotice) {
  signIn();
  choose(11);
  auto socket = MZIMMobFX::sharedInstance();
  auto pushes = std::make_shared<Pushes>();
  // Set before the connection starts, because the wait below needs a result text that the delegate
  // has recorded.
  socket->setDelegate(pushes);
  socket->initSocketWithToken(MZKeyChainController::sharedInstance()->token(), "dkf");
  // Both conditions must hold before anything is posted to the control endpoint, so that the
  // pushes meet a connected socket with a delegate in place.
  ASSERT_TRUE(mztest::runUntil([&] { return socket->connectionStatus() == 1 && !pushes->results.empty(); }));
  auto control = client("MZ_LOCAL_PLATFORM_URL");
  auto wrote = control.Post("/waiting-message", R"({"uid": "wait-603", "text": "还在吗"})", "application/json");
  ASSERT_TRUE(wrote);
  EXPECT_EQ(wrote->status, 200);
  // A uid not yet waiting becomes a new waiting customer, here with a nickname of its own. The
  // post before it names a customer who is already waiting and so adds nobody.
  auto fresh = control.Post("/waiting-message", R"({"uid": "visitor-9", "text": "你好", "nickname": "新访客"})", "application/json");
  ASSERT_TRUE(fresh);
  auto received = control.Post("/waiting-received", R"({"uid": "wait-604"})", "application/json");
  ASSERT_TRUE(received);
  // Indexing the bodies is valid only once all three have arrived; reading bodies[2] of a shorter
  // vector would be undefined behaviour.
  ASSERT_TRUE(mztest::runUntil([&] { return pushes->bodies.size() >= 3; }));
  EXPECT_EQ(pushes->bodies[0]["info_type"], "message");
  EXPECT_EQ(pushes->bodies[0]["type"], "wait");
  EXPECT_EQ(pushes->bodies[0]["uid"], "wait-603");
  EXPECT_EQ(pushes->bodies[0]["content"], "还在吗");
  EXPECT_EQ(pushes->bodies[1]["nickname"], "新访客");
  EXPECT_EQ(pushes->bodies[2]["info_type"], "receive_fans_notice");
  EXPECT_EQ(pushes->bodies[2]["uid"], "wait-604");
  // In a notice the content is an object, while in a message it is plain text.
  EXPECT_EQ(pushes->bodies[2]["content"]["receive_other"], "客服小王接待了吴阿姨");
  auto page = waitingPage(0);
  ASSERT_TRUE(page);
  // 23 at the start, plus visitor-9, less wait-604, is 23 again. The newcomer also comes first in
  // the list, ahead of wait-603, who wrote just before.
  EXPECT_EQ(page->count, 23) << "one new, one received elsewhere";
  EXPECT_EQ(page->list.data_list[0].uid, "visitor-9");

  struct Bad {
    const char* path;
    const char* body;
    int status;
  };
  // Missing, empty or wrongly typed fields and text that is not JSON give 400, and a uid that
  // cannot be added to the waiting gives 409. The last case depends on the earlier post: wait-604
  // was received above, so a second reception finds nobody and gives 404.
  for (const auto& c : std::vector<Bad>{{"/waiting-message", R"({"uid": "wait-601"})", 400},
                                        {"/waiting-message", R"({"uid": "", "text": "x"})", 400},
                                        {"/waiting-message", R"({"uid": "buyer-501", "text": "x"})", 409},
                                        {"/waiting-message", "not json", 400},
                                        {"/waiting-received", R"({"uid": 601})", 400},
                                        {"/waiting-received", R"({"uid": "wait-604"})", 404}}) {
    auto refused = control.Post(c.path, c.body, "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, c.status) << c.path << " " << c.body;
  }
  // The socket is a shared instance that outlives the test, so it is disconnected here.
  socket->disconnectSocket();
}

TEST(SampleDataFiles, DamagedWaitingCustomersAreRefused) {
  std::map<std::string, std::string> texts;
  for (const char* name : localplatform::SampleData::kFiles) {
    auto text = platform::readFile(std::filesystem::path(MZ_LOCAL_PLATFORM_DATA) / (std::string(name) + ".json"));
    // A file that cannot be read is left out of the map. The check of the message text below then
    // shows whether a refusal came from the chat text or from something else.
    if (text) texts[name] = *text;
  }
  // Each case is damaged one level deeper than the last: the list, an entry, its messages, a
  // message's field. The final one shows that a number written as text, \"1\", is not taken for a
  // whole number.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"buyers": [], "waiting": {}})", "\"waiting\" is not a list"},
      {R"({"buyers": [], "waiting": [7]})", "a waiting customer is not an object"},
      {R"({"buyers": [], "waiting": [{"uid": "w", "fans_id": 1, "nickname": "n"}]})", "a waiting customer has no \"messages\""},
      {R"({"buyers": [], "waiting": [{"uid": "w", "fans_id": 1, "nickname": "n", "messages": [{"m_id": "1", "content": "c", "from": "buyer"}]}]})",
       "\"m_id\" is not a whole number"},
  };
  for (const auto& [text, expected] : cases) {
    // A new copy for each case, with just the chat text replaced, so damage does not carry over to
    // the next round.
    auto damaged = texts;
    damaged["chat"] = text;
    auto loaded = localplatform::SampleData::fromTexts(damaged);
    ASSERT_FALSE(loaded) << text;
    EXPECT_NE(loaded.error().message.find(expected), std::string::npos) << loaded.error().message;
  }
}

}  // namespace
}  // namespace lptest
