/*
 * Tests logging in, refreshing, logging out and changing the password, with attention to what
 * happens to the two tokens in the keychain. A good reply is mapped to a token model, stored, and
 * then handed to the completion; a bad reply leaves the stored tokens as they were. Most tests use
 * the scripted transport and call settle() before reading results. The last one uses libcurl and a
 * local server, so it waits for the answer instead. The keychain and the client settings are
 * shared by the static services, so each test sets up what it relies on.
 */
#include <gtest/gtest.h>

#include "account/PLLoginService.h"
#include "account/PLModifyPasswordService.h"
#include "platform/foundation/Error.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/http/TestPlatformServer.h"

namespace {

using accounttest::AccountTest;
using nlohmann::json;
using platform::Error;

// Holds either the model or the error of the latest answer, never both, plus the number of
// answers. The completion from block() points back to this object, which therefore has to outlive
// the request.
struct LoginResult {
  int calls = 0;
  std::optional<PLLoginDataModel> model;
  std::optional<Error> error;
  void take(const platform::Result<PLLoginDataModel>& tokens) {
    ++calls;
    model = tokens ? std::optional(*tokens) : std::nullopt;
    error = tokens ? std::nullopt : std::optional(tokens.error());
  }
  PLLoginService::TokensCompletion block() {
    return {[this](const platform::Result<PLLoginDataModel>& tokens) { take(tokens); }, "tokens"};
  }
};

// Token replies carry their fields at the top level, without the "response" envelope that the
// other services in these tests use.
const json kTokens = {{"access_token", "new-access"}, {"refresh_token", "new-refresh"}, {"expires_in", 7200}};

// The order matters to callers: a handler that starts a request straight after login needs the new
// access token to be in the keychain already.
TEST_F(AccountTest, LoginSendsThePasswordGrantAndStoresBothTokensBeforeSuccess) {
  http->on("POST", "/gw/oauth/token/1.0.0/get").json(kTokens);
  LoginResult result;
  std::string accessSeenByHandler;
  PLLoginService::loginWithUserName("13800000000", "secret",
                                    {[&](const platform::Result<PLLoginDataModel>& tokens) {
                                       // Read inside the handler on purpose. Reading it after
                                       // settle() would pass even if the tokens were stored after
                                       // the handler ran.
                                       accessSeenByHandler = PLBaseAccountService::getAccessTokenFromKeychain();
                                       result.take(tokens);
                                     },
                                     "tokens"});
  mztest::settle();
  ASSERT_EQ(result.calls, 1);
  ASSERT_FALSE(result.error) << *result.error;
  EXPECT_EQ(result.model->access_token, "new-access");
  EXPECT_EQ(result.model->expires_in, 7200);
  EXPECT_EQ(accessSeenByHandler, "new-access");
  EXPECT_EQ(PLBaseAccountService::getRefreshTokenFromKeychain(), "new-refresh");

  const auto sent = requestsTo("/gw/oauth/token/1.0.0/get");
  ASSERT_EQ(sent.size(), 1u);
  // The whole map is compared, so an additional parameter fails the test as surely as a missing
  // one. The client values and the device id come from the configuration made in SetUp().
  const std::map<std::string, std::string> expected = {
      {"username", "13800000000"}, {"password", "secret"},    {"client_id", accounttest::kClientId},
      {"grant_type", "password"},  {"device_id", "device-1"}, {"client_secret", accounttest::kClientSecret}};
  EXPECT_EQ(sent[0].parameters(), expected);  // no access_token on the token endpoint
}

// Replaces the client that SetUp() configured. Empty optional values are left out of the request
// altogether and not sent as blank parameters.
TEST_F(AccountTest, LoginLeavesOutAnEmptyDeviceIdAndClientSecret) {
  PLLoginService::setClientID(accounttest::kClientId, "", "");
  http->on("POST", "/gw/oauth/token/1.0.0/get").json(kTokens);
  LoginResult result;
  PLLoginService::loginWithUserName("u", "p", result.block());
  mztest::settle();
  const auto params = requestsTo("/gw/oauth/token/1.0.0/get").at(0).parameters();
  EXPECT_FALSE(params.count("device_id"));
  EXPECT_FALSE(params.count("client_secret"));
}

// Missing arguments are answered inside the call with code 100001, and the returned task is null.
TEST_F(AccountTest, ArgumentErrorsAnswerAtOnceAndSendNothing) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<platform::HttpTask>(PLLoginService::TokensCompletion)> call;
    const char* message;
  };
  // An empty client id on login gives the user name and password message, while a refresh has its
  // own text for it. The refresh without arguments fails because this test stores no refresh
  // token.
  const std::vector<Case> cases = {
      {"empty password", [](auto b) { return PLLoginService::loginWithUserName("u", "", b); }, "用户名或密码不能为空"},
      {"empty user", [](auto b) { return PLLoginService::loginWithUserName("", "p", b); }, "用户名或密码不能为空"},
      {"empty client id", [](auto b) { return PLLoginService::loginWithUserName("u", "p", "", "s", b); },
       "用户名或密码不能为空"},
      {"no refresh token stored", [](auto b) { return PLLoginService::refreshAccessTokenWithResultBlock(b); },
       "token不能为空"},
      {"refresh without client",
       [](auto b) { return PLLoginService::refreshAccessTokenWithRefreshToken("r", "", "", b); }, "clientId不能为空"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoginResult result;
    EXPECT_FALSE(c.call(result.block()));
    ASSERT_EQ(result.calls, 1);  // synchronously
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, 100001);
    EXPECT_EQ(result.error->message, c.message);
  }
  // Lets queued work run first, so the empty request list shows that nothing was sent later
  // either.
  mztest::settle();
  EXPECT_TRUE(http->requests().empty());
}

// A failed refresh must not cost the user the session: whatever is wrong with the reply, both old
// tokens stay in the keychain.
TEST_F(AccountTest, RejectedOrMalformedTokenRepliesKeepTheStoredTokens) {
  struct Case {
    const char* name;
    json reply;
    std::string domain;
    std::int64_t code;
    std::string message;  // empty: not checked
    // Expected value of serverResponse, which is true for a refusal with the server's own code and
    // false for errors made up on this side.
    bool server;
  };
  const std::vector<Case> cases = {
      {"server refusal",
       {{"error_response", {{"code", 21330}, {"msg", "密码错误"}}}},
       Error::kURLDomain,
       21330,
       "密码错误",
       true},
      {"refusal without code",
       {{"error_response", {{"msg", ""}}}},
       Error::kURLDomain,
       -100001,
       "服务器请求错误",
       false},
      {"no refresh token",
       {{"access_token", "a"}, {"expires_in", 1}},
       platform::kJsonMappingDomain,
       platform::kJsonMissingKey,
       "",
       false},
      {"wrong type",
       {{"access_token", {{"x", 1}}}, {"refresh_token", "r"}, {"expires_in", 1}},
       platform::kJsonMappingDomain,
       platform::kJsonWrongType,
       "",
       false},
      {"not an object", json::array({1, 2}), platform::kJsonMappingDomain, platform::kJsonNotAnObject, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Stored anew for each case, so a token overwritten by one case cannot mislead the next.
    PLBaseAccountService::setAccessTokenToKeychain("old-access");
    PLBaseAccountService::setRefreshTokenToKeychain("old-refresh");
    mztest::ScriptedHttp scripted;
    scripted->on("POST", "/gw/oauth/token/1.0.0/refresh").json(c.reply);
    LoginResult result;
    PLLoginService::refreshAccessTokenWithResultBlock(result.block());
    mztest::settle();
    ASSERT_EQ(result.calls, 1);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, c.domain);
    EXPECT_EQ(result.error->code, c.code);
    if (!c.message.empty()) {
      EXPECT_EQ(result.error->message, c.message);
    }
    EXPECT_EQ(result.error->serverResponse, c.server);
    EXPECT_FALSE(result.model);
    EXPECT_EQ(PLBaseAccountService::getAccessTokenFromKeychain(), "old-access");
    EXPECT_EQ(PLBaseAccountService::getRefreshTokenFromKeychain(), "old-refresh");
    // The caller passes no token, so this shows that the service took it from the keychain.
    EXPECT_EQ(scripted->requests().at(0).parameters().at("refresh_token"), "old-refresh");
  }
}

// Who stores the tokens depends on the overload. The long form, with an explicit client, leaves
// that to its caller; the short form stores them itself, even when the handler is empty.
TEST_F(AccountTest, ShortFormsStoreTokensWithoutAHandlerLongFormsDoNot) {
  http->on("POST", "/gw/oauth/token/1.0.0/get").json(kTokens);
  PLLoginService::loginWithUserName("u", "p", "c", "", {});
  mztest::settle();
  // Still empty after a good reply. The request count at the end confirms that this login was
  // really sent.
  EXPECT_EQ(PLBaseAccountService::getAccessTokenFromKeychain(), "");
  PLLoginService::loginWithUserName("u", "p", {});
  mztest::settle();
  EXPECT_EQ(PLBaseAccountService::getAccessTokenFromKeychain(), "new-access");
  EXPECT_EQ(requestsTo("/gw/oauth/token/1.0.0/get").size(), 2u);
}

// The push token is withdrawn first because that request needs the access token, which is gone
// after the deletion. Being offline must not keep the user signed in, so both tokens are deleted
// although the request fails, and the caller still gets the connection error.
TEST_F(AccountTest, LogoutWithdrawsThePushTokenThenDeletesBothTokensEvenOffline) {
  PLBaseAccountService::setAccessTokenToKeychain("acc");
  PLBaseAccountService::setRefreshTokenToKeychain("ref");
  http->on("POST", "/gw/oauthentry/mzvpartner.app.active/1.0.0/delete").fail(Error::kCannotConnect, "offline");
  std::optional<Error> error;
  int calls = 0;
  PLLoginService::logoutWithRemoveTokenWithResultBlock({[&](const platform::Result<json>& reply) {
                                                          ++calls;
                                                          if (!reply) error = reply.error();
                                                        },
                                                        "logout"});
  mztest::settle();
  ASSERT_EQ(calls, 1);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, Error::kCannotConnect);
  // Proves the order: the request could not carry "acc" if the keychain had been emptied first.
  EXPECT_EQ(requestsTo("/gw/oauthentry/mzvpartner.app.active/1.0.0/delete").at(0).parameters().at("access_token"),
            "acc");
  EXPECT_EQ(PLBaseAccountService::getAccessTokenFromKeychain(), "");
  EXPECT_EQ(PLBaseAccountService::getRefreshTokenFromKeychain(), "");
}

// Without a stored token the request is still sent, just without the access_token parameter, and
// it is left to the server to judge it.
TEST_F(AccountTest, TokenEntryCarriesTheAccessTokenOnlyWhenOneIsStored) {
  http->on("POST", "/gw/oauthentry/mzvpartner.account.password/1.0.0/update")
      .json({{"response", {{"is_success", true}}}});
  // Settles inside the helper, so the first request is finished before the test stores a token for
  // the second.
  auto change = [] {
    PLModifyPasswordService::modifyPasswordWithOldPassword("a", "b", {[](const platform::Result<json>&) {}, "change"});
    mztest::settle();
  };
  change();
  PLBaseAccountService::setAccessTokenToKeychain("acc");
  change();
  const auto sent = requestsTo("/gw/oauthentry/mzvpartner.account.password/1.0.0/update");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_FALSE(sent[0].parameters().count("access_token"));
  EXPECT_EQ(sent[1].parameters().at("access_token"), "acc");
  EXPECT_EQ(sent[1].parameters().at("old_password"), "a");
}

// Despite its name, the check returns true when the client is filled in and false once the id is
// empty.
TEST_F(AccountTest, ClientIdCheckAndTheSingleLoginStub) {
  EXPECT_TRUE(PLLoginService::checkClientIDAndSecretIfIsEmpty());
  PLLoginService::setClientID("", "secret");
  EXPECT_FALSE(PLLoginService::checkClientIDAndSecretIfIsEmpty());
  int calls = 0;
  PLLoginService::limitTokenToLoginSingleCaseWithAccessToken(
      "a", {[&](const platform::Result<PLLoginDataModel>&) { ++calls; }, "single login"});
  mztest::settle();
  EXPECT_EQ(calls, 0);
}

// The whole road: libcurl to the loopback platform server and back.
TEST(LoginOverTheWire, TokensArriveThroughLibcurl) {
  // The server must exist before the configuration is made, since its address becomes the gateway
  // base.
  mztest::TestPlatformServer server;
  auto config = accounttest::testConfig();
  config.gatewayBase = server.baseUrl();
  // This test has no fixture, so it repeats the set-up itself, with the same configuration given
  // to both calls.
  MZServerConfig::set(config);
  ASSERT_TRUE(MZAccountStartup::configure(config, accounttest::kDeviceId));
  server.replyJson("/gw/oauth/token/1.0.0/get", kTokens);
  LoginResult result;
  PLLoginService::loginWithUserName("13800000000", "pw", result.block());
  // Real sockets answer at a time the run loop cannot predict, so the test runs the loop until the
  // completion has been called.
  ASSERT_TRUE(mztest::runUntil([&] { return result.calls == 1; }));
  ASSERT_FALSE(result.error) << *result.error;
  EXPECT_EQ(PLBaseAccountService::getAccessTokenFromKeychain(), "new-access");
  auto received = server.requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].param("grant_type"), "password");
  EXPECT_EQ(received[0].param("username"), "13800000000");
}

}  // namespace
