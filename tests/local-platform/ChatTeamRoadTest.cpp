// The chat team calls of the local platform: the shop's admins, a customer's admins in reception,
// inviting admins (each once, unknown ones refused), and the control entry's release notice.
#include <set>

#include "chat/MZChatInfoService.h"
#include "chat/MZChatService.h"
#include "chat/MZIMMobFX.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace lptest {
namespace {

using nlohmann::json;

std::vector<std::string> names(const std::vector<MZChatAdmin>& admins) {
  std::vector<std::string> out;
  for (const auto& a : admins) out.push_back(a.nickname + "/" + std::to_string(a.online));
  return out;
}

struct Recording : MZIMMobFXDelegate {
  std::vector<json> bodies;
  std::vector<std::string> results;
  void receiveMessage(const json& body) override { bodies.push_back(body); }
  void socketResultMsg(const std::string& text) override { results.push_back(text); }
};

TEST_F(LocalPlatformTest, TheTeamAndItsReceptionsCanBeReadAndJoined) {
  signIn();
  choose(11);
  auto team = await<std::vector<MZChatAdmin>>([](auto done) { MZChatService::getAdminListWithResultBlock(std::move(done)); });
  ASSERT_TRUE(team) << team.error();
  EXPECT_EQ(names(*team), (std::vector<std::string>{"林店长/1", "小周/2", "客服小王/0", "Kevin/1", "Émilie/3"}));

  auto reception = [&] {
    return await<std::vector<MZChatAdmin>>(
        [](auto done) { MZChatService::getChatAdminListWithUid(std::string("buyer-501"), std::string("weixin"), std::move(done)); });
  };
  auto before = reception();
  ASSERT_TRUE(before) << before.error();
  EXPECT_EQ(names(*before), (std::vector<std::string>{"林店长/1", "客服小王/0"}));

  auto invite = [&](std::set<std::int64_t> ids) {
    return await<void>([ids](auto done) {
      MZChatInfoService::joinCharToAddAdminListWithUid(std::string("buyer-501"), std::string("weixin"), std::string("1003"), ids,
                                                       std::move(done));
    });
  };
  ASSERT_TRUE(invite({47, 44}));
  EXPECT_EQ(names(*reception()), (std::vector<std::string>{"林店长/1", "客服小王/0", "Kevin/1"})) << "each admin once";
  auto unknown = invite({999});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message, "没有这个客服");
  EXPECT_EQ(reception()->size(), 3u);
}

TEST_F(LocalPlatformTest, AnotherAdminsReleaseIsPushedAndLeavesTheReception) {
  signIn();
  choose(11);
  auto socket = MZIMMobFX::sharedInstance();
  auto delegate = std::make_shared<Recording>();
  socket->delegate = delegate;
  socket->initSocketWithToken(MZKeyChainController::sharedInstance()->token(), "dkf");
  ASSERT_TRUE(mztest::runUntil([&] { return socket->status == 1 && !delegate->results.empty(); }));

  auto control = client("MZ_LOCAL_PLATFORM_URL");
  struct Case {
    std::string body;
    int status;
  };
  for (const auto& c : std::vector<Case>{{R"({"uid": "buyer-501"})", 400},
                                         {R"({"uid": "buyer-501", "admin": "44"})", 400},
                                         {R"({"uid": "nobody", "admin": 44})", 404},
                                         {R"({"uid": "buyer-501", "admin": 43})", 404},
                                         {"not json", 400}}) {
    auto answer = control.Post("/release-notice", c.body, "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status) << c.body;
  }
  auto sent = control.Post("/release-notice", R"({"uid": "buyer-501", "admin": 44})", "application/json");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->status, 200);
  EXPECT_EQ(json::parse(sent->body)["pushed"], true);
  ASSERT_TRUE(mztest::runUntil([&] { return !delegate->bodies.empty(); }));
  const auto notice = delegate->bodies.back();
  EXPECT_EQ(notice["info_type"], "release_own_fans_notice");
  EXPECT_EQ(notice["uid"], "buyer-501");
  EXPECT_EQ(notice["release_admin_id"], 44);
  EXPECT_EQ(notice["content"]["other"], "客服小王结束了对陈小姐的接待");
  auto left = await<std::vector<MZChatAdmin>>(
      [](auto done) { MZChatService::getChatAdminListWithUid(std::string("buyer-501"), std::string("weixin"), std::move(done)); });
  ASSERT_TRUE(left);
  EXPECT_EQ(names(*left), (std::vector<std::string>{"林店长/1"}));
}

}  // namespace
}  // namespace lptest
