// The chat team calls of the local platform: the shop's admins, a customer's admins in reception,
// inviting admins (each once, unknown ones refused), the control entry's release notice and
// invitation, and the summary of a customer known only from the chat lists.
#include <set>

#include "chat/MZChatInfoService.h"
#include "chat/MZChatService.h"
#include "chat/MZIMMobFX.h"
#include "customers/MZContactInfoService.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace lptest {
namespace {

using nlohmann::json;

// Turns each admin into "nickname/online", such as "小周/2", in the order received, so one vector
// comparison checks membership, order and online state together.
std::vector<std::string> names(const std::vector<MZChatAdmin>& admins) {
  std::vector<std::string> out;
  for (const auto& a : admins) out.push_back(a.nickname + "/" + std::to_string(a.online));
  return out;
}

// Stores what the socket reports so that a test can wait for it: pushed message bodies in one
// list, result texts in the other.
struct Recording : MZIMMobFXDelegate {
  std::vector<json> bodies;
  std::vector<std::string> results;
  void receiveMessage(const json& body) override { bodies.push_back(body); }
  void socketResultMsg(const std::string& text) override { results.push_back(text); }
};

// Reads the team, then follows one customer's reception through a good and a refused invitation.
TEST_F(LocalPlatformTest, TheTeamAndItsReceptionsCanBeReadAndJoined) {
  signIn();
  choose(11);
  auto team = await<std::vector<MZChatAdmin>>([](auto done) { MZChatService::getAdminListWithResultBlock(std::move(done)); });
  ASSERT_TRUE(team) << team.error();
  EXPECT_EQ(names(*team), (std::vector<std::string>{"林店长/1", "小周/2", "客服小王/0", "Kevin/1", "Émilie/3"}));

  // Each call asks the platform again, so the checks before and after an invitation see its
  // current state.
  auto reception = [&] {
    return await<std::vector<MZChatAdmin>>(
        [](auto done) { MZChatService::getChatAdminListWithUid(std::string("buyer-501"), std::string("weixin"), std::move(done)); });
  };
  auto before = reception();
  ASSERT_TRUE(before) << before.error();
  EXPECT_EQ(names(*before), (std::vector<std::string>{"林店长/1", "客服小王/0"}));

  // The ids are captured by value, so the request has its own copy of the set.
  auto invite = [&](std::set<std::int64_t> ids) {
    return await<void>([ids](auto done) {
      MZChatInfoService::joinCharToAddAdminListWithUid(std::string("buyer-501"), std::string("weixin"), std::string("1003"), ids,
                                                       std::move(done));
    });
  };
  // Admin 44 is already in the reception and 47 is not, so two admins become three instead of
  // four.
  ASSERT_TRUE(invite({47, 44}));
  EXPECT_EQ(names(*reception()), (std::vector<std::string>{"林店长/1", "客服小王/0", "Kevin/1"})) << "each admin once";
  auto unknown = invite({999});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message, "没有这个客服");
  // The refused invitation must leave the reception at the three admins it had.
  EXPECT_EQ(reception()->size(), 3u);
}

// Signs in over the socket, tries notices that must be refused, then sends a valid one and checks
// both the pushed message and the reception that remains.
TEST_F(LocalPlatformTest, AnotherAdminsReleaseIsPushedAndLeavesTheReception) {
  signIn();
  choose(11);
  auto socket = MZIMMobFX::sharedInstance();
  auto delegate = std::make_shared<Recording>();
  socket->setDelegate(delegate);
  socket->initSocketWithToken(MZKeyChainController::sharedInstance()->token(), "dkf");
  // Waits for the connection and for a first result text before going on, so that the notice is
  // not sent while no client is ready to receive it.
  ASSERT_TRUE(mztest::runUntil([&] { return socket->connectionStatus() == 1 && !delegate->results.empty(); }));

  auto control = client("MZ_LOCAL_PLATFORM_URL");
  struct Case {
    std::string body;
    int status;
  };
  // A missing admin, an admin given as a string and a body that is not JSON give 400. Well-formed
  // requests that name an unknown customer, or an admin who is not in that reception, give 404.
  // These run before the valid notice because that one changes the reception.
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
  // The push arrives over the socket separately from the HTTP answer, so the test has to wait for
  // it.
  ASSERT_TRUE(mztest::runUntil([&] { return !delegate->bodies.empty(); }));
  const auto notice = delegate->bodies.back();
  EXPECT_EQ(notice["info_type"], "release_own_fans_notice");
  EXPECT_EQ(notice["uid"], "buyer-501");
  EXPECT_EQ(notice["release_admin_id"], 44);
  EXPECT_EQ(notice["content"]["other"], "客服小王结束了对陈小姐的接待");
  // Reading the reception again shows that the notice also took admin 44 out of it, leaving one of
  // the two.
  auto left = await<std::vector<MZChatAdmin>>(
      [](auto done) { MZChatService::getChatAdminListWithUid(std::string("buyer-501"), std::string("weixin"), std::move(done)); });
  ASSERT_TRUE(left);
  EXPECT_EQ(names(*left), (std::vector<std::string>{"林店长/1"}));
}

// Here the admin in the request is the one who invites, and the signed-in admin is the one who
// joins.
TEST_F(LocalPlatformTest, AnInvitationIntoAReceptionIsPushedAndJoinsTheSignedInAdmin) {
  signIn();
  choose(11);
  auto socket = MZIMMobFX::sharedInstance();
  auto delegate = std::make_shared<Recording>();
  socket->setDelegate(delegate);
  socket->initSocketWithToken(MZKeyChainController::sharedInstance()->token(), "dkf");
  ASSERT_TRUE(mztest::runUntil([&] { return socket->connectionStatus() == 1 && !delegate->results.empty(); }));

  auto control = client("MZ_LOCAL_PLATFORM_URL");
  struct Case {
    std::string body;
    int status;
  };
  // The 400 rows are malformed, including an array where an object is expected. The 404 rows name
  // an unknown customer or an inviter outside the reception. The 409 row is valid in form, but the
  // signed-in admin is already receiving buyer-501.
  for (const auto& c : std::vector<Case>{{R"({"uid": "buyer-503"})", 400},
                                         {R"({"uid": "buyer-503", "admin": "43"})", 400},
                                         {R"([1, 2])", 400},
                                         {"not json", 400},
                                         {R"({"uid": "nobody", "admin": 43})", 404},
                                         {R"({"uid": "buyer-503", "admin": 44})", 404},
                                         {R"({"uid": "buyer-501", "admin": 44})", 409}}) {
    auto answer = control.Post("/invitation", c.body, "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status) << c.body;
  }
  // The list must also be empty for the next wait to mean anything, since that wait ends as soon
  // as one body is present.
  EXPECT_TRUE(delegate->bodies.empty()) << "a refused invitation pushes nothing";

  auto sent = control.Post("/invitation", R"({"uid": "buyer-503", "admin": 43})", "application/json");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->status, 200);
  ASSERT_TRUE(mztest::runUntil([&] { return !delegate->bodies.empty(); }));
  const auto notice = delegate->bodies.back();
  EXPECT_EQ(notice["info_type"], "receive_fans_notice");
  EXPECT_EQ(notice["uid"], "buyer-503");
  // The inviter, 43, is a single number, while the invited admin, 42, comes in an array.
  EXPECT_EQ(notice["operated_admin_id"], 43);
  EXPECT_EQ(notice["receive_admin_id"], json::array({42}));
  EXPECT_EQ(notice["content"]["be_invited"], "小周邀请您接待赵阿姨");
  auto joined = await<std::vector<MZChatAdmin>>(
      [](auto done) { MZChatService::getChatAdminListWithUid(std::string("buyer-503"), std::string("weixin"), std::move(done)); });
  ASSERT_TRUE(joined);
  // The inviter was there already and the newcomer follows, so the order is checked too.
  EXPECT_EQ(names(*joined), (std::vector<std::string>{"小周/2", "林店长/1"}));
  // The same body that was accepted a moment ago is now a conflict, because the first invitation
  // took effect.
  auto again = control.Post("/invitation", R"({"uid": "buyer-503", "admin": 43})", "application/json");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 409) << "the admin is in the reception now";
  // The socket belongs to a shared instance and not to this test's scope, so it is closed
  // explicitly.
  socket->disconnectSocket();
}

// Two known customers must return their names, and an id nobody has must return an error instead
// of an empty summary.
TEST_F(LocalPlatformTest, AFanAndACustomerKnownOnlyFromTheWaitingListHaveASummary) {
  signIn();
  choose(11);
  struct Case {
    std::int32_t fansId;
    std::string name;  // empty: none
  };
  for (const auto& c : std::vector<Case>{{503, "赵阿姨"}, {608, "褚女士"}, {999, ""}}) {
    auto summary = await<std::optional<MZFansSummaryModel>>(
        [&](auto done) { MZContactInfoService::getFansSummary(c.fansId, 0, 1, std::move(done)); });
    // The failing case ends here, as there is no summary to look into.
    if (c.name.empty()) {
      ASSERT_FALSE(summary);
      EXPECT_EQ(summary.error().message, "没有这个客户");
      continue;
    }
    ASSERT_TRUE(summary) << summary.error();
    // A successful call can still hold an empty optional, and the summary's fans_info can be
    // absent too, so both are checked before the name is read.
    ASSERT_TRUE(*summary && (*summary)->fans_info);
    EXPECT_EQ((*summary)->fans_info->name, c.name);
  }
}

}  // namespace
}  // namespace lptest
