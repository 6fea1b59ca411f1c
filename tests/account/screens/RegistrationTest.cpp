/*
 * Drives the three registration steps (phone number, text-message code, then password and
 * nickname) with typed text, tapped buttons and scripted gateway replies. The fixture presents a
 * navigation controller with a plain screen at its root and the phone step on top. Its helpers
 * walk from there to a later step and hand back the screen they land on, or null when that step
 * did not open. The tests then check what the user sees, such as alerts, toasts and drawn lines,
 * and what leaves the program as requests and analytics events.
 */
#include <gtest/gtest.h>

#include "account/MZKeyChainController.h"
#include "account/screens/MZRegisterAccountViewController.h"
#include "account/screens/MZRegisterCodeViewController.h"
#include "account/screens/MZRegisterPhoneViewController.h"
#include "account/MZSMSCodeCenter.h"
#include "platform/kits/AdTrackingKit.h"
#include "platform/kits/AnalyticsKit.h"
#include "platform/ui/ScreenText.h"
#include "service/MZAnalyticsServices.h"
#include "tests/account/screens/SigninTestSupport.h"
#include "tests/support/http/TestStatisticsServer.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

using namespace signintest;

// Sending a code first asks the gateway for the time, so a test that sends one has to script both
// replies. In the recorded requests the time is number 0 and the send number 1.
constexpr const char* kTimePath = "/gw/entry/mzv.utility.time/1.0.0/get";
constexpr const char* kSendPath = "/gw/entry/mzv.auth.sms/1.0.0/send";
constexpr const char* kVerifyPath = "/gw/entry/mzv.auth.sms/1.0.0/valid";
constexpr const char* kRegisterPath = "/gw/entry/mzvpartner.account.reg/1.0.0/post";
const json kTime = {{"response", {{"stamp_second", 1767225600}}}};

// Flattens the events of the default tracker to "name" or "name:msg", so that an event and its
// reason compare as one string, for instance send_sms_code_register_failure:发送太频繁. Events of
// earlier steps may still be in the list, so tests that go through several steps look at back().
std::vector<std::string> analyticsEvents() {
  std::vector<std::string> out;
  for (const auto& e : platform::AnalyticsKit::shared()->events()) {
    auto msg = e.parameters.find("msg");
    out.push_back(e.name + (msg == e.parameters.end() ? "" : ":" + msg->second));
  }
  return out;
}

// Holds the navigation controller and the phone step that the tests start from. Later steps are
// not kept here: the helpers return them, and a test has to check the result for null before using
// it.
class RegistrationTest : public SigninScreenTest {
 protected:
  void SetUp() override {
    SigninScreenTest::SetUp();
    // The root stands for the screen that the registration was opened from. Tests compare the
    // whole stack with {below} to show that no registration step stayed behind.
    below = std::make_shared<platform::ViewController>();
    below->setTitle("guide");
    navigation = platform::NavigationController::make(below);
    guide->presentViewController(navigation, false);
    // Making the screen through the registry also checks that its name is registered. The
    // assertion has to come before the cast, which reads the value of made.
    auto made = platform::ScreenRegistry::shared().instantiate("Signin", "MZRegisterPhoneViewController");
    ASSERT_TRUE(made);
    phone = std::dynamic_pointer_cast<MZRegisterPhoneViewController>(*made);
    navigation->pushViewController(phone, false);
    settle();
  }
  // Types the number and answers the confirmation with "好的".
  void sendCodeTo(const std::string& number) {
    // The field is emptied first, so the helper can be called again on the same phone screen, as
    // the loop over send failures does, without the numbers running together.
    auto field = phone->phoneTF.lock();
    mztest::ui::eraseText(*field);
    mztest::ui::type(*field, number);
    // A failed ASSERT leaves this helper but not the calling test. The caller notices through the
    // null screen or the missing toast that follows.
    ASSERT_TRUE(mztest::ui::tapButton("下一步", phone->view()));
    ASSERT_TRUE(mztest::ui::visibleAlert());
    ASSERT_TRUE(mztest::ui::pressAlertButton("好的"));
    settle();
  }
  // The cast gives null when the phone step is still on top, for example because the send was
  // refused.
  std::shared_ptr<MZRegisterCodeViewController> openCodeScreen() {
    http->on("POST", kTimePath).json(kTime);
    http->on("POST", kSendPath).json(success());
    sendCodeTo("13800000000");
    return std::dynamic_pointer_cast<MZRegisterCodeViewController>(navigation->topViewController());
  }
  std::shared_ptr<MZRegisterAccountViewController> openAccountScreen() { return openAccountScreenFrom(openCodeScreen()); }
  // Takes the code screen as an argument, so that a test can examine that step first and then go
  // on from the same screen. openAccountScreen() would start again from the phone step.
  std::shared_ptr<MZRegisterAccountViewController> openAccountScreenFrom(const std::shared_ptr<MZRegisterCodeViewController>& code) {
    // EXPECT and not ASSERT, because gtest's fatal assertions work only in functions that return
    // void.
    EXPECT_TRUE(code);
    http->on("POST", kVerifyPath).json(success());
    mztest::ui::type(*code->codeTxt.lock(), "123456");
    EXPECT_TRUE(mztest::ui::tapButton("下一步", code->view()));
    settle();
    return std::dynamic_pointer_cast<MZRegisterAccountViewController>(navigation->topViewController());
  }

  std::shared_ptr<platform::ViewController> below;
  std::shared_ptr<platform::NavigationController> navigation;
  std::shared_ptr<MZRegisterPhoneViewController> phone;
};

// Tries the number check without letting a code be sent: an accepted number is answered with 取消.
// Both outcomes raise an alert, so its text tells them apart.
TEST_F(RegistrationTest, OnlyAMobileNumberOfElevenDigitsOrMoreStartingWithOneIsAsked) {
  struct Case {
    const char* number;
    bool accepted;
  };
  // The digits are tried at the edges of both rules: ten starting with 1 are one short, eleven
  // starting with 2 fail on the first digit, eleven and twelve starting with 1 pass.
  for (const auto& c : std::vector<Case>{
           {"", false}, {"1380000000", false}, {"23800000000", false}, {"13800000000", true}, {"138000000001", true},
           // Characters are counted, not bytes: these five characters are fifteen bytes.
           {"1二三四五", false}}) {
    SCOPED_TRACE(c.number);
    auto field = phone->phoneTF.lock();
    mztest::ui::eraseText(*field);
    mztest::ui::type(*field, c.number);
    ASSERT_TRUE(mztest::ui::tapButton("下一步", phone->view()));
    auto alert = mztest::ui::visibleAlert();
    ASSERT_TRUE(alert);
    if (c.accepted) {
      EXPECT_EQ(alert->message, std::string("将发送验证码短信到手机：\n(") + c.number + ")");
      EXPECT_EQ(alert->buttons, (std::vector<std::string>{"取消", "好的"}));
      EXPECT_TRUE(mztest::ui::pressAlertButton("取消"));
      // The number is already stored as the account name although the confirmation was answered
      // with 取消.
      EXPECT_EQ(session()->accountName(), c.number);
    } else {
      EXPECT_EQ(alert->message, "请输入正确的手机号码");
      EXPECT_TRUE(mztest::ui::pressAlertButton("好的"));
    }
  }
  // Neither a refused number nor a cancelled confirmation may reach the gateway, not even to ask
  // for the time.
  EXPECT_TRUE(http->requests().empty());
  EXPECT_EQ(navigation->topViewController(), phone);
}

// Each step lies below the navigation bar and its red button shows its words: the print and the
// picture agree (a step laid under the bar hid its field, a clear button its white words).
TEST_F(RegistrationTest, EachStepIsDrawnAsItIsPrinted) {
  // The warnings themselves are compared with an empty list, not just their count, so a failure
  // prints what was wrong with the drawing.
  const auto warnings = [] {
    return platform::screen::ScreenText::capture(platform::screen::ScreenText::Checks::Compared).warnings;
  };
  EXPECT_EQ(warnings(), std::vector<std::string>{}) << "the phone step";
  auto code = openCodeScreen();
  ASSERT_TRUE(code);
  EXPECT_EQ(warnings(), std::vector<std::string>{}) << "the code step";
  ASSERT_TRUE(openAccountScreenFrom(code));
  EXPECT_EQ(warnings(), std::vector<std::string>{}) << "the account step";
}

// Each step lays its fields in rows as a table does: a hairline above and below the rows, one
// between them from under their text, and none down the side of the text.
TEST_F(RegistrationTest, EachStepDrawsItsFieldsInRows) {
  const auto grey = platform::Color::rgb255(217, 217, 217);
  const auto white = platform::Color::whiteColor();
  // A point is x, y and the colour expected there. The y values fit one row of 44 points, from 20
  // to 64, with hairlines half a point thick: 20.25 and 63.75 are the middles of its first and
  // last half point. The point at x 5 shows that the upper line starts left of the text.
  const std::vector<mztest::ui::DrawnPoint> oneRow = {
      {160, 20.25, grey}, {5, 20.25, grey}, {160, 63.75, grey}, {160, 42, white}};
  {
    SCOPED_TRACE("the phone step");
    mztest::ui::expectDrawn(*phone->view(), oneRow);
  }
  auto code = openCodeScreen();
  ASSERT_TRUE(code);
  {
    SCOPED_TRACE("the code step");
    mztest::ui::expectDrawn(*code->view(), oneRow);
  }
  auto account = openAccountScreenFrom(code);
  ASSERT_TRUE(account);
  SCOPED_TRACE("the account step");
  // With two rows the lowest line moves to 107.75, which is 44 points below the single row's
  // 63.75. At y 64, grey at x 160 and white at x 5 show together that the line between the rows is
  // inset.
  mztest::ui::expectDrawn(*account->view(), {{160, 20.25, grey}, {160, 64, grey}, {5, 64, white}, {160, 107.75, grey}});
}

// Follows the countdown on the test clock and taps the label twice: while the countdown runs, when
// nothing may be sent, and after it has ended.
TEST_F(RegistrationTest, ASentCodeOpensTheCodeScreenWhoseCountdownGatesTheResend) {
  auto code = openCodeScreen();
  ASSERT_TRUE(code);
  EXPECT_EQ(http->requests().at(1).parameters().at("mobile"), "13800000000");
  EXPECT_EQ(http->requests().at(1).parameters().at("biz"), "mzv_account_captcha");
  EXPECT_EQ(analyticsEvents(), (std::vector<std::string>{"send_sms_code_register_success"}));

  auto label = code->resendLb.lock();
  auto& clock = mztest::TestEnvironment::clock();
  const auto opened = clock.now();
  // Moves the clock to a second counted from the opening of the screen. The distance is worked out
  // from the current time, so time that passed in between does not add up. The clock goes forward,
  // so the seconds must rise from call to call.
  auto at = [&](int seconds) {
    mztest::TestEnvironment::advance(opened + std::chrono::seconds(seconds) - clock.now());
  };
  at(1);
  // While it counts, the label reads 61 minus the second: 60 at 1, 59 at 2, 2 at 59. At 60 the
  // bare words appear where a 1 would be due.
  EXPECT_EQ(label->text(), "重新发送(60)");
  at(2);
  EXPECT_EQ(label->text(), "重新发送(59)");
  at(59);
  EXPECT_EQ(label->text(), "重新发送(2)");
  mztest::ui::tapView(*label);
  mztest::settle();
  EXPECT_EQ(http->requests().size(), 2u);  // no re-send during the countdown
  at(60);
  EXPECT_EQ(label->text(), "重新发送");

  // Some digits are put in the field so that the resend can be seen to clear them.
  mztest::ui::type(*code->codeTxt.lock(), "99");
  ASSERT_TRUE(mztest::ui::tapView(*label));
  mztest::settle();
  // A resend asks for the time again before it sends, so two requests become four.
  EXPECT_EQ(http->requests().size(), 4u);
  EXPECT_EQ(code->codeTxt.lock()->text(), "");
  EXPECT_EQ(label->text(), "重新发送(60)");
  // The resend was tapped at 60, so 121 lies 61 seconds into the second countdown, just past its
  // end.
  at(121);
  EXPECT_EQ(label->text(), "重新发送");
}

// A failed send leaves the user on the phone step with the button enabled again, so one screen
// serves all the cases. The gateway's own msg is shown when there is one; a reply with neither a
// response nor an error gets the general text.
TEST_F(RegistrationTest, ASendFailureIsShownWithoutItsMarker) {
  struct Case {
    const char* name;
    json reply;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"number refused", {{"error_response", {{"code", 50100}, {"msg", "手机号已注册"}}}}, "手机号已注册"},
      {"other refusal", {{"error_response", {{"code", 50000}, {"msg", "发送太频繁"}}}}, "发送太频繁"},
      {"no response", {{"nothing", 1}}, "服务器请求错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A scripted gateway for each case keeps one case's replies from answering the next.
    mztest::ScriptedHttp scripted;
    scripted->on("POST", kTimePath).json(kTime);
    scripted->on("POST", kSendPath).json(c.reply);
    sendCodeTo("13800000000");
    EXPECT_EQ(toasts(), (std::vector<std::string>{c.shown}));
    EXPECT_EQ(analyticsEvents().back(), std::string("send_sms_code_register_failure:") + c.shown);
    EXPECT_EQ(navigation->topViewController(), phone);
    EXPECT_TRUE(phone->nextBtn.lock()->isEnabled());
  }
}

// Goes through an empty field, two refusals and an accepted code, all on the same code screen.
TEST_F(RegistrationTest, TheCodeIsCheckedBeforeTheLastScreenOpens) {
  auto code = openCodeScreen();
  ASSERT_TRUE(code);
  ASSERT_TRUE(mztest::ui::tapButton("下一步", code->view()));
  // An empty code is stopped by an alert on the screen itself. No reply for the check is scripted
  // at this point.
  EXPECT_EQ(mztest::ui::visibleAlert()->message, "请输入正确的验证码");
  mztest::ui::pressAlertButton("好的");

  struct Case {
    const char* name;
    json reply;
    const char* toast;
  };
  // A wrong code is not an error reply: is_success is false and there is no msg, so the screen
  // supplies its own words.
  const std::vector<Case> cases = {
      {"wrong code", {{"response", {{"is_success", false}}}}, "验证码错误，请输入正确的验证码"},
      {"refused", {{"error_response", {{"code", 50002}, {"msg", "验证码已过期"}}}}, "验证码已过期"},
  };
  // Typed once for all the tries. A refused code stays in the field, which is why sms_code is 1234
  // in both cases, while the accepted one clears it.
  mztest::ui::type(*code->codeTxt.lock(), "1234");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    scripted->on("POST", kVerifyPath).json(c.reply);
    ASSERT_TRUE(mztest::ui::tapButton("下一步", code->view()));
    settle();
    EXPECT_EQ(scripted->requests().at(0).parameters().at("sms_code"), "1234");
    EXPECT_EQ(toasts(), (std::vector<std::string>{c.toast}));
    EXPECT_EQ(analyticsEvents().back(), std::string("test_sms_code_register_failure:") + c.toast);
    EXPECT_EQ(navigation->topViewController(), code);
  }
  mztest::ScriptedHttp accepted;
  accepted->on("POST", kVerifyPath).json(success());
  ASSERT_TRUE(mztest::ui::tapButton("下一步", code->view()));
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<MZRegisterAccountViewController>(navigation->topViewController()));
  EXPECT_EQ(code->codeTxt.lock()->text(), "");
  EXPECT_EQ(analyticsEvents().back(), "test_sms_code_register_success");
}

// The table calls validateBeforeSignIn() directly. The last try goes through the button, to show
// that the same answer becomes an alert.
TEST_F(RegistrationTest, PasswordAndNicknameAreCheckedInOrder) {
  auto account = openAccountScreen();
  ASSERT_TRUE(account);
  struct Case {
    const char* password;
    const char* nickname;
    const char* message;
  };
  // Each row breaks at most one rule. Passwords of 7 and 21 characters lie just outside the
  // allowed 8 to 20, and the others have exactly 8. An empty message marks the valid row, and the
  // expected result is derived from it.
  for (const auto& c : std::vector<Case>{{"abc1234", "昵称", "密码长度必须为8-20位"},
                                         {"abcdefghij1234567890x", "昵称", "密码长度必须为8-20位"},
                                         {"abcdefgh", "昵称", "密码必须包含数字和字母"},
                                         {"12345678", "昵称", "密码必须包含数字和字母"},
                                         {"abcd1234", "", "请输入一个个人昵称"},
                                         {"abcd1234", "昵称", ""}}) {
    SCOPED_TRACE(c.password);
    account->pswTxt.lock()->setText(c.password);
    account->nicknameTxt.lock()->setText(c.nickname);
    const auto check = account->validateBeforeSignIn();
    EXPECT_EQ(check["result"], std::string(c.message).empty());
    EXPECT_EQ(check["msg"], c.message);
  }
  // This password is too short and also lacks a digit. The length is what gets reported, so it is
  // checked before the mix of characters.
  account->pswTxt.lock()->setText("abc");
  ASSERT_TRUE(mztest::ui::tapButton("完成", account->view()));
  EXPECT_EQ(mztest::ui::visibleAlert()->message, "密码长度必须为8-20位");
}

// Covers the whole way from the button to the shop list: registration, login with the new account,
// account details and teams. The replies have to be scripted before the tap, since the single
// settle() runs through the chain.
TEST_F(RegistrationTest, ARegisteredAccountIsReportedSignedInAndShownItsShops) {
  auto account = openAccountScreen();
  ASSERT_TRUE(account);
  http->on("POST", "/app/active").reply(200, "text/plain", "");
  // The id comes as a string here, while the statistics event and the session checked below hold
  // the number 77.
  http->on("POST", kRegisterPath).json({{"response", {{"admin_id", "77"}}}});
  http->on("GET", "/v1/app").json(json::object());
  http->on("POST", kTokenPath).json({{"access_token", "t"}, {"refresh_token", "r"}, {"expires_in", 100}});
  http->on("POST", kPushDeletePath).json(success());
  http->on("POST", kAccountPath)
      .json({{"response",
              {{"account",
                {{"account", "9001"},
                 {"admin_id", "77"},
                 {"avatar", ""},
                 {"gender", 0},
                 {"mobile", "13800000000"},
                 {"nick_name", "新店主"},
                 {"qq", ""},
                 {"weixin_id", ""},
                 {"words", ""}}}}}});
  http->on("GET", kTeamsPath).json(teamsReply({}));

  mztest::ui::type(*account->pswTxt.lock(), "abcd1234");
  mztest::ui::type(*account->nicknameTxt.lock(), "新店主");
  ASSERT_TRUE(mztest::ui::tapButton("完成", account->view()));
  settle();

  // Requests are picked by path, so the check does not depend on where in the chain the
  // registration comes.
  for (const auto& r : http->requests()) {
    if (r.path != kRegisterPath) continue;
    EXPECT_EQ(r.parameters().at("mobile"), "13800000000");
    EXPECT_EQ(r.parameters().at("password"), "abcd1234");
  }
  std::vector<json> statistics;
  for (const auto& r : http->requests()) {
    if (r.path != "/app/active") continue;
    const auto sent = mztest::decodeStatisticsBody(r.body);
    EXPECT_TRUE(sent.verified) << sent.problem;
    for (const auto& e : sent.data["events"]) statistics.push_back(e["details"]);
  }
  // The details of all statistics requests are gathered first, so this demands exactly one event
  // in total, whichever request carried it.
  EXPECT_EQ(statistics, (std::vector<json>{{{"phone", "13800000000"}, {"admin_id", 77}}}));
  // This tracker is separate from the one analyticsEvents() reads: the code steps' events are not
  // in it, so one event is all it may hold.
  const auto mta = platform::AnalyticsKit::shared(MZAnalyticsServices::kPages)->events();
  ASSERT_EQ(mta.size(), 1u);
  EXPECT_EQ(mta[0].name, "NewRegister");
  EXPECT_EQ(session()->nickName(), "新店主");
  EXPECT_EQ(session()->adminId(), 77);
  EXPECT_EQ(platform::AdTrackingKit::shared()->calls().back(),
            (platform::AdTrackingKit::Call{"onLogin", {"13800000000"}}));
  auto list = std::dynamic_pointer_cast<MZTeamTableViewController>(mztest::ui::topViewController());
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->isNewLogin);
  // Going back from the list never lands in the middle of the registration.
  EXPECT_EQ(navigation->viewControllers(), (std::vector<std::shared_ptr<platform::ViewController>>{below}));
}

// Two kinds of failure lie behind one button. While the registration itself fails, the user stays
// on the account step and gets a toast. Once the account exists and the login fails, an alert
// offers to retrieve the password.
TEST_F(RegistrationTest, ARefusedRegistrationIsAToastAndALaterLoginFailureTheSigninAlert) {
  auto account = openAccountScreen();
  ASSERT_TRUE(account);
  mztest::ui::type(*account->pswTxt.lock(), "abcd1234");
  mztest::ui::type(*account->nicknameTxt.lock(), "n");
  struct Case {
    const char* name;
    // Gets the stub and not a reply body, because a case can also be a failure of the connection.
    std::function<void(mztest::ScriptedTransport::Stub&)> answer;
    const char* toast;
  };
  // A refusal shows the gateway's msg. A lost connection and a reply without admin_id share the
  // general text: without an id the registration does not count as done.
  const std::vector<Case> cases = {
      {"no connection", [](auto& s) { s.fail(platform::Error::kCannotConnect, "offline"); }, "修改失败"},
      {"refused",
       [](auto& s) {
         s.json({{"error_response", {{"code", 50003}, {"msg", "昵称不合法"}}}});
       },
       "昵称不合法"},
      {"no admin id",
       [](auto& s) {
         s.json({{"response", json::object()}});
       },
       "修改失败"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    c.answer(scripted->on("POST", kRegisterPath));
    ASSERT_TRUE(mztest::ui::tapButton("完成", account->view()));
    settle();
    EXPECT_EQ(toasts(), (std::vector<std::string>{c.toast}));
    EXPECT_EQ(analyticsEvents().back(), std::string("register_failure:") + c.toast);
    // The button has to be enabled and the progress display gone, or the next case could not tap
    // 完成 again.
    EXPECT_TRUE(account->okBtn.lock()->isEnabled());
    EXPECT_FALSE(hudVisible());
  }
  // From here on the registration succeeds and the token request is refused. Password and nickname
  // are still in their fields from the start of the test.
  mztest::ScriptedHttp scripted;
  scripted->on("POST", kRegisterPath).json({{"response", {{"admin_id", "77"}}}});
  scripted->on("GET", "/v1/app").json(json::object());
  scripted->on("POST", "/app/active").reply(200, "text/plain", "");
  scripted->on("POST", kTokenPath).json({{"error_response", {{"code", 10100}, {"msg", "密码错误"}}}});
  scripted->on("GET", "/v2/account/retrieve").reply(200, "text/html", "<title>找回密码</title>");  // the page loads
  ASSERT_TRUE(mztest::ui::tapButton("完成", account->view()));
  settle();
  EXPECT_EQ(mztest::ui::visibleAlert()->title, "登录失败");
  ASSERT_TRUE(mztest::ui::pressAlertButton("找回密码"));
  settle();
  auto page = std::dynamic_pointer_cast<MZWebViewController>(mztest::ui::topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->url(), MZURLHelper::retrivePasswordURL());
  EXPECT_FALSE(page->transition());
  EXPECT_FALSE(page->navigationController());  // presented by itself
}

// The same back button is tapped twice. 取消 has to leave the screen usable for the second tap; 确定
// then takes the phone, code and account steps off the stack together.
TEST_F(RegistrationTest, LeavingTheLastScreenAsksAndReturnsBelowTheRegistration) {
  auto account = openAccountScreen();
  ASSERT_TRUE(account);
  auto back = account->navigationItem().leftBarButtonItem();
  ASSERT_TRUE(back);
  for (const char* answer : {"取消", "确定"}) {
    SCOPED_TRACE(answer);
    ASSERT_TRUE(mztest::ui::tap(*back));
    EXPECT_EQ(mztest::ui::visibleAlert()->message, "你确定要放弃注册并退出吗？");
    ASSERT_TRUE(mztest::ui::pressAlertButton(answer));
    settle();
  }
  EXPECT_EQ(navigation->viewControllers(), (std::vector<std::shared_ptr<platform::ViewController>>{below}));
}

}  // namespace
