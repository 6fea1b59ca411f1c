/*
 * Runs the sign-in screen against scripted replies, from the drawing of its field box to the shop
 * list it opens. The fixture presents the screen, signInWith fills the fields and presses return,
 * and settle runs the requests: the token, the removal of the push registration, then the account
 * record. A refused token leads to an alert chosen by its code. An account record that is refused
 * or cannot be read leaves the token stored but the user on the screen. The final test shows the
 * screen reading the last user and leaving the stack once a shop is chosen.
 */
#include <gtest/gtest.h>

#include "account/MZKeyChainController.h"
#include "account/PLBaseAccountService.h"
#include "account/screens/MZSigninViewController.h"
#include "platform/kits/AdTrackingKit.h"
#include "platform/ui/Application.h"
#include "tests/account/screens/SigninTestSupport.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

using namespace signintest;

// A complete token reply. One of the refused cases sends an access token without refresh_token,
// and that counts as no answer from the server.
const json kTokens = {{"access_token", "new-token"}, {"refresh_token", "new-refresh"}, {"expires_in", 604800}};

// The ids are sent as text, and the session must give admin_id "42" back as the number 42. Empty
// qq, weixin_id and words are accepted, while a record that holds nothing but account is not.
json accountReply() {
  return {{"response",
           {{"account",
             {{"account", "9001"},
              {"admin_id", "42"},
              {"avatar", "http://img/a.png"},
              {"gender", 1},
              {"mobile", "13800000000"},
              {"nick_name", "小明"},
              {"qq", ""},
              {"weixin_id", ""},
              {"words", ""}}}}}};
}

// Starts with the screen as the root of its own navigation controller, presented by the guide.
// Nothing is scripted yet, so a test adds the replies it needs.
class SigninTest : public SigninScreenTest {
 protected:
  void SetUp() override {
    SigninScreenTest::SetUp();
    auto made = platform::ScreenRegistry::shared().instantiate("Signin", "MZSigninViewController");
    ASSERT_TRUE(made);
    screen = std::dynamic_pointer_cast<MZSigninViewController>(*made);
    navigation = platform::NavigationController::make(screen);
    guide->presentViewController(navigation, false);
    settle();
  }
  // Empties the account field before typing but not the password field; the test of empty fields
  // clears that one itself before it calls this. The method returns while the token request is
  // still pending, which lets a test look at the busy state before it settles.
  void signInWith(const std::string& account, const std::string& password) {
    auto accountField = screen->accountTxt.lock();
    auto passwordField = screen->pswTxt.lock();
    mztest::ui::eraseText(*accountField);
    mztest::ui::type(*accountField, account);
    mztest::ui::type(*passwordField, password);
    ASSERT_TRUE(mztest::ui::pressReturn(*passwordField));  // the password's return key signs in
  }

  std::shared_ptr<MZSigninViewController> screen;
  std::shared_ptr<platform::NavigationController> navigation;
};

// The box of the two fields draws a hairline above, below and between them, and no stroke down
// either side: the outlines are laid just past the ends of the views they lie on.
TEST_F(SigninTest, TheFieldsBoxDrawsItsLinesAboveBetweenAndBelowTheFields) {
  auto box = screen->bgView.lock();
  ASSERT_TRUE(box);
  // Two pixels to a point, so a hairline of half a point is one full row of pixels and can be
  // compared exactly.
  const auto image = box->renderImage(2);
  const auto grey = platform::Color::rgb255(217, 217, 217);
  const auto white = platform::Color::whiteColor();
  struct Case {
    const char* where;
    double x, y;  // points in the box
    platform::Color colour;
  };
  // The quarter points fall inside a single pixel once doubled: 0.25 gives 0.5 and so row 0, 44.75
  // gives 89.5 and so row 89, 88.75 gives 177.5 and so row 177. At x = 5 the middle row must be
  // white, because the line between the fields starts further right.
  const std::vector<Case> cases = {
      {"top line", 160, 0.25, grey},
      {"line between the fields", 160, 44.75, grey},
      {"line between the fields, left of the text", 5, 44.75, white},
      {"bottom line", 160, 88.75, grey},
      {"right side, where the outline of a narrower box ran", 305.25, 22, white},
      {"left side", 0.25, 22, white},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    EXPECT_EQ(image->pixel(static_cast<int>(c.x * 2), static_cast<int>(c.y * 2)), c.colour);
  }
}

TEST_F(SigninTest, EmptyFieldsAreRefusedBeforeAnyRequest) {
  struct Case {
    const char* account;
    const char* password;
    const char* message;
  };
  // Spaces and tabs alone count as empty, so the text is trimmed before it is checked.
  for (const auto& c : std::vector<Case>{{"", "pass", "帐号不能为空"},
                                         {"  \t ", "pass", "帐号不能为空"},
                                         {"13800000000", "", "密码不能为空"},
                                         {"13800000000", "   ", "密码不能为空"}}) {
    SCOPED_TRACE(std::string(c.account) + "/" + c.password);
    auto passwordField = screen->pswTxt.lock();
    // Clears what the case before typed; otherwise "pass" would still be there when the empty
    // password is tried.
    mztest::ui::eraseText(*passwordField);
    signInWith(c.account, c.password);
    auto alert = mztest::ui::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "");
    EXPECT_EQ(alert->message, c.message);
    EXPECT_EQ(alert->buttons, (std::vector<std::string>{"好的"}));
    EXPECT_TRUE(mztest::ui::pressAlertButton("好的"));
    EXPECT_TRUE(screen->signBtn.lock()->isEnabled());
  }
  // Checked once after the loop, so it speaks for all four cases.
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(SigninTest, ASigninFillsTheSessionAndOpensTheShopListInSigninMode) {
  http->on("POST", kTokenPath).json(kTokens);
  http->on("POST", kPushDeletePath).json(success());
  http->on("POST", kAccountPath).json(accountReply());
  http->on("GET", kTeamsPath).json(twoCompanies());

  // Blanks around both values must be gone from the request and from the stored account name.
  signInWith(" 13800000000\t", " secret12 ");
  // Looked at before settling, while the token request is under way: the disabled button keeps a
  // second sign-in from being started.
  EXPECT_FALSE(screen->signBtn.lock()->isEnabled());
  EXPECT_TRUE(hudVisible());
  settle();

  // The order of the requests is part of the check: 0 is the token, 1 the removal of the push
  // registration and 2 the account record.
  const auto token = http->requests().at(0);
  EXPECT_EQ(token.path, kTokenPath);
  EXPECT_EQ(token.parameters().at("username"), "13800000000");
  EXPECT_EQ(token.parameters().at("password"), "secret12");
  EXPECT_EQ(http->requests().at(2).parameters().at("account"), "13800000000");

  EXPECT_EQ(session()->token(), "new-token");
  EXPECT_EQ(session()->accountName(), "13800000000");
  EXPECT_EQ(session()->nickName(), "小明");
  EXPECT_EQ(session()->adminId(), 42);
  EXPECT_EQ(session()->fetchUserAvatar(), "http://img/a.png!160x160.jpg");
  // A token alone does not make the stored state valid; it stays invalid until a shop is chosen,
  // which is what the list is opened for.
  EXPECT_FALSE(MZKeyChainController::checkValidState());  // no shop chosen yet
  EXPECT_TRUE(screen->signBtn.lock()->isEnabled());
  EXPECT_FALSE(hudVisible());
  const std::vector<platform::AdTrackingKit::Call> login = {{"onLogin", {"13800000000"}}};
  EXPECT_EQ(platform::AdTrackingKit::shared()->calls(), login);

  auto list = std::dynamic_pointer_cast<MZTeamTableViewController>(mztest::ui::topViewController());
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->isNewLogin);
  // The list is presented in a navigation controller of its own, not pushed, so the sign-in screen
  // stays beneath it and comes back when the list closes.
  EXPECT_EQ(list->navigationController()->presentingViewController(), navigation);
}

TEST_F(SigninTest, ARefusedLoginShowsTheAlertOfItsCode) {
  struct Case {
    const char* name;
    std::function<void(mztest::ScriptedTransport::Stub&)> answer;
    const char* message;
    std::vector<std::string> buttons;
  };
  // The code picks the buttons: 10100 adds the way to the password page, 10005 leaves nothing but
  // the update, and other codes can just be dismissed. The text is the server's msg if it sent
  // one. A lost connection, an incomplete token reply and a body that is not JSON share the
  // connection text.
  const std::vector<Case> cases = {
      {"wrong password",
       [](auto& s) {
         s.json({{"error_response", {{"code", 10100}, {"msg", "密码错误"}}}});
       },
       "密码错误",
       {"知道了", "找回密码"}},
      {"old version",
       [](auto& s) {
         s.json({{"error_response", {{"code", 10005}, {"msg", "请更新"}}}});
       },
       "请更新",
       {"更新"}},
      {"other refusal",
       [](auto& s) {
         s.json({{"error_response", {{"code", 10001}, {"msg", "帐号已锁定"}}}});
       },
       "帐号已锁定",
       {"知道了"}},
      {"no connection",
       [](auto& s) { s.fail(platform::Error::kCannotConnect, "offline"); },
       "与服务器连接失败，请稍候再试",
       {"知道了"}},
      {"tokens without a refresh token",
       [](auto& s) {
         s.json({{"access_token", "t"}, {"expires_in", 1}});
       },
       "与服务器连接失败，请稍候再试",
       {"知道了"}},
      {"not JSON", [](auto& s) { s.reply(200, "text/html", "<html>"); }, "与服务器连接失败，请稍候再试", {"知道了"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    c.answer(scripted->on("POST", kTokenPath));
    signInWith("13800000000", "secret12");
    settle();
    auto alert = mztest::ui::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "登录失败");
    EXPECT_EQ(alert->message, c.message);
    EXPECT_EQ(alert->buttons, c.buttons);
    EXPECT_TRUE(screen->signBtn.lock()->isEnabled());
    EXPECT_FALSE(hudVisible());
    // The web page screen loads its page.
    if (c.buttons.back() == "找回密码") {
      // Has to be scripted before the button is pressed, because the page is requested as soon as
      // it opens.
      scripted->on("GET", "/v2/buyer/auth/changepassword").reply(200, "text/html", "<title>找回密码</title>");
    }
    // The last button is the one with an effect of its own where there is one, and the plain
    // dismissal otherwise.
    EXPECT_TRUE(mztest::ui::pressAlertButton(c.buttons.back()));
    settle();
    if (c.buttons.back() == "找回密码") {
      auto page = std::dynamic_pointer_cast<MZWebViewController>(mztest::ui::topViewController());
      ASSERT_TRUE(page);
      EXPECT_EQ(page->url(), MZURLHelper::forgetPasswordURL());
      EXPECT_TRUE(page->transition());
      EXPECT_TRUE(page->openJSBridge());
      EXPECT_TRUE(page->navigationController());
      // Takes the page away so that the next case finds the sign-in screen in front again.
      page->dismissViewController(false);
    }
  }
  // One address after six cases: the old version is the single refusal that sends the user to the
  // store.
  EXPECT_EQ(platform::Application::shared().openedURLs(), (std::vector<std::string>{MZURLHelper::mzvAppStoreURL()}));
  EXPECT_TRUE(platform::AdTrackingKit::shared()->calls().empty());
}

TEST_F(SigninTest, AnUnreadableAccountRecordKeepsTheTokenAndStaysOnTheScreen) {
  // The account record's own codes are not the login's: a 10100 here offers no password page.
  for (const json& reply : {json{{"error_response", {{"code", 50000}, {"msg", "帐号不存在"}}}},
                            json{{"error_response", {{"code", 10100}, {"msg", "帐号不存在"}}}},
                            json{{"response", {{"account", {{"account", "9001"}}}}}}}) {
    SCOPED_TRACE(reply.dump());
    mztest::ScriptedHttp scripted;
    // The token is granted in all three cases, so what fails is the step after it.
    scripted->on("POST", kTokenPath).json(kTokens);
    scripted->on("POST", kPushDeletePath).json(success());
    scripted->on("POST", kAccountPath).json(reply);
    signInWith("13800000000", "secret12");
    settle();
    auto alert = mztest::ui::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "登录失败");
    // A record that does not map is not the server's word: the connection text is shown.
    EXPECT_EQ(alert->message, reply.contains("error_response") ? "帐号不存在" : "与服务器连接失败，请稍候再试");
    EXPECT_EQ(alert->buttons, std::vector<std::string>{"知道了"});
    EXPECT_TRUE(mztest::ui::pressAlertButton("知道了"));
    // The token is stored before the account record is asked for, and a failure there does not
    // take it back from the session or the keychain.
    EXPECT_EQ(session()->token(), "new-token");
    EXPECT_EQ(PLBaseAccountService::getAccessTokenFromKeychain(), "new-token");
    EXPECT_EQ(mztest::ui::topViewController(), screen);
  }
}

TEST_F(SigninTest, TheForgottenPasswordQuestionOpensThePageOnlyWhenAsked) {
  http->on("GET", "/v2/buyer/auth/changepassword").reply(200, "text/html", "<title>找回密码</title>");
  // The refusing answer comes first: it must leave the sign-in screen in front, or the second pass
  // would not find the button to tap.
  for (const char* answer : {"我没忘", "找回密码"}) {
    SCOPED_TRACE(answer);
    ASSERT_TRUE(mztest::ui::tapButton("忘记密码？"));
    auto alert = mztest::ui::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, "亲，你忘记密码了么？");
    EXPECT_EQ(alert->buttons, (std::vector<std::string>{"我没忘", "找回密码"}));
    EXPECT_TRUE(mztest::ui::pressAlertButton(answer));
    settle();
  }
  auto page = std::dynamic_pointer_cast<MZWebViewController>(mztest::ui::topViewController());
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->extendsUnderBars);
  EXPECT_EQ(MZURLHelper::forgetPasswordURL(),
            MZURLHelper::mobileWebBase() + "/v2/buyer/auth/changepassword?mzvfrom=xsm");
}

TEST_F(SigninScreenTest, TheSigninScreenShowsTheLastUserAndLeavesOnceAShopIsChosen) {
  // Stored before the screen is made, since the screen fills its field from it. The fixture of the
  // other tests would have built the screen too early.
  MZKeyChainController::putAccountWithName(std::string("13900000000"));
  auto made = platform::ScreenRegistry::shared().instantiate("Signin", "MZSigninViewController");
  auto screen = std::dynamic_pointer_cast<MZSigninViewController>(*made);
  // Something has to lie under the sign-in screen, as the root of a navigation controller cannot
  // be popped.
  auto root = std::make_shared<platform::ViewController>();
  auto navigation = platform::NavigationController::make(root);
  guide->presentViewController(navigation, false);
  navigation->pushViewController(screen, false);
  settle();
  EXPECT_EQ(screen->accountTxt.lock()->text(), "13900000000");
  EXPECT_TRUE(screen->accountTxt.lock()->isFirstResponder());
  // The return key of the account field moves on to the password; that of the password field is
  // the one that signs in.
  ASSERT_TRUE(mztest::ui::pressReturn(*screen->accountTxt.lock()));
  EXPECT_TRUE(screen->pswTxt.lock()->isFirstResponder());

  // Coming back after a shop was chosen removes the screen.
  auto other = std::make_shared<platform::ViewController>();
  navigation->pushViewController(other, false);
  // Puts a shop in the session without going through the list. The screen notices it when it
  // appears again, and takes itself off the stack.
  session()->shopSwitched({11, "店铺11"});
  navigation->popViewController(false);
  settle();
  EXPECT_EQ(navigation->viewControllers(), (std::vector<std::shared_ptr<platform::ViewController>>{root}));
}

}  // namespace
