/*
 * Sends signed calls, token calls and statistics pings through libcurl to a local server and
 * checks what arrives there. The fixture points both the gateway and the statistics base at that
 * server before configuring the account library. As answers come over real sockets, each test runs
 * the loop until its completion or a stored flag reports the end. The server's own replies matter
 * too: it echoes parameters on an unscripted path and refuses token calls that carry no token.
 */
#include <gtest/gtest.h>

#include "account/MZKeyChainController.h"
#include "account/PLIdentifyingCodeService.h"
#include "account/PLPushRegisterService.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/http/TestPlatformServer.h"
#include "account/MZTrackingPings.h"

namespace {

using nlohmann::json;

// Each account base and the statistics pings over libcurl to the loopback platform server.
class OverTheWire : public ::testing::Test {
 protected:
  // The server is a member, so it is constructed before SetUp() runs and its address is known by
  // then.
  void SetUp() override {
    auto config = accounttest::testConfig();
    config.gatewayBase = server.baseUrl();
    config.statisticsBase = server.baseUrl();
    MZServerConfig::set(config);
    ASSERT_TRUE(MZAccountStartup::configure(config, accounttest::kDeviceId));
  }
  mztest::TestPlatformServer server;
};

// Only the time path is scripted. That leaves the second request to the server's default answer,
// which shows what really crossed the wire, including the token made from the scripted second.
TEST_F(OverTheWire, SignedEntryCallsArriveSigned) {
  server.replyJson("/gw/entry/mzv.utility.time/1.0.0/get", {{"response", {{"stamp_second", 1767225600}}}});
  int calls = 0;
  std::optional<platform::Error> error;
  json sent;
  PLIdentifyingCodeService::sendIdentifyingCodeWithMobile("13800000000", "reg",
                                                          {[&](const platform::Result<json>& r) {
                                                             ++calls;
                                                             if (r) sent = *r;
                                                             if (!r) error = r.error();
                                                           },
                                                           "SMS code"});
  ASSERT_TRUE(mztest::runUntil([&] { return calls == 1; }));
  ASSERT_FALSE(error) << *error;
  // The server echoes what it received on the unscripted send path.
  EXPECT_EQ(sent["echo"]["sms_token"], "f5e993dc8e213e5b5b00cbd1b9132076");
  EXPECT_EQ(sent["echo"]["app_id"], accounttest::kAppId);
  EXPECT_EQ(sent["echo"]["sign"].get<std::string>().size(), 32u);
}

// Nothing is scripted here: the server itself answers 40009 to a call without an access token and
// accepts one with it.
TEST_F(OverTheWire, TokenEntryNeedsTheStoredToken) {
  struct Case {
    const char* name;
    const char* token;
    std::optional<std::int64_t> code;
  };
  for (const auto& c : std::vector<Case>{{"signed out", "", 40009}, {"signed in", "acc", std::nullopt}}) {
    SCOPED_TRACE(c.name);
    // Storing an empty text stands for being signed out, so both cases run through the same code.
    PLBaseAccountService::setAccessTokenToKeychain(c.token);
    int calls = 0;
    std::optional<platform::Error> error;
    PLPushRegisterService::clearPushTokenWithResultBlock({[&](const platform::Result<json>& r) {
                                                            ++calls;
                                                            if (!r) error = r.error();
                                                          },
                                                          "push token withdrawn"});
    ASSERT_TRUE(mztest::runUntil([&] { return calls == 1; }));
    // Turns "no error" into an empty optional, so one comparison covers both the refused and the
    // accepted call.
    EXPECT_EQ(error ? std::optional<std::int64_t>(error->code) : std::nullopt, c.code);
  }
}

TEST_F(OverTheWire, PingsAreGetsAnsweredWithAGif) {
  // The length is given because the data contains zero bytes. Without it the string would end at
  // the first one, after 7 of the 10 bytes.
  const std::string gif("GIF89a\x01\x00\x01\x00", 10);
  server.replyRaw("/1.gif", 200, "image/gif", gif);
  server.replyRaw("/v1/app", 200, "image/gif", gif);
  // Empty until the launch ping is answered, which lets the wait below tell "no answer yet" from
  // "succeeded".
  std::optional<bool> failed;
  MZTrackingPings::sendLaunchInfoWithBlock({[&](const platform::Result<void>& sent) { failed = !sent; }, "launch"});
  ASSERT_TRUE(mztest::runUntil([&] { return failed.has_value(); }));
  EXPECT_FALSE(*failed);
  // The second ping's success is what marks the first launch as reported.
  ASSERT_TRUE(mztest::runUntil([] { return platform::UserDefaults::standard().boolValue("FirstLaunch"); }));
  auto received = server.requests();
  // Exactly two requests: one for each ping, with no repeats.
  ASSERT_EQ(received.size(), 2u);
  for (const auto& r : received) {
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.param("device_id"), MZTrackingPings::getIDFV());
  }
}

}  // namespace
