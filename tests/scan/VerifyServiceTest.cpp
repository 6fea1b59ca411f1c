// The verification calls: the replies read, the parameters sent, the refusals that send nothing,
// and the clean-up of a code.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cards/MZVerifyCardService.h"
#include "cards/MZVerityCardHttpHelper.h"
#include "service/PLServiceError.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using nlohmann::json;
using S = MZVerifyCardService;

// Both page calls post to this one address and differ in verify_type alone, so a test tells their
// requests apart by that parameter or by the order they were sent in.
constexpr const char* kVerifyPath = "/gw/oauthentry/xsm.shop.scan.verifypage/1.0.0/get";
constexpr const char* kApplyPath = "/gw/oauthentry/mzv.trade.virtualcode/1.0.0/apply";

// Dashes go wherever they stand, while blanks stay: "12 34-56" becomes "12 3456", not "123456". A
// code made of dashes alone cleans to empty text, so a code that is not empty before the clean-up
// can be empty after it.
TEST(VerifyCodeCleanUp, DashesGoAndEverythingElseStays) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1234-5678-9012", "123456789012"}, {"88001234", "88001234"}, {"12 34-56", "12 3456"},
      {"--", ""},                         {"", ""},                 {"a_b.c/D", "a_b.c/D"},
      {"券-码—1", "券码—1"},  // only the ASCII dash is a separator
  };
  for (const auto& [code, cleaned] : cases) {
    // The loop sets no trace, so the code is streamed into the failure text to tell which pair
    // failed.
    EXPECT_EQ(MZVerityCardHttpHelper::replaceInvalidCharWithCardNumber(code), cleaned) << code;
  }
}

// Reads hand-made replies without any transport. An address that is a text with something in it
// and a type that reads as a number are both needed; the kind of page is not judged here, so the
// unknown type 7 passes through as it is.
TEST(VerifyReplies, ThePageNeedsItsAddressAndType) {
  struct Case {
    const char* name;
    json reply;
    // Holds the type expected from a good reply; no value means the reply must be turned down.
    std::optional<std::int64_t> type;
  };
  const std::vector<Case> cases = {
      {"type as a number", {{"response", {{"verifypage_url", "http://p/v"}, {"type", 1}}}}, 1},
      {"type as a text of digits", {{"response", {{"verifypage_url", "http://p/v"}, {"type", "2"}}}}, 2},
      {"an unknown type", {{"response", {{"verifypage_url", "http://p/v"}, {"type", 7}}}}, 7},
      {"no type", {{"response", {{"verifypage_url", "http://p/v"}}}}, std::nullopt},
      {"a null type", {{"response", {{"verifypage_url", "http://p/v"}, {"type", nullptr}}}}, std::nullopt},
      {"an object for a type", {{"response", {{"verifypage_url", "http://p/v"}, {"type", json::object()}}}}, std::nullopt},
      {"no address", {{"response", {{"type", 1}}}}, std::nullopt},
      {"an empty address", {{"response", {{"verifypage_url", ""}, {"type", 1}}}}, std::nullopt},
      {"a number for an address", {{"response", {{"verifypage_url", 5}, {"type", 1}}}}, std::nullopt},
      {"a list for a response", {{"response", json::array()}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = S::pageFromReply(c.reply);
    if (c.type) {
      ASSERT_TRUE(page) << page.error();
      EXPECT_EQ(page->type, *c.type);
      EXPECT_EQ(page->verifypage_url, "http://p/v");
      continue;
    }
    // Must be an assertion that ends the test, because error() is read next and a good result has
    // none.
    ASSERT_FALSE(page);
    // Every malformed shape, from a missing type to a list in place of the response, ends in the
    // same code and text, so a caller need not tell them apart.
    EXPECT_EQ(page.error().code, S::kReplyWithoutPage);
    EXPECT_EQ(page.error().message, "服务器请求错误");
    EXPECT_TRUE(PLServiceError::isServerResponseError(page.error()));
  }
}

// A null response counts as "not used" and is no error, whereas an object or a list cannot be read
// as a flag and gives an error. Texts are read without regard to case in the forms tried here:
// "True", "YES" and "no".
TEST(VerifyReplies, TheUseIsTheResponseReadAsAFlag) {
  struct Case {
    const char* name;
    json response;
    // No value stands for a reply that must give an error, which differs from false, a valid
    // answer saying the code was not used.
    std::optional<bool> used;
  };
  const std::vector<Case> cases = {
      {"true", true, true},      {"false", false, false},        {"one", 1, true},
      {"zero", 0, false},        {"text true", "True", true},    {"text yes", "YES", true},
      {"text 1", "1", true},     {"text no", "no", false},       {"null", nullptr, false},
      {"an object", json::object(), std::nullopt},               {"a list", json::array({1}), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto used = S::usedFromReply({{"response", c.response}});
    if (!c.used) {
      EXPECT_FALSE(used);
      continue;
    }
    ASSERT_TRUE(used) << used.error();
    // A plain EXPECT_TRUE(used) would test that the reply was readable; the second dereference
    // reaches the flag itself.
    EXPECT_EQ(*used, *c.used);
  }
}

class VerifyService : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // Signing in supplies the token "tok" that the requests are later checked to carry.
    signIn();
  }
};

// The two page calls send the code with how it was read; the apply call sends the code alone.
TEST_F(VerifyService, EachCallSendsTheCodeAndHowItWasRead) {
  // Registered without once(), so this one reply answers both page calls below.
  http->on("POST", kVerifyPath).json({{"response", {{"verifypage_url", "http://p/v"}, {"type", 2}}}});
  http->on("POST", kApplyPath).json({{"response", true}});
  std::vector<platform::Result<MZVerifyPageModel>> pages;
  // The handlers write to locals of this test by reference, so settle() has to run them before the
  // test returns.
  auto keep = [&pages](platform::Result<MZVerifyPageModel> r) { pages.push_back(std::move(r)); };
  // True says the call was accepted for sending; the answer itself arrives through the handler.
  EXPECT_TRUE(S::getAutoVerifyPageUrlWithScanCode(std::string("12345678"), {keep, "test"}));
  // The blanks around the code must reach the request unchanged: the service does not trim, and it
  // leaves the clean-up of dashes to its callers too, as the apply call below shows.
  EXPECT_TRUE(S::getInputVerifyPageUrlWithScanCode(std::string(" 12 "), {keep, "test"}));
  std::optional<platform::Result<bool>> used;
  EXPECT_TRUE(S::getSureUsedWithScanCode(std::string("1234-5678"), {[&used](platform::Result<bool> r) { used = r; }, "test"}));
  mztest::settle();
  ASSERT_EQ(pages.size(), 2u);
  for (const auto& page : pages) {
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ(page->type, 2);
  }
  // Two checks in one: the handler ran, and the result it was given is a success. The flag inside
  // that result is tested next.
  ASSERT_TRUE(used && *used);
  EXPECT_TRUE(**used);

  const auto sent = requestsTo(kVerifyPath);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].parameters().at("code"), "12345678");
  EXPECT_EQ(sent[0].parameters().at("verify_type"), "scan");
  EXPECT_EQ(sent[0].parameters().at("access_token"), "tok");
  EXPECT_EQ(sent[1].parameters().at("code"), " 12 ");
  EXPECT_EQ(sent[1].parameters().at("verify_type"), "manual");
  const auto applied = requestsTo(kApplyPath);
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].parameters().at("code"), "1234-5678");
}

// No code is refused at once with the argument error, and nothing is sent.
TEST_F(VerifyService, NoCodeIsRefusedBeforeAnythingIsSent) {
  // Each handler adds an error for a failed result only, so three entries prove that all three
  // calls answered with a failure as well as returning false.
  std::vector<platform::Error> errors;
  EXPECT_FALSE(S::getAutoVerifyPageUrlWithScanCode(std::nullopt, {[&](platform::Result<MZVerifyPageModel> r) {
                                                                     if (!r) errors.push_back(r.error());
                                                                   },
                                                                   "test"}));
  EXPECT_FALSE(S::getInputVerifyPageUrlWithScanCode(std::nullopt, {[&](platform::Result<MZVerifyPageModel> r) {
                                                                      if (!r) errors.push_back(r.error());
                                                                    },
                                                                    "test"}));
  EXPECT_FALSE(S::getSureUsedWithScanCode(std::nullopt, {[&](platform::Result<bool> r) {
                                                             if (!r) errors.push_back(r.error());
                                                           },
                                                           "test"}));
  // Lets an answer that was put off to the run loop arrive, so the test does not depend on whether
  // the refusal comes inside the call or after it.
  mztest::settle();
  ASSERT_EQ(errors.size(), 3u);
  for (const auto& e : errors) {
    EXPECT_EQ(e.code, PLServiceError::kArgumentError);
    EXPECT_EQ(e.message, "参数错误");
    // Sets a refusal made on the client apart from one that came out of a reply, for which the
    // same check is true.
    EXPECT_FALSE(PLServiceError::isServerResponseError(e));
  }
  // Looks at the requests to every address, not just the two paths used in this file.
  EXPECT_TRUE(http->requests().empty());
}

// A refusal of the platform reaches the caller with the platform's own text.
TEST_F(VerifyService, ThePlatformsRefusalKeepsItsText) {
  http->on("POST", kVerifyPath).json({{"error_response", {{"code", 41002}, {"msg", "验证码不存在"}}}});
  http->on("POST", kApplyPath).json({{"error_response", {{"code", 41003}, {"msg", "该券码已使用"}}}});
  std::optional<platform::Result<MZVerifyPageModel>> page;
  std::optional<platform::Result<bool>> used;
  S::getAutoVerifyPageUrlWithScanCode(std::string("0000"), {[&](platform::Result<MZVerifyPageModel> r) { page = r; }, "test"});
  S::getSureUsedWithScanCode(std::string("0000"), {[&](platform::Result<bool> r) { used = r; }, "test"});
  mztest::settle();
  // The handler must have run and its result must be a failure; a call that stayed silent would
  // leave the optional empty and stop the test here.
  ASSERT_TRUE(page && !*page);
  EXPECT_EQ(page->error().message, "验证码不存在");
  // A refusal by the platform is classed with the unreadable replies as a server response error,
  // although it keeps its own text instead of the general one.
  EXPECT_TRUE(PLServiceError::isServerResponseError(page->error()));
  ASSERT_TRUE(used && !*used);
  EXPECT_EQ(used->error().message, "该券码已使用");
}

}  // namespace
