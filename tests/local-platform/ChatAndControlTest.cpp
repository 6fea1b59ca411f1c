// The chat socket and back end, the control endpoint, and requests the platform must refuse.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "account/MZAdminService.h"
#include "chat/MZChatService.h"
#include "chat/MZIMMobFX.h"
#include "local-platform/PlatformCore.h"
#include "platform/foundation/Files.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"
#include "account/MZTokenLife.h"

namespace lptest {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Keeps what the socket reports in the order it came, so tests can wait for a list to fill and
// then look at its entries.
struct RecordingDelegate : MZIMMobFXDelegate {
  std::vector<json> bodies;
  std::vector<std::string> results;
  void receiveMessage(const json& body) override { bodies.push_back(body); }
  void socketResultMsg(const std::string& text) override { results.push_back(text); }
};

// Adds 1 for each entry where both texts match, as a true comparison counts as 1. Entries are read
// through a const reference, so both keys must be present in each of them.
std::size_t countOf(const std::vector<json>& journal, const std::string& server, const std::string& method) {
  std::size_t n = 0;
  for (const auto& e : journal) n += e["server"] == server && e["gateway_method"] == method;
  return n;
}

TEST_F(LocalPlatformTest, ChatSocketSignsInBeatsAndCarriesABuyersMessage) {
  signIn();
  choose(11);
  // This is the one shared socket of the process, so the test ends by disconnecting it and leaves
  // no live connection behind.
  auto socket = MZIMMobFX::sharedInstance();
  auto delegate = std::make_shared<RecordingDelegate>();
  socket->setDelegate(delegate);
  socket->initSocketWithToken(MZKeyChainController::sharedInstance()->token(), "dkf");
  // Waits for the status and for the text as well, because front() on an empty list is undefined.
  ASSERT_TRUE(mztest::runUntil([&] { return socket->connectionStatus() == 1 && !delegate->results.empty(); }));
  EXPECT_EQ(delegate->results.front(), "建连成功");

  // Moves the test clock on instead of sleeping. Five seconds must bring exactly one beat, which
  // the platform writes down as "reqType 1".
  mztest::TestEnvironment::advance(5s);
  ASSERT_TRUE(mztest::runUntil([&] { return countOf(journal(), "chat-socket", "reqType 1") == 1; }));

  // The message enters at the control endpoint as if a buyer had written it, and "pushed" tells
  // that a connected socket was there to get it.
  auto sent = client("MZ_LOCAL_PLATFORM_URL").Post("/buyer-message", R"({"buyer": 501, "text": "还在吗?"})", "application/json");
  ASSERT_TRUE(sent);
  EXPECT_EQ(json::parse(sent->body)["pushed"], true);
  ASSERT_TRUE(mztest::runUntil([&] { return !delegate->bodies.empty(); }));
  EXPECT_EQ(delegate->bodies.back()["content"], "还在吗?");
  EXPECT_EQ(delegate->bodies.back()["uid"], "buyer-501");
  EXPECT_EQ(delegate->bodies.back()["info_type"], "message");
  // The client's newest id must be the m_id the platform gave this message, which ties the pushed
  // copy to the stored one.
  EXPECT_EQ(socket->newestId(), json::parse(sent->body)["m_id"].get<std::int64_t>());

  // The back end keeps it: the buyer's conversation now has two unread messages.
  auto page = await<MZUserMessageList>([](auto done) { MZChatService::getChatListWithLimit("20", "0", std::move(done)); });
  ASSERT_TRUE(page) << page.error();
  ASSERT_EQ(page->data_list.size(), 6u);
  // The conversation with the new message comes first of the six, and its preview text is that
  // message.
  EXPECT_EQ(page->data_list[0].uid, "buyer-501");
  EXPECT_EQ(page->data_list[0].message_unread_count, 2);
  EXPECT_EQ(page->data_list[0].content, "还在吗?");
  socket->disconnectSocket();
}

TEST_F(LocalPlatformTest, TokenErrorAnswersTheNextGatewayCallOnceAndTheJournalShowsIt) {
  signIn();
  choose(11);
  // The token itself stays good; only the next gateway call is answered with the error. The same
  // staff call is therefore made twice below.
  ASSERT_TRUE(client("MZ_LOCAL_PLATFORM_URL").Post("/token-error", "", "application/json"));
  auto refused = await<MZAdminList>([](auto done) { MZAdminService::getAdminListWithBlock(std::move(done)); });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, 40009);
  // The client has to remember the refusal, not merely pass the error on to the caller.
  EXPECT_TRUE(MZTokenLife::rejected());
  // The second try uses the same token without a new sign-in, so its success shows that the error
  // was used up.
  EXPECT_TRUE(await<MZAdminList>([](auto done) { MZAdminService::getAdminListWithBlock(std::move(done)); }));

  auto lines = journal();
  std::vector<std::pair<std::string, int>> staffCalls;
  for (const auto& e : lines) {
    if (e["gateway_method"] == "mzv.shop.admins/1.0.0/get") staffCalls.emplace_back(e["http_method"], e["code"]);
  }
  // Comparing the whole list checks three things at once: two staff calls and no more, both by
  // POST, and the refused one first.
  EXPECT_EQ(staffCalls, (std::vector<std::pair<std::string, int>>{{"POST", 40009}, {"POST", 0}}));
  ASSERT_FALSE(lines.empty());
  // The first line is the sign-in made at the top of this test, so the journal runs from oldest to
  // newest.
  EXPECT_EQ(lines.front()["path"], "/gw/oauth/token/1.0.0/get");
  EXPECT_EQ(lines.front()["params"]["username"], kUser);
}

// A platform core, without its servers, with a signed-in token: what the control tests send it.
class SignedInCore {
 public:
  // The core is a member declared before the token, so it is ready when the body asks it for the
  // client id. Sample data that does not load, or a sign-in without a token, ends in an exception
  // here and not in a half-ready object.
  SignedInCore() : core(std::move(localplatform::SampleData::load(MZ_LOCAL_PLATFORM_DATA)).value()) {
    localplatform::ServerRequest signIn;
    signIn.method = "POST";
    signIn.path = "/gw/oauth/token/1.0.0/get";
    signIn.params = {{"username", kUser}, {"password", "shop1234"}, {"client_id", core.appValue("client_id")},
                     {"grant_type", "password"}};
    token = json::parse(core.gateway(signIn).body)["access_token"].get<std::string>();
  }
  localplatform::HttpAnswer control(const std::string& path, std::string body) {
    localplatform::ServerRequest r;
    r.method = "POST";
    r.path = path;
    r.body = std::move(body);
    // The core wants a list for messages to push to chat sockets. No socket is connected in these
    // tests, so the list is dropped.
    std::vector<std::string> pushed;
    return core.control(r, pushed);
  }
  // A call of a gateway method, or of a chat back-end path.
  localplatform::HttpAnswer call(const std::string& method, bool chat = false) {
    localplatform::ServerRequest r;
    r.method = chat ? "GET" : "POST";
    // The name is appended to the prefix of its back end: "withdrawal/amount" with chat set
    // becomes a GET of /mobile/api/withdrawal/amount, and a gateway method a POST under
    // /gw/oauthentry/.
    r.path = (chat ? "/mobile/api/" : "/gw/oauthentry/") + method;
    r.params = {{"access_token", token}};
    return chat ? core.chatApi(r) : core.gateway(r);
  }

  localplatform::PlatformCore core;
  std::string token;
};

TEST(PlatformCoreTest, ASlowReplyHoldsBackTheNextAnswerOfItsMethodOnce) {
  SignedInCore platform;
  auto control = [&platform](std::string body) { return platform.control("/slow-reply", std::move(body)); };
  auto call = [&platform](const std::string& method) { return platform.call(method); };
  // The refused bodies lack the seconds, have an empty method, ask for 0 or 31 seconds, or are no
  // JSON object at all. A fraction such as the 1.5 below is accepted.
  for (const char* wrong : {R"({"method": "mzv.shop.admins/1.0.0/get"})", R"({"method": "", "seconds": 1})",
                            R"({"method": "mzv.shop.admins/1.0.0/get", "seconds": 0})",
                            R"({"method": "mzv.shop.admins/1.0.0/get", "seconds": 31})", "[1]", "not json"}) {
    EXPECT_EQ(control(wrong).status, 400) << wrong;
  }
  EXPECT_EQ(control(R"({"method": "mzv.shop.admins/1.0.0/get", "seconds": 1.5})").status, 200);
  // The core only reports the delay with its answer and does not sleep, so this test needs no
  // waiting. Asking another method first shows that it does not use up the slow reply.
  EXPECT_EQ(call("xsm.shop.dashboard/1.0.0/get").delay.count(), 0) << "another method answers at once";
  const auto late = call("mzv.shop.admins/1.0.0/get");
  // 1.5 seconds come out as 1500 milliseconds.
  EXPECT_EQ(late.delay, std::chrono::milliseconds(1500));
  EXPECT_EQ(json::parse(late.body).count("response"), 1u) << "the answer itself is the usual one";
  EXPECT_EQ(call("mzv.shop.admins/1.0.0/get").delay.count(), 0) << "once";
}

// A bad reply answers the next call of its gateway method or chat path with the body as given,
// once each, in the order asked; every other call answers as usual.
TEST(PlatformCoreTest, ABadReplyAnswersTheNextCallsOfItsMethodAsGiven) {
  SignedInCore platform;
  auto control = [&platform](std::string body) { return platform.control("/bad-reply", std::move(body)); };
  auto call = [&platform](bool chat, const std::string& method) { return platform.call(method, chat); };
  // The reply has to be given as text. A JSON object in its place is refused, as the third body
  // shows, and text is what allows a body that is not JSON at all, like the page used below.
  for (const char* wrong : {R"({"method": "mzv.shop.admins/1.0.0/get"})", R"({"method": "", "reply": "{}"})",
                            R"({"method": "mzv.shop.admins/1.0.0/get", "reply": {"response": null}})", "[1]", "not json"}) {
    EXPECT_EQ(control(wrong).status, 400) << wrong;
  }
  constexpr const char* kStaff = "mzv.shop.admins/1.0.0/get";
  // Two replies are queued for the same method and one for a chat path. They wait separately, so
  // the calls below can take them in any mix of methods.
  ASSERT_EQ(control(R"({"method": "mzv.shop.admins/1.0.0/get", "reply": "{\"response\": null}"})").status, 200);
  ASSERT_EQ(control(R"({"method": "mzv.shop.admins/1.0.0/get", "reply": "<html>busy</html>"})").status, 200);
  ASSERT_EQ(control(R"({"method": "withdrawal/amount", "reply": "{\"code\": 0, \"data\": {\"amount\": \"NaN\"}}"})").status,
            200);
  EXPECT_FALSE(json::parse(call(false, "xsm.shop.dashboard/1.0.0/get").body).is_null()) << "another method as usual";
  // The body must come back letter for letter, with the space after the colon, so it is compared
  // as text and not parsed.
  EXPECT_EQ(call(false, kStaff).body, R"({"response": null})");
  EXPECT_EQ(call(false, kStaff).body, "<html>busy</html>");
  EXPECT_EQ(json::parse(call(false, kStaff).body).count("response"), 1u) << "each once";
  // The control call names a chat path without its /mobile/api/ prefix, the same short form that
  // call() takes.
  EXPECT_EQ(json::parse(call(true, "withdrawal/amount").body)["data"]["amount"], "NaN");
  // Each of these lines makes a call of its own. The one above took the bad reply, so from here on
  // the usual answer is read.
  EXPECT_EQ(json::parse(call(true, "withdrawal/amount").body)["code"], 0);
  // The bad reply held the amount as the text "NaN"; a number shows that the usual answer is back.
  EXPECT_TRUE(json::parse(call(true, "withdrawal/amount").body)["data"]["amount"].is_number()) << "once on the chat back end too";
}

// The launch advertisement a script arms: every later start is offered the picture on the web
// host, a path made an address the client can fetch; an empty text goes back to none.
TEST(PlatformCoreTest, TheLaunchAdvertisementIsOfferedFromNowOnUntilTakenBack) {
  SignedInCore platform;
  // The base is only put in front of the picture's path. Nothing is fetched in this test, so no
  // server has to listen there.
  platform.core.setWebBase("http://127.0.0.1:9");
  auto control = [&platform](std::string body) { return platform.control("/splash-advert", std::move(body)); };
  // Asks the gateway afresh at every use, so each check below stands for one more start of the
  // app.
  auto advert = [&platform] { return json::parse(platform.call("xsm.activity.ad.start/1.0.0/get").body)["response"]; };
  // A missing, numeric or null picture is an error. An empty text is not among them, because it is
  // the valid way to take the advertisement back.
  for (const char* wrong : {"{}", R"({"picture": 1})", R"({"picture": null})", "[1]", "not json"}) {
    EXPECT_EQ(control(wrong).status, 400) << wrong;
  }
  EXPECT_EQ(advert()["is_show"], false) << "the sample shows none";
  ASSERT_EQ(control(R"({"picture": "/pictures/3a7bd5.png"})").status, 200);
  // Two starts in a row get the same offer, unlike slow and bad replies, which are used up by one
  // call.
  for (int start = 0; start < 2; ++start) {
    EXPECT_EQ(advert()["image_url"], "http://127.0.0.1:9/pictures/3a7bd5.png") << start;
    EXPECT_EQ(advert()["is_show"], true) << start;
  }
  ASSERT_EQ(control(R"({"picture": ""})").status, 200);
  EXPECT_EQ(advert()["is_show"], false);
}

// A held answer waits for its release (a script acts on the screen meanwhile, however slow the
// machine); it is held once, and a release names what the platform holds.
TEST(PlatformCoreTest, AHeldReplyWaitsUntilTheControlEndpointReleasesIt) {
  SignedInCore platform;
  auto& core = platform.core;
  auto control = [&platform](const std::string& path, std::string body) { return platform.control(path, std::move(body)); };
  auto call = [&platform](const std::string& method) { return platform.call(method); };
  constexpr const char* kMethod = "mzv.shop.admins/1.0.0/get";
  // A hold is asked for with "held" being true and without seconds. False, a text in its place,
  // both settings together or a missing method are refused.
  for (const char* wrong : {R"({"method": "mzv.shop.admins/1.0.0/get", "held": false})",
                            R"({"method": "mzv.shop.admins/1.0.0/get", "held": true, "seconds": 1})",
                            R"({"method": "mzv.shop.admins/1.0.0/get", "held": "yes"})", R"({"held": true})"}) {
    EXPECT_EQ(control("/slow-reply", wrong).status, 400) << wrong;
  }
  // A release that names no method is malformed and gets 400, while a well-formed one for a method
  // with nothing held gets 404.
  for (const char* wrong : {R"({"method": ""})", "{}", "[1]"}) EXPECT_EQ(control("/release-reply", wrong).status, 400) << wrong;
  EXPECT_EQ(control("/release-reply", R"({"method": "mzv.shop.admins/1.0.0/get"})").status, 404) << "nothing is held";

  ASSERT_EQ(control("/slow-reply", R"({"method": "mzv.shop.admins/1.0.0/get", "held": true})").status, 200);
  EXPECT_FALSE(call("xsm.shop.dashboard/1.0.0/get").hold) << "another method answers at once";
  const auto held = call(kMethod);
  // An answer that is not held has an empty hold, so this is asserted before wait() is called
  // through it.
  ASSERT_TRUE(held.hold);
  EXPECT_EQ(json::parse(held.body).count("response"), 1u) << "the answer itself is the usual one";
  EXPECT_FALSE(call(kMethod).hold) << "once";
  // wait() returns false when its time runs out and true once released, so a short wait shows that
  // the answer is still held.
  EXPECT_FALSE(held.hold->wait(std::chrono::milliseconds(20))) << "not released yet";
  std::atomic<bool> released{false};
  // Plays the part of the connection that waits while the release comes from this thread. Either
  // may be first: a wait that starts after the release returns true as well. The ten seconds only
  // bound a failing run.
  std::thread connection([&] { released = held.hold->wait(std::chrono::seconds(10)); });
  EXPECT_EQ(control("/release-reply", R"({"method": "mzv.shop.admins/1.0.0/get"})").status, 200);
  // The flag is read after the join, when the waiting thread has surely written it.
  connection.join();
  EXPECT_TRUE(released);

  // A hold no call has taken yet is dropped by its release; stopping lets every held answer go.
  ASSERT_EQ(control("/slow-reply", R"({"method": "mzv.shop.admins/1.0.0/get", "held": true})").status, 200);
  // This gets 200 and not 404, so a hold that is asked for but not yet taken counts as held.
  EXPECT_EQ(control("/release-reply", R"({"method": "mzv.shop.admins/1.0.0/get"})").status, 200);
  EXPECT_FALSE(call(kMethod).hold);
  ASSERT_EQ(control("/slow-reply", R"({"method": "mzv.shop.admins/1.0.0/get", "held": true})").status, 200);
  const auto stopping = call(kMethod);
  ASSERT_TRUE(stopping.hold);
  core.releaseHeldAnswers();
  // A wait of zero time can succeed only if the answer has already been let go.
  EXPECT_TRUE(stopping.hold->wait(std::chrono::milliseconds(0)));
}

// Sends each bad request to its server in turn, then broken lines to the chat socket, and last
// makes an ordinary call to see that the platform still works.
TEST_F(LocalPlatformTest, MalformedRequestsGetErrorsAndThePlatformGoesOn) {
  signIn();
  const std::string token = MZKeyChainController::sharedInstance()->token();
  struct Case {
    const char* name;
    const char* server;
    const char* path;
    std::string body;
    // The HTTP status and the error code are separate. Most refusals here come with status 200 and
    // a code in the body, while the control endpoint's answer with 400 or 404 and no code to
    // check.
    int status;
    std::optional<int> code;  // the error code of the reply's error form
    // The default lets most rows leave the content type out; only the deeply nested buyer message
    // sets it to JSON.
    const char* contentType = "application/x-www-form-urlencoded";
  };
  // A hundred thousand levels: far past the bound, deep enough to overflow a recursive printer.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Rows differ from a good request in one point where they can, such as a real token with an
  // unknown method. The bytes %FF%FE are not valid UTF-8, yet that profile update expects status
  // 200 and names no code; the end of the test reads the profile back.
  const std::vector<Case> cases = {
      {"signed entry without a sign", "MZ_GATEWAY_URL", "/gw/entry/mzv.utility.time/1.0.0/get", "app_id=local-app-id", 200, 40001},
      {"token entry without a token", "MZ_GATEWAY_URL", "/gw/oauthentry/mzv.shop.admins/1.0.0/get", "", 200, 40009},
      {"unknown method", "MZ_GATEWAY_URL", "/gw/oauthentry/no.such/1.0.0/get", "access_token=" + token, 200, 40004},
      {"open API without a method", "MZ_GATEWAY_URL", "/api/oauthentry", "access_token=" + token, 200, 40004},
      {"no such entry", "MZ_GATEWAY_URL", "/elsewhere", "", 404, std::nullopt},
      {"staff change with a level that is no number", "MZ_GATEWAY_URL", "/gw/oauthentry/mzv.shop.admin/1.0.0/update",
       "access_token=" + token + "&account_id=43&level=high", 200, 41004},
      {"profile with text that is not UTF-8", "MZ_GATEWAY_URL", "/gw/oauthentry/mzv.account/1.0.0/update",
       "access_token=" + token + "&account_id=9001&nick_name=%FF%FE", 200, std::nullopt},
      {"chat back end without a token", "MZ_CHAT_API_URL", "/mobile/api/chat/fans/list", "", 200, 10004},
      {"message that is not JSON", "MZ_CHAT_API_URL", "/mobile/api/send/message", "access_token=" + token + "&data={", 200, 20002},
      {"buyer message that is not JSON", "MZ_LOCAL_PLATFORM_URL", "/buyer-message", "{\"buyer\":", 400, std::nullopt},
      {"buyer message without text", "MZ_LOCAL_PLATFORM_URL", "/buyer-message", R"({"buyer": 501})", 400, std::nullopt},
      {"buyer nobody knows", "MZ_LOCAL_PLATFORM_URL", "/buyer-message", R"({"buyer": 9, "text": "x"})", 404, std::nullopt},
      {"buyer message nested too deeply", "MZ_LOCAL_PLATFORM_URL", "/buyer-message",
       R"({"buyer": )" + deep + R"(, "text": "x"})", 400, std::nullopt, "application/json"},
      {"upload without a token", "MZ_CLOUD_UPLOAD_URL", "/", "token=", 200, 40002},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto reply = client(c.server).Post(c.path, c.body, c.contentType);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.status);
    if (c.code) {
      // The body is parsed only where a code is expected, since the other replies need not be
      // JSON.
      auto parsed = json::parse(reply->body);
      // Some replies wrap the error in "error_response" and others have code and msg at the top,
      // so the code is looked up wherever this reply has it.
      const json& holder = parsed.contains("error_response") ? parsed["error_response"] : parsed;
      EXPECT_EQ(holder["code"], *c.code) << reply->body;
      EXPECT_FALSE(holder["msg"].get<std::string>().empty());
    }
  }

  // Broken lines on the chat socket get no answer and close nothing; the profile with the broken
  // text is still served.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(env("MZ_CHAT_SOCKET_PORT"))));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A raw socket is used because the app's own client would not send broken lines.
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Four lines ended by CR LF: no JSON, a reqType of the wrong kind, a body nested far too deeply,
  // and a proper beat. The beat comes last on purpose, as it can be counted only if the three
  // before it did not end the connection.
  const std::string garbage = "not json\r\n{\"reqType\": \"one\"}\r\n{\"reqType\": 2, \"body\": " + deep +
                              "}\r\n{\"reqType\": 1}\r\n";
  // The whole text has to go out, or the beat at its end would be missing and the wait below would
  // fail for the wrong reason.
  ASSERT_EQ(::write(fd, garbage.data(), garbage.size()), static_cast<ssize_t>(garbage.size()));
  ASSERT_TRUE(mztest::runUntil([&] { return countOf(journal(), "chat-socket", "reqType 1") == 1; }));
  ::close(fd);
  auto profile = client("MZ_GATEWAY_URL").Post("/gw/oauthentry/mzv.account/1.0.0/get", "access_token=" + token,
                                                "application/x-www-form-urlencoded");
  // The profile took the text that is not UTF-8 in the cases above; its reply must still be JSON
  // that can be parsed.
  ASSERT_TRUE(profile);
  EXPECT_TRUE(json::parse(profile->body).contains("response"));
}

// Connections that send nothing are closed after the keep-alive wait and meanwhile hold no worker a
// live request needs: with hundreds of them open, every server still answers at once.
TEST_F(LocalPlatformTest, IdleConnectionsStarveNoServer) {
  std::vector<int> idle;
  // Opens connections to one server and sends nothing on them. A failed ASSERT inside leaves only
  // this lambda, and the sockets opened so far stay in the list.
  auto openIdle = [&](const std::string& variable, int count) {
    const std::string url = env(variable);
    const int port = std::stoi(url.substr(url.rfind(':') + 1));
    for (int i = 0; i < count; ++i) {
      int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<std::uint16_t>(port));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      idle.push_back(fd);
    }
  };
  // 600 sockets are open at the same time, so the process must be allowed that many descriptors
  // and more.
  openIdle("MZ_GATEWAY_URL", 300);
  openIdle("MZ_LOCAL_PLATFORM_URL", 300);
  // Each answer must come well inside one keep-alive wait (5 s), which is also the client's time-out.
  auto token = client("MZ_GATEWAY_URL").Post("/gw/oauth/token/1.0.0/get", "grant_type=password",
                                              "application/x-www-form-urlencoded");
  ASSERT_TRUE(token) << "the gateway did not answer";
  // The request names no user, so only the status and the fact of an answer matter here; the body
  // is not looked at.
  EXPECT_EQ(token->status, 200);
  auto journalReply = client("MZ_LOCAL_PLATFORM_URL").Get("/journal");
  ASSERT_TRUE(journalReply) << "the control endpoint did not answer";
  EXPECT_EQ(journalReply->status, 200);
  // Closed only after both answers have come, so the idle connections were open all the while.
  for (int fd : idle) ::close(fd);
}

TEST_F(LocalPlatformTest, EnvironmentNamesEveryServerOnLoopbackAndIsWrittenWhole) {
  const auto file = mztest::TestEnvironment::home() / "platform.env";
  ASSERT_TRUE(local->writeEnvironment(file));
  std::string written;
  // Builds the expected file by the same rule, one export line for each variable with its value in
  // single quotes, in the order environment() gives them.
  for (const auto& [name, value] : local->environment()) written += "export " + name + "='" + value + "'\n";
  auto text = platform::readFile(file);
  ASSERT_TRUE(text);
  // Comparing the whole text catches a file that is cut short, as well as a wrong or extra line.
  EXPECT_EQ(*text, written);
  for (const char* name : {"MZ_GATEWAY_URL", "MZ_OPEN_API_URL", "MZ_CHAT_API_URL", "MZ_CHAT_SOCKET_HOST",
                           "MZ_STATISTICS_URL", "MZ_CLOUD_UPLOAD_URL", "MZ_STATIC_FILE_URL", "MZ_MOBILE_WEB_URL",
                           "MZ_LOCAL_PLATFORM_URL"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(env(name).find("127.0.0.1"), std::string::npos);
  }
  // The client's configuration holds the port as a number and the environment as text; both must
  // name the same socket.
  EXPECT_EQ(config.chatSocketPort, std::stoi(env("MZ_CHAT_SOCKET_PORT")));
}

// A second platform on the same env file would replace the file the first one's clients read.
TEST(EnvFileLock, ASecondPlatformOnTheSameEnvFileIsRefused) {
  const auto file = mztest::TestEnvironment::home() / "platform.env";
  // The lock lasts as long as the value in this result, so the variable has to stay alive while
  // the second try is made.
  auto first = localplatform::lockEnvFile(file);
  ASSERT_TRUE(first) << first.error().describe();
  auto second = localplatform::lockEnvFile(file);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().message, "another local platform is running with the env file " + file.string() +
                                        "; stop it first, or give this one another --env-file");
  // The lock belongs to one file: another name in the same folder is free. This lock is a
  // temporary and ends with the statement.
  EXPECT_TRUE(localplatform::lockEnvFile(mztest::TestEnvironment::home() / "other.env"));
  { auto released = std::move(first).value(); }
  // Moving the lock into the inner block's variable ended it at the closing brace, so the same
  // file can be locked again.
  EXPECT_TRUE(localplatform::lockEnvFile(file)) << "free again once the first one ends";
}

}  // namespace
}  // namespace lptest
