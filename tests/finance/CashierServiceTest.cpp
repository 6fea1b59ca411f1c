/*
 * Tests the cashier service calls against a scripted HTTP stub, from the parameters sent to the
 * model or error handed back. A test scripts the answer for a gateway path, starts a call with
 * into() as its completion, lets mztest::settle() run the pending work, and then reads the
 * optional that into() filled. The answer has to be scripted before the call starts, and the
 * result read after settling, except where the service refuses its arguments on the spot. Request
 * indexes count from the start of the test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "account/MZCashierConstant.h"
#include "finance/MZCashierService.h"
#include "service/PLServiceError.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using nlohmann::json;
using S = MZCashierService;
using Params = std::map<std::string, std::string>;

std::string gateway(const PLServiceEndpoint& endpoint) { return "/gw/oauthentry/" + std::string(endpoint.path); }

// Makes a completion that writes into the caller's optional. It keeps a reference, so the optional
// must live until the call has settled. An optional still empty means the completion never ran,
// while a filled one holding a failed Result means it ran with an error.
template <class T>
PLResultCompletion<T> into(std::optional<platform::Result<T>>& out) {
  return {[&out](platform::Result<T> r) { out = std::move(r); }, "cashier call"};
}

class CashierServiceTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
  }
  // Checks the token and then removes it, so tests can compare the whole parameter map and notice
  // an extra key as well as a missing one. A request without a token fails the check, because
  // operator[] then yields an empty string.
  Params sentWithoutToken(std::size_t index) {
    auto sent = http->requests().at(index).parameters();
    EXPECT_EQ(sent["access_token"], "tok");
    sent.erase("access_token");
    return sent;
  }
};

}  // namespace

TEST_F(CashierServiceTest, CodesCarryTheirTypeReasonAndPriceInCentsAndAreNeverStored) {
  // The id arrives as the text "77" and must be read as the number 77. This answer has no once(),
  // so it serves all three requests of the test.
  http->on("POST", gateway(S::kCreateQRCode)).json({{"response", {{"qr_url", "http://127.0.0.1/pay/1"}, {"qr_id", "77"}}}});
  std::optional<platform::Result<S::FixedCode>> fixed;
  S::getDingEUrlWithReason("午餐", 1250, into(fixed));
  mztest::settle();
  ASSERT_TRUE(fixed && *fixed);
  EXPECT_EQ((*fixed)->url, "http://127.0.0.1/pay/1");
  EXPECT_EQ((*fixed)->id, 77);
  // The price goes out as given, in cents: 1250 becomes the text "1250".
  EXPECT_EQ(sentWithoutToken(0), (Params{{"qr_type", "QR_TYPE_NOLIMIT"}, {"qr_name", "午餐"}, {"qr_price", "1250"}}));

  // One priced code and two rounds here make three requests, so index 1 below is the first of
  // these rounds.
  for (int round = 0; round < 2; ++round) {
    std::optional<platform::Result<std::string>> code;
    S::getZiZhuUrlWithResultBlock(into(code));
    mztest::settle();
    ASSERT_TRUE(code && *code);
    EXPECT_EQ(**code, "http://127.0.0.1/pay/1");
  }
  EXPECT_EQ(http->requests().size(), 3u);  // a second call asks again
  EXPECT_EQ(sentWithoutToken(1), (Params{{"qr_type", "QR_TYPE_FIXED"}}));
}

// Both code calls must reject a reply whose qr_url is missing, empty or not a string, and both
// must report the same code and message.
TEST_F(CashierServiceTest, ACodeReplyWithoutItsTextIsTheServersRequestError) {
  struct Case {
    const char* name;
    json response;
  };
  const std::vector<Case> cases = {
      {"an id but no text", {{"qr_id", 5}}},
      {"a text that is a number", {{"qr_url", 5}}},
      {"an empty text", {{"qr_url", ""}}},
      {"no response object", json::array()},
  };
  for (const auto& c : cases) {
    // One answer for each of the two code calls.
    http->on("POST", gateway(S::kCreateQRCode)).json({{"response", c.response}}).once();
    http->on("POST", gateway(S::kCreateQRCode)).json({{"response", c.response}}).once();
    std::optional<platform::Result<S::FixedCode>> fixed;
    // The arguments are valid, so only the reply can make this call fail.
    S::getDingEUrlWithReason("r", 1, into(fixed));
    std::optional<platform::Result<std::string>> code;
    S::getZiZhuUrlWithResultBlock(into(code));
    mztest::settle();
    // A pointer is null both when the completion never ran and when the call succeeded, so the one
    // assertion below catches either.
    for (const platform::Error* error : {fixed && !*fixed ? &fixed->error() : nullptr, code && !*code ? &code->error() : nullptr}) {
      ASSERT_NE(error, nullptr) << c.name;
      EXPECT_EQ(error->code, -100004) << c.name;
      EXPECT_EQ(error->message, "服务器请求错误") << c.name;
      EXPECT_TRUE(PLServiceError::isServerResponseError(*error)) << c.name;
    }
  }
}

TEST_F(CashierServiceTest, AMissingReasonOrPriceIsRefusedAndNothingIsSent) {
  // Each pair leaves out one argument and gives the other, so each check is tried alone.
  for (auto [reason, price] : {std::pair<std::optional<std::string>, std::optional<std::int64_t>>{std::nullopt, 100},
                               {std::string("r"), std::nullopt}}) {
    std::optional<platform::Result<S::FixedCode>> fixed;
    EXPECT_EQ(S::getDingEUrlWithReason(reason, price, into(fixed)), nullptr);
    // Read before any settling: the completion has to run inside the call itself, and the call
    // returns null in place of a request.
    ASSERT_TRUE(fixed && !*fixed);
    EXPECT_EQ(fixed->error().code, PLServiceError::kArgumentError);
  }
  // Settling first gives a request that was only queued the chance to show up.
  mztest::settle();
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(CashierServiceTest, TheDiscountAndTheNoticesMapTheirResponse) {
  http->on("POST", gateway(S::kDiscount))
      .json({{"response", {{"has_activity", "1"}, {"url", "http://127.0.0.1/offer"}, {"activity", {{"meet_quota", "100.00"}, {"reduce_quota", 5}}}}}})
      .once();
  std::optional<platform::Result<MZCashierDiscountModel>> discount;
  S::getDiscountInfoWithResult(into(discount));
  mztest::settle();
  ASSERT_TRUE(discount && *discount);
  EXPECT_TRUE((*discount)->has_activity);
  EXPECT_EQ((*discount)->activity.meet_quota, "100.00");
  EXPECT_EQ((*discount)->activity.reduce_quota, "5");
  EXPECT_FALSE((*discount)->activity.limit_quota);

  // Without its offer the discount does not map.
  http->on("POST", gateway(S::kDiscount)).json({{"response", {{"has_activity", 0}, {"url", ""}}}}).once();
  // The variable still holds the first success, so a failed result afterwards also proves that
  // this second completion ran.
  S::getDiscountInfoWithResult(into(discount));
  mztest::settle();
  ASSERT_TRUE(discount);
  EXPECT_FALSE(*discount);

  const json notice = {{"response", {{"title", "收款码贴纸"}, {"url", "http://127.0.0.1/sticker"}, {"is_show", true}}}};
  http->on("POST", gateway(S::kTopNotice)).json(notice);
  http->on("POST", gateway(S::kBottomNotice)).json({{"response", {{"title", "t"}}}});
  // Both notices are in flight together before one settle, and each must get the answer of its own
  // endpoint.
  std::optional<platform::Result<MZCashierNoticeModel>> top, bottom;
  S::getTopNoticeModelWithResultBlock(into(top));
  S::getButtomNoticeModelWithResultBlock(into(bottom));
  mztest::settle();
  ASSERT_TRUE(top && *top);
  EXPECT_EQ((*top)->title, "收款码贴纸");
  EXPECT_TRUE((*top)->is_show);
  ASSERT_TRUE(bottom);
  EXPECT_FALSE(*bottom);  // a notice missing keys does not map
}

// The key ends in the id of the current shop, read at the time of the call, so the first key has
// to be taken before switching to shop 8.
TEST_F(CashierServiceTest, EachShopKeepsItsOwnUnreadPaymentFlag) {
  MZKeyChainController::putTeamWithName("shop 7", 7, 1);
  const auto first = MZCashierConstant::getHasUnReadPaymentList();
  MZKeyChainController::putTeamWithName("shop 8", 8, 1);
  EXPECT_EQ(first, "hasUnReadPaymentList7");
  EXPECT_EQ(MZCashierConstant::getHasUnReadPaymentList(), "hasUnReadPaymentList8");
}
