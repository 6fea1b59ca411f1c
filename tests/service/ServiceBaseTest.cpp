/*
 * Checks the concrete service classes, first with a fake session and a scripted transport, then
 * over libcurl against a loopback server. The fixture's SetUp installs the configuration, session
 * and signing function that the shared klass() objects read, so it has to run before a service is
 * used. Tests then start tasks through those objects and compare the deliveries in out with what
 * the session counted or the server saw. The second fixture repeats this setup and points the
 * three base addresses at its own server.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Files.h"
#include "service/MZAPIEntryService.h"
#include "service/MZBaseService.h"
#include "service/MZOauthEntryService.h"
#include "service/MZServerConfig.h"
#include "tests/service/TorvaneTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/http/ScriptedTransport.h"
#include "tests/support/http/TestPlatformServer.h"

using nlohmann::json;
using platform::Error;
using namespace std::chrono_literals;

namespace {

// The configuration, session and signing function are set through static calls and outlive a test.
// Setting them again before each test undoes changes such as the null session some tests install.
class ServiceBase : public testing::Test {
 protected:
  void SetUp() override {
    MZServerConfig config;
    config.gatewayBase = "http://gw.test";
    config.openApiBase = "http://open.test";
    config.chatApiBase = "http://chat.test";
    MZServerConfig::set(config);
    MZServiceEnvironment::setSession(session);
    // Adds two fixed fields to a copy of the parameters, so the signed result is predictable and
    // can be compared as a whole.
    MZServiceEnvironment::setSignedEntryBuilder([](const json& p) {
      json signed_ = p;
      signed_["app_id"] = "test-app-id";
      signed_["sign"] = "SIGN";
      return signed_;
    });
  }
  // Created with the fixture, before SetUp runs, so SetUp can hand it to the environment. The
  // tests keep this pointer to read and reset the count of token errors.
  std::shared_ptr<mztest::FakeSession> session = std::make_shared<mztest::FakeSession>();
  mztest::Deliveries out;
};

}  // namespace

// Checks which address and token each class derives from the configuration and the session. It
// then changes both after the klass() objects have been used, so neither value may be remembered
// from the first call.
TEST_F(ServiceBase, Hooks) {
  EXPECT_EQ(MZService::klass().baseURL(), "http://open.test/api/oauthentry");
  EXPECT_EQ(MZOauthEntryService::klass().baseURL(), "http://gw.test/gw/oauthentry");
  EXPECT_EQ(MZAPIEntryService::klass().baseURL(), "http://gw.test/gw/entry");
  EXPECT_EQ(MZBaseService::klass().baseURL(), "http://chat.test/mobile/api/");
  EXPECT_EQ(MZOauthEntryService::klass().token(), "tok");
  EXPECT_EQ(MZOauthEntryService::klass().basicParameters(), (json{{"access_token", "tok"}}));
  EXPECT_EQ(MZAPIEntryService::klass().basicParameters(), json::object()) << "the signed entry sends no token";
  EXPECT_EQ(MZAPIEntryService::buildParam({{"a", 1}}), (json{{"a", 1}, {"app_id", "test-app-id"}, {"sign", "SIGN"}}));
  MZServerConfig slashes = MZServerConfig::current();
  slashes.gatewayBase = "http://gw.test/";
  slashes.chatApiBase = "http://chat.test//";
  MZServerConfig::set(slashes);
  EXPECT_EQ(MZOauthEntryService::klass().baseURL(), "http://gw.test/gw/oauthentry");
  EXPECT_EQ(MZBaseService::klass().baseURL(), "http://chat.test/mobile/api/");
  // Without a session the token is empty, no access_token is added, not even an empty one, and
  // there is no folder to cache in.
  MZServiceEnvironment::setSession(nullptr);
  EXPECT_EQ(MZOauthEntryService::klass().token(), "");
  EXPECT_EQ(MZOauthEntryService::klass().basicParameters(), json::object());
  EXPECT_FALSE(MZOauthEntryService::klass().cacheRootFolder());
}

// Which codes count as token errors depends on the back end: 40009 and 40010 for the gateway
// classes, 10004 for the chat base. A code from the other group means nothing special, as the
// false rows show.
TEST_F(ServiceBase, TokenErrorCodesPerBase) {
  struct Case {
    const MZService* service;
    std::int64_t code;
    bool tokenError;
  };
  std::vector<Case> cases = {
      {&MZOauthEntryService::klass(), 40009, true}, {&MZOauthEntryService::klass(), 40010, true},
      {&MZAPIEntryService::klass(), 40010, true},   {&MZOauthEntryService::klass(), 10004, false},
      {&MZBaseService::klass(), 10004, true},       {&MZBaseService::klass(), 40009, false},
      {&MZBaseService::klass(), 0, false},          {&MZService::klass(), 40009, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.service->baseURL() + " " + std::to_string(c.code));
    // Reset for each case, because the session is shared by the whole table. Both methods run
    // before the count is read, so 1 means that the pair together reported a single time.
    session->tokenErrorReports = 0;
    EXPECT_EQ(c.service->isTokenError(c.code), c.tokenError);
    EXPECT_EQ(c.service->checkTokenError(c.code), c.tokenError);
    EXPECT_EQ(session->tokenErrorReports, c.tokenError ? 1 : 0);
  }
}

// A token error reaches the session once per reply, and the caller still hears the error.
TEST_F(ServiceBase, TokenErrorsReachTheSessionOncePerReply) {
  struct Case {
    std::string name;
    const MZService* service;
    std::string path;
    json reply;
    std::int64_t code;  // 0: success
    int reports;
  };
  // The gateways wrap errors in error_response, while the chat replies carry code at the top
  // level. The signed entry case sends its code as the text "40009" and expects the number 40009.
  // The 40009 from chat is an error for the caller, but the session must not hear of it.
  std::vector<Case> cases = {
      {"gateway 40010",
       &MZOauthEntryService::klass(),
       "/gw/oauthentry/a",
       {{"error_response", {{"code", 40010}, {"msg", "x"}}}},
       40010,
       1},
      {"gateway success", &MZOauthEntryService::klass(), "/gw/oauthentry/a", {{"response", 1}}, 0, 0},
      {"signed entry 40009",
       &MZAPIEntryService::klass(),
       "/gw/entry/a",
       {{"error_response", {{"code", "40009"}}}},
       40009,
       1},
      {"chat 40009 is no token error",
       &MZBaseService::klass(),
       "/mobile/api/a",
       {{"code", 40009}, {"msg", "x"}},
       40009,
       0},
      {"chat 10004", &MZBaseService::klass(), "/mobile/api/a", {{"code", 10004}}, 10004, 1},
      {"chat code 0", &MZBaseService::klass(), "/mobile/api/a", {{"code", 0}, {"data", {{"x", 1}}}}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scripted transport for each case, since several cases answer the same path with
    // different replies.
    mztest::ScriptedHttp http;
    http->on("POST", c.path).json(c.reply);
    session->tokenErrorReports = 0;
    out.calls.clear();
    c.service->startDataTaskWithParameters({}, "a", PLCachePolicy::kStoreReply, out.completion());
    mztest::settle();
    ASSERT_EQ(out.calls.size(), 1u);
    EXPECT_EQ(session->tokenErrorReports, c.reports);
    if (c.code == 0) {
      EXPECT_FALSE(out.last().error);
    } else {
      ASSERT_TRUE(out.last().error);
      EXPECT_EQ(out.last().error->code, c.code);
    }
  }
}

// A stored reply may hold an old token error, and delivering it must not count against the session
// now in use. The route is held, so the one delivery can only come from the cache.
TEST_F(ServiceBase, CachedDeliveriesAndCancelsReportNothing) {
  mztest::ScriptedHttp http;
  http->on("POST", "/gw/oauthentry/a").hold();
  auto& gateway = MZOauthEntryService::klass();
  auto req = gateway.requestWithParameters({}, "a", "POST").value();
  // Stored by hand under a request with the same parameters, path and method as the call below, so
  // that the lookup finds it.
  ASSERT_TRUE(gateway.cacheResponse({{"error_response", {{"code", 40010}}}}, req).ok());
  auto task = gateway.startDataTaskWithParameters({}, "a", PLCachePolicy::kDeliverAnyStored, out.completion());
  // Checked before the loop has run: the stored reply is delivered inside the start call.
  ASSERT_EQ(out.calls.size(), 1u);
  task->cancel();
  mztest::settle();
  EXPECT_EQ(out.calls.size(), 1u);
  EXPECT_EQ(session->tokenErrorReports, 0);
}

// ---- The real road: libcurl to the loopback platform server, for each base ----

namespace {

// Changes nothing but the time-out of the given class, to 0.3 seconds, so the time-out test uses
// the class's real address and parameters without a long wait.
template <class Base>
class QuickTimeout : public Base {
 public:
  double timeOutInterval() const override { return 0.3; }
};

// service and quick are plain pointers that own nothing; they point to objects that live as long
// as the program. prefix is the path the server sees before the API path.
struct BaseCase {
  std::string name;
  const MZService* service;
  const MZService* quick;
  std::string prefix;
};

class ServiceBaseRoad : public ServiceBase {
 protected:
  void SetUp() override {
    // Runs first because it also sets a configuration, with hosts that are made up; the server's
    // address has to replace it. The session and the signing function from it stay in use.
    ServiceBase::SetUp();
    MZServerConfig config;
    config.gatewayBase = server.baseUrl();
    config.openApiBase = server.baseUrl();
    config.chatApiBase = server.baseUrl();
    MZServerConfig::set(config);
  }
  // Runs the loop until at least this many deliveries are in, for ten seconds at most. Old
  // deliveries count too, so tests that loop clear out.calls before each start.
  void wait(std::size_t calls) {
    ASSERT_TRUE(mztest::runUntil([&] { return out.calls.size() >= calls; }, 10s));
  }
  std::vector<BaseCase> bases() {
    // Static, so the pointers in the returned table stay valid after this function has ended.
    static QuickTimeout<MZOauthEntryService> gateway;
    static QuickTimeout<MZAPIEntryService> signedEntry;
    static QuickTimeout<MZBaseService> chat;
    return {{"token entry", &MZOauthEntryService::klass(), &gateway, "/gw/oauthentry/"},
            {"signed entry", &MZAPIEntryService::klass(), &signedEntry, "/gw/entry/"},
            {"chat back end", &MZBaseService::klass(), &chat, "/mobile/api/"}};
  }
  mztest::TestPlatformServer server;
};

}  // namespace

// Sends a title with Chinese characters and an ampersand through a real form body. Unescaped, the
// "&" would end the field early, so the server must read back exactly the text that was sent. The
// stored reply is then compared with the delivered one.
TEST_F(ServiceBaseRoad, FormBody) {
  for (const auto& b : bases()) {
    SCOPED_TRACE(b.name);
    out.calls.clear();
    json params = {{"title", "新品 & more"}};
    // The signed entry identifies the caller by signature instead of a token, so its parameters go
    // through buildParam before the call.
    if (b.service == &MZAPIEntryService::klass()) params = MZAPIEntryService::buildParam(params);
    b.service->startDataTaskWithParameters(params, "mzv.item/1.0.0/get", PLCachePolicy::kStoreReply, out.completion());
    wait(1);
    ASSERT_FALSE(out.last().error) << *out.last().error;
    ASSERT_TRUE(out.last().task);
    const auto seen = server.requests().back();
    EXPECT_EQ(seen.path, b.prefix + "mzv.item/1.0.0/get");
    EXPECT_EQ(seen.param("title"), "新品 & more");
    // The helper gives an empty text for the signed entry, where no token is sent.
    EXPECT_EQ(seen.param("access_token"), b.service == &MZAPIEntryService::klass() ? "" : "tok");
    auto stored = b.service->cachedResponseForRequest(out.last().task->originalRequest());
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, *out.last().response.object());
  }
}

// A reply that came by way of a redirect answers another address: it is delivered, never stored
// under the original request.
TEST_F(ServiceBaseRoad, ARedirectedReplyIsNotStoredUnderTheOriginalRequest) {
  // A 307 makes the client repeat the request with the same method and body, so the POST reaches
  // the new path and gets a normal reply.
  server.redirect("/gw/oauthentry/old", 307, "/gw/oauthentry/new");
  MZOauthEntryService::klass().startDataTaskWithParameters({{"id", 1}}, "old", PLCachePolicy::kStoreReply, out.completion());
  wait(1);
  ASSERT_FALSE(out.last().error) << *out.last().error;
  EXPECT_EQ(server.requests().back().path, "/gw/oauthentry/new");
  EXPECT_FALSE(MZOauthEntryService::klass().cachedResponseForRequest(out.last().task->originalRequest()));
}

// Runs the same upload against all three bases and looks at it from both ends: the fields and file
// the server decoded, and the bytes the progress object counted.
TEST_F(ServiceBaseRoad, MultipartBody) {
  for (const auto& b : bases()) {
    SCOPED_TRACE(b.name);
    out.calls.clear();
    std::shared_ptr<platform::Progress> progress;
    json params = {{"kind", "avatar"}};
    if (b.service == &MZAPIEntryService::klass()) params = MZAPIEntryService::buildParam(params);
    b.service->startUploadTaskWithParameters(
        params, "upload",
        [](platform::MultipartForm& f) {
          f.appendPartWithFileData(std::string(5000, 'j'), "file", "a.jpg", "image/jpeg");
        },
        &progress, out.completion());
    wait(1);
    ASSERT_FALSE(out.last().error) << *out.last().error;
    const auto seen = server.requests().back();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.param("kind"), "avatar");
    // The file is looked up by its field name, so the test does not depend on its position among
    // the parts.
    bool hasFile = false;
    for (const auto& f : seen.files) {
      if (f.name == "file") {
        hasFile = true;
        EXPECT_EQ(f.fileName, "a.jpg");
        EXPECT_EQ(f.contentType, "image/jpeg");
        EXPECT_EQ(f.content.size(), 5000u);
      }
    }
    EXPECT_TRUE(hasFile);
    ASSERT_TRUE(progress);
    // The file alone is 5000 bytes; the count has to be higher because the part headers, the
    // boundaries and the other fields are sent as well.
    EXPECT_GT(progress->completedUnitCount(), 5000);
  }
}

// The server accepts the request but does not answer, so the 0.3 second limit has to end it. The 5
// second bound leaves room for a slow machine and is still well below the 30 seconds the probe in
// the request tests uses.
TEST_F(ServiceBaseRoad, TimeOut) {
  for (const auto& b : bases()) {
    SCOPED_TRACE(b.name);
    out.calls.clear();
    server.stall(b.prefix + "slow");
    auto started = std::chrono::steady_clock::now();
    b.quick->startDataTaskWithParameters({}, "slow", PLCachePolicy::kStoreReply, out.completion());
    wait(1);
    ASSERT_TRUE(out.last().error);
    EXPECT_EQ(out.last().error->code, Error::kTimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  }
}

// Sends each kind of broken reply to each base and expects one error and an empty cache, although
// storing was asked for.
TEST_F(ServiceBaseRoad, BrokenRepliesAreClearErrorsAndNeverCached) {
  struct Reply {
    std::string name;
    int status;
    std::string type, body;
    std::int64_t code;
  };
  // The expected code shows which stage refuses the reply. Text that is not JSON fails in
  // decoding; [1] decodes but is not an object, so it gets -100001 later; the 503 is refused for
  // its status although its body would be valid.
  std::vector<Reply> replies = {
      {"html page", 200, "text/html", "<html>维护中</html>", Error::kCannotDecodeContent},
      {"broken json", 200, "application/json", R"({"response":)", Error::kCannotDecodeContent},
      {"empty body", 200, "application/json", "", Error::kCannotDecodeContent},
      {"json array", 200, "application/json", "[1]", -100001},
      {"server error status", 503, "application/json", R"({"response":1})", Error::kBadServerResponse},
  };
  for (const auto& b : bases()) {
    for (const auto& r : replies) {
      SCOPED_TRACE(b.name + ": " + r.name);
      out.calls.clear();
      server.replyRaw(b.prefix + "broken", r.status, r.type, r.body);
      b.service->startDataTaskWithParameters({}, "broken", PLCachePolicy::kStoreReply, out.completion());
      wait(1);
      // wait() is content with one or more deliveries, so the exact count is checked here.
      EXPECT_EQ(out.calls.size(), 1u);
      ASSERT_TRUE(out.last().error);
      EXPECT_EQ(out.last().error->code, r.code);
      // The flag is for errors that the server itself reported in a readable reply, which none of
      // these are.
      EXPECT_FALSE(out.last().error->serverResponse);
      EXPECT_FALSE(b.service->cacheForRequest(out.last().task->originalRequest()));
    }
  }
  // Here the connection ends without a reply, so there is no status or body to judge and the code
  // must name the lost connection.
  server.closeConnection("/gw/oauthentry/closed");
  out.calls.clear();
  MZOauthEntryService::klass().startDataTaskWithParameters({}, "closed", 0, out.completion());
  wait(1);
  ASSERT_TRUE(out.last().error);
  EXPECT_EQ(out.last().error->code, Error::kNetworkConnectionLost);
}

// With no session the gateway call carries no token, and the signed entry is called without
// buildParam, so the server refuses both. Its code and message must reach the caller unchanged,
// with serverResponse set, unlike the broken replies above.
TEST_F(ServiceBaseRoad, CannedServerErrorsCarryTheServerText) {
  MZServiceEnvironment::setSession(nullptr);
  MZOauthEntryService::klass().startDataTaskWithParameters({}, "mzv.item/1.0.0/get", 0, out.completion());
  MZAPIEntryService::klass().startDataTaskWithParameters({}, "mzv.item/1.0.0/get", 0, out.completion());
  wait(2);
  for (const auto& d : out.calls) {
    ASSERT_TRUE(d.error);
    EXPECT_TRUE(d.error->serverResponse);
  }
  EXPECT_EQ(out.calls[0].error->code, 40009);
  EXPECT_EQ(out.calls[0].error->message, "access_token is missing");
  EXPECT_EQ(out.calls[1].error->code, 40001);
}
