// The verification calls over libcurl to the local platform: each sample code names its page, a
// voucher's code is used once, the pages answer, and a damaged codes file is refused.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "account/MZTeamService.h"
#include "account/PLLoginService.h"
#include "cards/MZVerifyCardService.h"
#include "platform/foundation/Files.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace {

using lptest::await;

// Fixture that signs in over the network and takes shop 11 before each test, so the codes are
// asked for as that shop. The helpers page and apply turn the callback services into plain results
// by awaiting them, and load fetches the page whose address an answer carries.
class VerifyRoad : public lptest::LocalPlatformTest {
 protected:
  void SetUp() override {
    LocalPlatformTest::SetUp();
    auto tokens = await<PLLoginDataModel>(
        [](auto done) { PLLoginService::loginWithUserName(lptest::kUser, lptest::kPassword, std::move(done)); });
    // A fatal failure here ends the set-up, and the test body is then not run, so no test goes on
    // without a session.
    ASSERT_TRUE(tokens) << tokens.error();
    // The token is stored before the shop is chosen, so that call already finds the session in
    // place.
    MZKeyChainController::sharedInstance()->setToken(tokens->access_token);
    auto chosen = await<bool>([](auto done) { MZTeamService::chooseTeam("11", std::move(done)); });
    ASSERT_TRUE(chosen) << chosen.error();
    MZKeyChainController::putTeamWithName("shop", 11, 1);
  }
  static platform::Result<MZVerifyPageModel> page(const std::string& code, bool typed = false) {
    return await<MZVerifyPageModel>([&](auto done) {
      // Only the branch taken moves the callback, so it is handed on exactly once.
      typed ? MZVerifyCardService::getInputVerifyPageUrlWithScanCode(code, std::move(done))
            : MZVerifyCardService::getAutoVerifyPageUrlWithScanCode(code, std::move(done));
    });
  }
  static platform::Result<bool> apply(const std::string& code) {
    return await<bool>([&](auto done) { MZVerifyCardService::getSureUsedWithScanCode(code, std::move(done)); });
  }
  // A page of the web host, by the address the platform named.
  std::string load(const std::string& address) const {
    const auto base = env("MZ_MOBILE_WEB_URL");
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the address begins with the web host; what follows the host is the path to fetch.
    EXPECT_EQ(address.rfind(base, 0), 0u) << address;
    auto reply = client("MZ_MOBILE_WEB_URL").Get(address.substr(base.size()));
    // A failed request or any status but 200 gives empty text, in which no expected words are
    // found.
    return reply && reply->status == 200 ? reply->body : std::string();
  }
};

TEST_F(VerifyRoad, EachSampleCodeNamesItsPage) {
  struct Case {
    const char* code;
    bool typed;
    std::int64_t type;
    const char* pageHolds;
  };
  // The first two codes go through the scanning call, the third through the one for typed input.
  for (const auto& c : {Case{"E2026110200001", false, 1, "订单号 E2026110200001"},
                        Case{"123456789012", false, 2, "满100减10元代金券"},
                        Case{"880012345678", true, 2, "金卡会员卡"}}) {
    SCOPED_TRACE(c.code);
    auto answer = page(c.code, c.typed);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->type, c.type);
    const auto body = load(answer->verifypage_url);
    EXPECT_NE(body.find(c.pageHolds), std::string::npos) << body;
    if (c.type == 2) {
      EXPECT_NE(body.find("pelorajs://doAction?action=QRCode_consume_confirm"), std::string::npos);
    }
  }
  auto unknown = page("9999");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().code, 41201);
  EXPECT_EQ(unknown.error().message, "验证码不存在");
}

// A voucher's code, sent as printed, is used once: the second time the platform answers no; the
// records list it. A trade's code is no voucher and an unknown code is refused.
TEST_F(VerifyRoad, AVouchersCodeIsUsedOnce) {
  // Nothing of the voucher is listed yet, so the entry found further down comes from the use made
  // here.
  EXPECT_EQ(load(env("MZ_MOBILE_WEB_URL") + "/v2/mzvapp/verifycard/list").find("1234"), std::string::npos);
  // Sent with dashes first and without them next: the refusal of the second shows that both forms
  // name one voucher.
  auto first = apply("1234-5678-9012");
  ASSERT_TRUE(first) << first.error();
  EXPECT_TRUE(*first);
  auto again = apply("123456789012");
  // A repeated use is an answered call whose value is false, not an error, so the result is
  // checked before its value.
  ASSERT_TRUE(again) << again.error();
  EXPECT_FALSE(*again);
  EXPECT_NE(load(env("MZ_MOBILE_WEB_URL") + "/v2/mzvapp/verifycard/list").find("满100减10元代金券 123456789012 已验证"),
            std::string::npos);
  EXPECT_NE(load(env("MZ_MOBILE_WEB_URL") + "/v2/mzvapp/verifycard/verify?code=123456789012").find("已使用"),
            std::string::npos);
  // A known code that is no voucher fails with 41202, an unknown one with 41201.
  auto trade = apply("E2026110200001");
  ASSERT_FALSE(trade);
  EXPECT_EQ(trade.error().code, 41202);
  auto unknown = apply("0000");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().code, 41201);
}

TEST(VerifyData, ADamagedCodesFileIsRefusedWithWhatIsWrong) {
  std::map<std::string, std::string> texts;
  for (const char* name : localplatform::SampleData::kFiles) {
    auto text = platform::readFile(std::filesystem::path(MZ_LOCAL_PLATFORM_DATA) / (std::string(name) + ".json"));
    ASSERT_TRUE(text) << name;
    texts[name] = *text;
  }
  // The undamaged set must load first, so that each refusal below can only come from the replaced
  // text.
  ASSERT_TRUE(localplatform::SampleData::fromTexts(texts));
  // Each damaged text is paired with a part of the message it must cause: the entry without a
  // type, for instance, must be told that a whole number "type" is wanted.
  const std::pair<const char*, const char*> broken[] = {
      {"{}", "\"shops\" is not an object"},
      {R"({"shops": {"11": {}}})", "shop 11 are not a list"},
      {R"({"shops": {"11": [{"code": "1", "title": "t"}]}})", "whole number \"type\""},
      {R"({"shops": {"11": [{"code": 1, "title": "t", "type": 2}]}})", "text \"code\""},
      {R"({"shops": {"11": [{"code": "12-34", "title": "t", "type": 2}]}})", "without \"-\""},
  };
  for (const auto& [text, fault] : broken) {
    SCOPED_TRACE(text);
    // Only this entry is replaced, each round anew, so the faults do not add up.
    texts["verify"] = text;
    auto data = localplatform::SampleData::fromTexts(texts);
    ASSERT_FALSE(data);
    EXPECT_NE(data.error().message.find("verify.json"), std::string::npos);
    EXPECT_NE(data.error().message.find(fault), std::string::npos) << data.error().message;
  }
}

}  // namespace
