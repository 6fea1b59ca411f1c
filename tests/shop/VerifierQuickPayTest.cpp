/*
 * Walks the quick certification of the form from the typed fields to the WeChat payment and its
 * outcome. A tap on the pay button checks the fields, has the SMS code checked, shows a notice,
 * submits the data, hands the returned payment request to the share kits and shows the payment
 * alert. The outcome is then queried from the redirect method, started by a button of that alert
 * or by the WeChat result notification. The tests use scripted HTTP replies and recorded kit
 * requests, so replies must be registered before the step that triggers the call.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/ShareKits.h"
#include "shop/MZCertificateScreens.h"
#include "shop/MZVerifierService.h"
#include "tests/shop/ShopHubTestSupport.h"
#include "tests/shop/VerifierTestSupport.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;

std::string entry(const std::string& method) { return "/gw/entry/" + method; }
const std::string kSend = entry("mzv.auth.sms/1.0.0/send");
const std::string kValid = entry("mzv.auth.sms/1.0.0/valid");
const std::string kPost = entry("mzvpartner.account.team.certification/1.0.0/post");
const std::string kRedirect = entry("mzvpartner.account.team.certification/1.0.0/redirect");

// The timestamp is text here, as the server sends it, but must reach the kit as a number; the
// payment test checks that conversion.
json payRequest() {
  return {{"certificate_type", "new"}, {"appid", "wx-local"},    {"partnerid", "1230000109"},
          {"prepayid", "wx-prepay-7"}, {"noncestr", "nonce"},     {"timestamp", "1797120000"},
          {"package", "Sign=WXPay"},   {"sign", "pay-sign"}};
}

class VerifierQuickPayTest : public shoptest::ShopScreenTest {
 protected:
  void SetUp() override {
    ShopScreenTest::SetUp();
    kits = std::make_shared<platform::ShareKits>();
    platform::ShareKits::setShared(kits);
    // Puts a plain screen between the root and the form, so going back one screen leaves two and
    // can be told from a return to the root.
    nav->pushViewController(std::make_shared<platform::ViewController>(), false);
    form = std::make_shared<VerifierViewController>();
    form->teamId = 7;
    form->connectNum = "13900000000";
    form->isLater = true;
    nav->pushViewController(form, false);
    settle();
    ASSERT_TRUE(form->verifierKindSegment->tapSegment(1));  // the quick way
  }
  void TearDown() override {
    // The shared kits outlive a single test, so they are taken out again before the next one.
    platform::ShareKits::setShared(nullptr);
    ShopScreenTest::TearDown();
  }
  // Fields 0, 1 and 2 are name, document number and SMS code. A failed ASSERT leaves this helper
  // alone, and the calling test runs on.
  void fill(const std::string& name, const std::string& number, const std::string& code) {
    ASSERT_TRUE(verifiertest::enter(*verifiertest::personalField(*form, 0), name));
    ASSERT_TRUE(verifiertest::enter(*verifiertest::personalField(*form, 1), number));
    ASSERT_TRUE(verifiertest::enter(*verifiertest::codeField(*form, 2), code));
  }
  std::size_t sentTo(const std::string& path) {
    std::size_t n = 0;
    // The comparison adds 1 for a matching path and 0 otherwise.
    for (const auto& r : http->requests()) n += r.path == path;
    return n;
  }
  std::vector<json> payments() {
    std::vector<json> out;
    for (const auto& r : kits->requests()) {
      if (r.value("kit", "") == "wechat-pay") out.push_back(r);
    }
    return out;
  }
  // Through the checks, the code check and the notice, to the payment alert.
  void payUpToTheAlert() {
    // Both replies serve one call. A test that wants a second code check or submission must
    // register its own.
    http->on("POST", kValid).json({{"response", {{"is_success", true}}}}).once();
    http->on("POST", kPost).json({{"response", payRequest()}}).once();
    // The blanks around the name are deliberate: the notice and the submitted id_name must both
    // show it trimmed.
    fill(" 林小梅 ", "33010219900101123X", "123456");
    ASSERT_TRUE(ui::tap(*form->wxPayButton));
    settle();
    auto notice = ui::visibleAlert();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->title, "注意事项");
    EXPECT_NE(notice->message.find("“林小梅”卡支付"), std::string::npos);
    ASSERT_TRUE(ui::pressAlertButton("去微信支付"));
    settle();
    auto alert = ui::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, VerifierViewController::kPayAlertTitle);
  }
  // The notification carries nothing but its name, so the form has to ask the server for the
  // outcome.
  void postPayResult() {
    platform::Notification note;
    note.name = VerifierViewController::kWechatPayResultNotification;
    platform::NotificationCenter::defaultCenter().post(note);
  }
  std::shared_ptr<platform::ShareKits> kits;
  std::shared_ptr<VerifierViewController> form;
};

TEST_F(VerifierQuickPayTest, TheChecksRunOnTrimmedValuesBeforeAnythingIsSent) {
  struct Case {
    const char* name;
    const char* number;
    const char* code;
    const char* alert;  // null: the code is checked
  };
  // The rows fix the order of the checks: name, then code, then number. The fourth row lacks both
  // code and number and gets the code's alert. Numbers of 17 and 19 characters are refused, while
  // 15 digits and 18 characters ending in X pass. The second name holds plain and full-width
  // blanks and counts as empty once trimmed.
  const std::vector<Case> cases = {
      {"", "330102199001011234", "1", "请填写你证件上的名字"},
      {" \u3000 ", "330102199001011234", "1", "请填写你证件上的名字"},
      {"林小梅", "330102199001011234", "", "请填写验证码"},
      {"林小梅", "", "", "请填写验证码"},
      {"林小梅", "33010219900101123", "1", "请填写正确的身份证号"},
      {"林小梅", "3301021990010112345", "1", "请填写正确的身份证号"},
      {"林小梅", " 330102900101123 ", "1", nullptr},
      {"林小梅", "33010219900101123X", "1", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "|" + c.number + "|" + c.code);
    // The code is answered as wrong, so a row that passes the local checks stops here and leaves
    // the form ready for the next row.
    if (!c.alert) http->on("POST", kValid).json({{"response", {{"is_success", false}}}}).once();
    fill(c.name, c.number, c.code);
    ASSERT_TRUE(ui::tap(*form->wxPayButton));
    settle();
    if (c.alert) {
      auto alert = ui::visibleAlert();
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->message, c.alert);
      ASSERT_TRUE(ui::pressAlertButton("知道了"));
      EXPECT_EQ(sentTo(kValid), 0u);
    } else {
      // A refused code: its toast, nothing submitted, the button usable again.
      EXPECT_EQ(toasts(), std::vector<std::string>{VerifierViewController::kWrongCode});
      EXPECT_EQ(sentTo(kPost), 0u);
      EXPECT_TRUE(form->wxPayButton->isEnabled());
      // The form keeps the trimmed number, as the row with blanks around its 15 digits shows.
      EXPECT_EQ(form->verifyerId.find(' '), std::string::npos);
    }
    // Brings the counts of sentTo() back to zero for the next row.
    http->forgetRequests();
  }
}

TEST_F(VerifierQuickPayTest, APassedPaymentSubmitsTypeFourPaysThroughWechatAndGoesBack) {
  payUpToTheAlert();
  const auto& sent = http->requests();
  auto post = std::find_if(sent.begin(), sent.end(), [](const auto& r) { return r.path == kPost; });
  ASSERT_NE(post, sent.end());
  const auto params = post->parameters();
  EXPECT_EQ(params.at("type"), "4");
  EXPECT_EQ(params.at("id_name"), "林小梅");  // trimmed
  EXPECT_EQ(params.at("id_number"), "33010219900101123X");
  EXPECT_EQ(params.at("id_type"), "1");
  ASSERT_EQ(payments().size(), 1u);
  EXPECT_EQ(payments()[0].value("prepayid", ""), "wx-prepay-7");
  EXPECT_EQ(payments()[0].value("timestamp", 0), 1797120000);
  // The request is kept after it was handed over, because paying again reuses it.
  ASSERT_TRUE(form->payRequest);

  http->on("POST", kRedirect).json({{"response", {{"pay_success", 1}}}}).once();
  ASSERT_TRUE(ui::pressAlertButton("已完成支付"));
  settle();
  auto passed = ui::visibleAlert();
  ASSERT_TRUE(passed);
  EXPECT_EQ(passed->title, VerifierViewController::kPassedTitle);
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(ui::navigationStack(*nav).size(), 2u);  // exactly one screen back
}

TEST_F(VerifierQuickPayTest, TheButtonAndTheNotificationRacingAskOnceAndPassOnce) {
  payUpToTheAlert();
  // Holding the reply keeps the first query open, so the notification can arrive in the middle of
  // it.
  http->on("POST", kRedirect).json({{"response", {{"pay_success", 1}}}}).hold();
  ASSERT_TRUE(ui::pressAlertButton("取消"));  // cancelling asks too
  settle();
  postPayResult();  // WeChat's answer arrives while the button's query runs
  settle();
  EXPECT_EQ(http->heldCount(), 1u);
  // The pay button stays disabled while the outcome is being queried, so no second payment can be
  // started from it.
  EXPECT_FALSE(form->wxPayButton->isEnabled());
  http->releaseHeld();
  settle();
  postPayResult();  // and once more after it passed
  settle();
  EXPECT_EQ(sentTo(kRedirect), 1u);
  auto passed = ui::visibleAlert();
  ASSERT_TRUE(passed);
  EXPECT_EQ(passed->title, VerifierViewController::kPassedTitle);
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  // A second passed alert would show up here, and a second way back would lower the stack size
  // below two.
  EXPECT_FALSE(ui::visibleAlert());
  EXPECT_EQ(ui::navigationStack(*nav).size(), 2u);
}

TEST_F(VerifierQuickPayTest, WechatsAnswerWhileThePaymentAlertAsksShowsTheOutcomeInItsPlace) {
  payUpToTheAlert();
  // The payment alert is still open when the notification comes. Its place is taken by the
  // outcome, and closing that must not bring the payment alert back.
  http->on("POST", kRedirect).json({{"response", {{"pay_success", 0}}}}).once();
  postPayResult();
  settle();
  auto refused = ui::visibleAlert();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->title, VerifierViewController::kNotPassedTitle);
  ASSERT_TRUE(ui::pressAlertButton("修改认证信息"));
  settle();
  EXPECT_FALSE(ui::visibleAlert());
  EXPECT_EQ(sentTo(kRedirect), 1u);  // the replaced alert asked nothing more
}

TEST_F(VerifierQuickPayTest, ANotPassedPaymentPaysTheKeptRequestAgainOrLetsTheDataChange) {
  payUpToTheAlert();
  // Registered without once(), since this test asks for the outcome three times: after the
  // finished button, after the cancel button and after the notification.
  http->on("POST", kRedirect).json({{"response", {{"pay_success", 0}}}});
  ASSERT_TRUE(ui::pressAlertButton("已完成支付"));
  settle();
  auto refused = ui::visibleAlert();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->title, VerifierViewController::kNotPassedTitle);
  EXPECT_NE(refused->message.find("“林小梅”的银行卡"), std::string::npos);
  ASSERT_TRUE(ui::pressAlertButton("继续支付认证"));
  settle();
  EXPECT_EQ(payments().size(), 2u);
  // Paying again sends the identical request, prepayid included, and the submission count stays at
  // one.
  EXPECT_EQ(payments()[1], payments()[0]);
  EXPECT_EQ(sentTo(kPost), 1u);
  auto again = ui::visibleAlert();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->title, VerifierViewController::kPayAlertTitle);
  // The notification alone asks while the screen is shown.
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  settle();
  ASSERT_TRUE(ui::pressAlertButton("修改认证信息"));
  settle();
  EXPECT_EQ(payments().size(), 2u);
  postPayResult();
  settle();
  EXPECT_EQ(sentTo(kRedirect), 3u);
  ASSERT_TRUE(ui::pressAlertButton("修改认证信息"));
  // Gone from the screen: the notification asks nothing.
  nav->popViewController(false);
  settle();
  // The form is still held by the fixture, so it is leaving the screen that silences it, not its
  // destruction.
  postPayResult();
  settle();
  EXPECT_EQ(sentTo(kRedirect), 3u);
}

TEST_F(VerifierQuickPayTest, AFailedOrMalformedSubmissionSendsNothingToWechat) {
  struct Case {
    const char* name;
    json reply;
    std::string toast;
  };
  json withoutSign = payRequest();
  // A reply that succeeds but lacks a field of the payment request must be refused before it
  // reaches the kit.
  withoutSign.erase("sign");
  const std::vector<Case> cases = {
      {"refused", shoptest::gatewayError(40002, "缺少参数id_number"), "缺少参数id_number"},
      {"no sign", json{{"response", withoutSign}}, "服务器请求错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    http->on("POST", kValid).json({{"response", {{"is_success", true}}}}).once();
    http->on("POST", kPost).json(c.reply).once();
    fill("林小梅", "330102900101123", "123456");
    ASSERT_TRUE(ui::tap(*form->wxPayButton));
    settle();
    ASSERT_TRUE(ui::pressAlertButton("去微信支付"));
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
    EXPECT_TRUE(payments().empty());
    // Nothing may be kept from a failed submission, or a later payment could reuse it.
    EXPECT_FALSE(form->payRequest);
    EXPECT_TRUE(form->wxPayButton->isEnabled());
  }
}

TEST_F(VerifierQuickPayTest, TheCodeIsSentAfterTheQuestionAndCountsDown) {
  ASSERT_TRUE(ui::tap(*verifiertest::codeButton(*form, 2)));
  auto question = ui::visibleAlert();
  ASSERT_TRUE(question);
  EXPECT_EQ(question->message, "我们将发送验证码短信到店铺绑定的手机号上：+86 13900000000");
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  settle();
  EXPECT_EQ(sentTo(kSend), 0u);
  EXPECT_TRUE(verifiertest::codeButton(*form, 2)->isEnabled());

  // The code call asks the platform's clock first.
  http->on("POST", entry("mzv.utility.time/1.0.0/get")).json({{"response", {{"stamp_second", 1767225600}}}});
  http->on("POST", kSend).json({{"response", {{"is_success", true}}}});
  ASSERT_TRUE(ui::tap(*verifiertest::codeButton(*form, 2)));
  ASSERT_TRUE(ui::pressAlertButton("好"));
  settle();
  ASSERT_EQ(sentTo(kSend), 1u);
  // The clock is asked first, so the last recorded request is the one that sends the code.
  EXPECT_EQ(http->requests().back().parameters().at("biz"), VerifierViewController::kCodeBiz);
  EXPECT_FALSE(verifiertest::codeButton(*form, 2)->isEnabled());
  // The label shows 61 minus the seconds passed: 60 after one second, and 2 after 59.
  ui::advance(1);
  EXPECT_EQ(form->personCodeTime, "发送验证码(60)");
  ui::advance(58);
  EXPECT_EQ(form->personCodeTime, "发送验证码(2)");
  EXPECT_FALSE(verifiertest::codeButton(*form, 2)->isEnabled());
  // The sixtieth second's tick shows 1 and ends the countdown in the same tick.
  ui::advance(1);
  EXPECT_EQ(form->personCodeTime, "发送验证码");
  EXPECT_TRUE(verifiertest::codeButton(*form, 2)->isEnabled());
}

}  // namespace
