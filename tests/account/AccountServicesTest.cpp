/*
 * Drives the text-message code, push registration and account registration services against a
 * scripted HTTP transport, then checks the completion and the parameters that were sent. Replies
 * are scripted first, the service is called, and mztest::settle() lets the queued work run before
 * the checks read the results. Refusals for bad arguments differ: they reach the completion before
 * the call returns and put nothing on the transport. The stored access token is shared state that
 * decides which push entry is used, so the order of storing it and calling the service matters.
 */
#include <gtest/gtest.h>

#include "account/PLIdentifyingCodeService.h"
#include "account/PLPushRegisterService.h"
#include "account/PLPushRegisterWithoutTokenService.h"
#include "account/PLRegisterService.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using accounttest::AccountTest;
using nlohmann::json;
using platform::Error;

// Keeps the latest outcome of a completion and counts its runs, so a test can tell "not answered"
// (calls is 0) from "answered twice". The completion from block() holds a pointer to this object,
// so the object must stay alive until the call has been answered.
struct JsonResult {
  int calls = 0;
  json result;
  std::optional<Error> error;
  PLResultCompletion<json> block() {
    return {[this](const platform::Result<json>& r) {
              ++calls;
              // Both fields are rewritten on each run: a failure resets the result to JSON null
              // and a success clears the error, so nothing from an earlier answer lingers.
              result = r ? *r : json();
              error = r ? std::nullopt : std::optional(r.error());
            },
            "reply"};
  }
};

constexpr const char* kTimePath = "/gw/entry/mzv.utility.time/1.0.0/get";
constexpr const char* kSendPath = "/gw/entry/mzv.auth.sms/1.0.0/send";

// Sending a code takes two requests in a fixed order: the server's time is fetched first, because
// the token in the second request is derived from that time cut to the minute.
TEST_F(AccountTest, SmsCodeCarriesTheTokenOfTheServerMinute) {
  struct Case {
    const char* name;
    json time;
    const char* timeText;
    const char* token;  // md5 of salt + time text + mobile + biz, computed outside the program
  };
  // The first two stamps are 59 seconds apart and fall in the same minute, so both give
  // 202601010800 and the same token. A reply without a stamp counts as second 0, which is 08:00 on
  // 1 January 1970 in Shanghai, hence 197001010800.
  const std::vector<Case> cases = {
      // 1767225600 is 2026-01-01 08:00 in Shanghai.
      {"number", {{"response", {{"stamp_second", 1767225600}}}}, "202601010800", "f5e993dc8e213e5b5b00cbd1b9132076"},
      {"numeric text, same minute",
       {{"response", {{"stamp_second", "1767225659"}}}},
       "202601010800",
       "f5e993dc8e213e5b5b00cbd1b9132076"},
      {"no stamp", {{"response", json::object()}}, "197001010800", "817e91edf762a99186ae7a55671ef888"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scripted transport for each case keeps its request list separate, so the count of two
    // below covers this case alone.
    mztest::ScriptedHttp scripted;
    scripted->on("POST", kTimePath).json(c.time);
    scripted->on("POST", kSendPath).json({{"response", {{"is_success", true}}}});
    JsonResult result;
    auto task = PLIdentifyingCodeService::sendIdentifyingCodeWithMobile("13800000000", "reg", result.block());
    EXPECT_TRUE(task);
    mztest::settle();
    ASSERT_EQ(result.calls, 1);
    EXPECT_FALSE(result.error);
    // The completion gets the contents of "response", without the envelope around it. The push
    // registration below hands over the whole reply instead.
    EXPECT_EQ(result.result, json({{"is_success", true}}));
    const auto requests = scripted->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, kTimePath);
    EXPECT_TRUE(requests[0].parameters().count("sign"));
    const auto sent = requests[1].parameters();
    EXPECT_EQ(sent.at("sms_token"), c.token);
    // The text joins a fixed prefix, the minute, the mobile and the biz with no separators, as in
    // qbt_app_ios20260101080013800000000reg for the first case.
    EXPECT_EQ(sent.at("app_time"), std::string("qbt_app_ios") + c.timeText + "13800000000reg");
    EXPECT_EQ(sent.at("send_times"), "0");
    EXPECT_EQ(sent.at("biz"), "reg");
    EXPECT_TRUE(sent.count("sign"));
    // This entry is authorised by a signature, so no access token goes with it.
    EXPECT_FALSE(sent.count("access_token"));
  }
  // One minute later the text must change: 1767225660 is 08:01, so a token is bound to its minute.
  EXPECT_NE(PLIdentifyingCodeService::smsTimeText(1767225600 + 60), "202601010800");
}

// When the time call is refused, its error reaches the caller with its code unchanged and the send
// request is never made, since there is no server minute to build a token from.
TEST_F(AccountTest, SmsCodeStopsAtAFailedTimeCall) {
  http->on("POST", kTimePath).json({{"error_response", {{"code", 50000}, {"msg", "忙"}}}});
  JsonResult result;
  PLIdentifyingCodeService::sendIdentifyingCodeWithMobile("13800000000", "reg", result.block());
  mztest::settle();
  ASSERT_EQ(result.calls, 1);
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 50000);
  EXPECT_TRUE(requestsTo(kSendPath).empty());
}

TEST_F(AccountTest, AccountServiceRefusals) {
  struct Case {
    const char* name;
    // Returns the running task, or null when the arguments are refused and there is nothing to
    // cancel.
    std::function<std::shared_ptr<platform::HttpTask>(PLResultCompletion<json>)> call;
    const char* message;
  };
  // The first case lacks both values yet expects the biz message, which fixes the order of the
  // checks: biz before mobile.
  const std::vector<Case> cases = {
      {"sms without biz and mobile",
       [](auto b) { return PLIdentifyingCodeService::sendIdentifyingCodeWithMobile("", "", b); }, "biz不能为空"},
      {"sms without mobile",
       [](auto b) { return PLIdentifyingCodeService::sendIdentifyingCodeWithMobile("", "reg", b); },
       "手机号码不能为空"},
      {"verify without code", [](auto b) { return PLIdentifyingCodeService::verifyIdentifyCode("", "138", "reg", b); },
       "手机号码或者验证码不能为空"},
      {"push without device token",
       [](auto b) {
         return PLPushRegisterWithoutTokenService::registerToPushWithAppVersion("4.0.0", "", "apns", "c", b);
       },
       "信息不能为空"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JsonResult result;
    EXPECT_FALSE(c.call(result.block()));
    // No settle() has run yet, so a count of 1 proves that the refusal is delivered inside the
    // call itself.
    ASSERT_EQ(result.calls, 1);
    EXPECT_EQ(result.error->code, 100001);
    EXPECT_EQ(result.error->message, c.message);
  }
  // Registration answers with a PLRegisterModel and not with JSON, so its refusal cannot share the
  // table above.
  std::optional<Error> registerError;
  PLRegisterService::registerWithMobile(
      "138", "", "n", {[&](const platform::Result<PLRegisterModel>& r) { registerError = r.error(); }, "account"});
  EXPECT_EQ(registerError->message, "信息不能为空");
  // Gives a wrongly queued request the chance to reach the transport; without this the empty list
  // would prove little.
  mztest::settle();
  EXPECT_TRUE(http->requests().empty());
}

// Covers the signed-in branch: having an access token does not excuse an empty device token.
TEST_F(AccountTest, PushTokenWithAStoredTokenAndEmptyDeviceTokenIsRefused) {
  PLBaseAccountService::setAccessTokenToKeychain("acc");
  JsonResult result;
  EXPECT_FALSE(PLPushRegisterService::registerToPushWithAppVersion("4.0.0", "", "c", result.block()));
  EXPECT_EQ(result.error->message, "信息不能为空");
  mztest::settle();
  EXPECT_TRUE(http->requests().empty());
}

// The same call goes to the signed entry while no access token is stored and to the oauth entry
// once one is. The first request is settled before the token is stored, so the two cannot be
// confused.
TEST_F(AccountTest, PushTokenGoesToTheEntryThatFitsTheSignIn) {
  http->on("POST", "/gw/entry/mzvpartner.app.active/1.0.0/set").json({{"response", {{"is_success", true}}}});
  http->on("POST", "/gw/oauthentry/mzvpartner.app.active/1.0.0/set").json({{"response", {{"is_success", true}}}});
  JsonResult signedOut, signedIn;
  PLPushRegisterService::registerToPushWithAppVersion("4.0.0", "dev", "xelmaranthos", signedOut.block());
  mztest::settle();
  PLBaseAccountService::setAccessTokenToKeychain("acc");
  PLPushRegisterService::registerToPushWithAppVersion("4.0.0", "dev", "xelmaranthos", signedIn.block());
  mztest::settle();
  EXPECT_EQ(signedOut.result, json({{"response", {{"is_success", true}}}}));
  const auto entry = requestsTo("/gw/entry/mzvpartner.app.active/1.0.0/set").at(0).parameters();
  EXPECT_TRUE(entry.count("sign"));
  EXPECT_FALSE(entry.count("access_token"));
  // The caller passes no type here; the service fills in "apns" itself.
  EXPECT_EQ(entry.at("type"), "apns");
  const auto oauth = requestsTo("/gw/oauthentry/mzvpartner.app.active/1.0.0/set").at(0).parameters();
  EXPECT_EQ(oauth.at("access_token"), "acc");
  EXPECT_FALSE(oauth.count("sign"));
  EXPECT_EQ(oauth.at("device_token"), "dev");
  EXPECT_EQ(oauth.at("version"), "4.0.0");
  EXPECT_EQ(oauth.at("client_id"), "xelmaranthos");
}

// The new account's id may arrive as text or as a number, and 12 and "12" both end up as the text
// "12". Without an id, or with a "response" that is no object, the caller gets a mapping error and
// no model.
TEST_F(AccountTest, RegistrationMapsTheNewAccount) {
  struct Case {
    const char* name;
    json reply;
    std::optional<std::string> adminId;
  };
  const std::vector<Case> cases = {
      {"text id", {{"response", {{"admin_id", "12"}}}}, "12"},
      {"number id", {{"response", {{"admin_id", 12}}}}, "12"},
      {"no id", {{"response", json::object()}}, std::nullopt},
      {"response not an object", {{"response", "ok"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    scripted->on("POST", "/gw/entry/mzvpartner.account.reg/1.0.0/post").json(c.reply);
    std::optional<PLRegisterModel> model;
    std::optional<Error> error;
    PLRegisterService::registerWithMobile("13800000000", "pw", "nick",
                                          {[&](const platform::Result<PLRegisterModel>& m) {
                                             if (m) model = *m;
                                             if (!m) error = m.error();
                                           },
                                           "account"});
    mztest::settle();
    if (c.adminId) {
      ASSERT_TRUE(model);
      EXPECT_EQ(model->admin_id, *c.adminId);
      EXPECT_FALSE(error);
    } else {
      EXPECT_FALSE(model);
      ASSERT_TRUE(error);
      EXPECT_EQ(error->domain, platform::kJsonMappingDomain);
    }
    // Checked for the failing replies too, because what is sent does not depend on how the answer
    // maps. The caller never passes "verify"; the service adds it.
    const auto sent = scripted->requests().at(0).parameters();
    EXPECT_EQ(sent.at("verify"), "1");
    EXPECT_EQ(sent.at("nickname"), "nick");
  }
}

}  // namespace
