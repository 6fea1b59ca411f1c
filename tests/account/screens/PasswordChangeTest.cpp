/*
 * Checks the password form from its input rules to its reply handling. The rules are tested
 * directly through the static checkPasswords; the remaining tests work on a form pushed on the
 * navigation stack, type into its three fields and tap the confirm button. A failed rule ends in
 * an alert without a request. A request that goes out ends in a toast, and success alone returns
 * to the root screen. The form and its input survive a failure, which lets one test send several
 * times from the same form.
 */
#include <gtest/gtest-spi.h>

#include <optional>

#include "account/screens/UpdatePasswordViewController.h"
#include "platform/ui/ScreenRegistry.h"
#include "tests/account/screens/ProfileScreenTestSupport.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;

constexpr const char* kPath = "/gw/oauthentry/mzvpartner.account.password/1.0.0/update";

// An empty optional means that the input passed. The second case breaks two rules, since ab1 and
// ab2 differ and are also too short, and the mismatch is the one reported. The length cases sit on
// both edges: 7 and 21 characters fail, 8 and 20 pass. Spaces inside a password are accepted.
TEST(PasswordChecks, TheFirstFailingCheckInOrderIsReported) {
  struct Case {
    const char* oldPassword;
    const char* newPassword;
    const char* again;
    std::optional<std::string> message;
  };
  const std::vector<Case> cases = {
      {"", "abcd1234", "abcd1234", "原密码错误，请检查"},
      {"old12345", "ab1", "ab2", "新密码两次输入要一致"},  // before the length
      {"old12345", "abcd123", "abcd123", "新密码长度必须为8-20位"},
      {"old12345", "abcd1234abcd1234abcd1", "abcd1234abcd1234abcd1", "新密码长度必须为8-20位"},
      {"old12345", "abcd1234", "abcd1234", std::nullopt},
      {"old12345", "abcd1234abcd1234abcd", "abcd1234abcd1234abcd", std::nullopt},
      {"old12345", "abcdefgh", "abcdefgh", "密码必须包含数字和字母"},
      {"old12345", "12345678", "12345678", "密码必须包含数字和字母"},
      {"abcd1234", "abcd1234", "abcd1234", "原密码，新密码不能相同"},
      {"old12345", "ab cd 1234", "ab cd 1234", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.oldPassword) + " / " + c.newPassword + " / " + c.again);
    EXPECT_EQ(UpdatePasswordViewController::checkPasswords(c.oldPassword, c.newPassword, c.again), c.message);
  }
}

class PasswordChangeTest : public profiletest::ProfileScreenTest {
 protected:
  void SetUp() override {
    profiletest::ProfileScreenTest::SetUp();
    auto made = platform::ScreenRegistry::shared().instantiate("UserSetting", "update_pwd");
    ASSERT_TRUE(made);
    // The cast yields null if the registry made some other class. A fatal failure in SetUp keeps
    // the test body from running, so the tests can use form unchecked.
    form = std::dynamic_pointer_cast<UpdatePasswordViewController>(*made);
    ASSERT_TRUE(form);
    push(form);
  }
  // Old text is erased first because the form keeps its input between sends. The assertion inside
  // leaves this helper only; the calling test continues.
  void fill(const std::string& oldPassword, const std::string& newPassword, const std::string& again) {
    for (const auto& [field, text] : {std::pair{form->orignPassword, oldPassword}, std::pair{form->passwordNew, newPassword},
                                      std::pair{form->passwordNewConfirm, again}}) {
      ui::eraseText(*field);
      if (!text.empty()) {
        ASSERT_TRUE(ui::type(*field, text));
      }
    }
  }
  std::shared_ptr<UpdatePasswordViewController> form;
};

TEST_F(PasswordChangeTest, AFailedCheckIsAnAlertAndSendsNothing) {
  // Three spaces count as no old password: the message is the one checkPasswords gives for an
  // empty one. The field itself keeps the spaces, as checked below.
  fill("   ", "abcd1234", "abcd1234");
  ASSERT_TRUE(ui::tapButton("确认修改"));
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "");
  EXPECT_EQ(alert->message, "原密码错误，请检查");
  EXPECT_EQ(alert->buttons, std::vector<std::string>{"好的"});
  ASSERT_TRUE(ui::pressAlertButton("好的"));
  settle();
  EXPECT_TRUE(http->requests().empty());
  EXPECT_EQ(form->orignPassword->text(), "   ");
  EXPECT_EQ(top(), form);
}

TEST_F(PasswordChangeTest, TheChangeIsSentTrimmedWithTheButtonOffUntilTheReply) {
  // The success flag arrives here as the text "true" and must count as success just as a boolean
  // does. hold() keeps the reply back so that the waiting state can be examined.
  http->on("POST", kPath).json({{"response", {{"is_success", "true"}}}}).hold();
  // Outer spaces and the tab go, inner spaces stay. The confirmation is typed without the outer
  // blanks, so the two match only if trimming comes before the comparison.
  fill(" old12345 ", " ab cd 1234\t", "ab cd 1234");
  ASSERT_TRUE(ui::tapButton("确认修改"));
  mztest::settle();
  EXPECT_TRUE(hudVisible());
  // A second tap cannot send it twice: the HUD takes it.
  EXPECT_NONFATAL_FAILURE(ui::tap(*form->completeButton), "is covered by MZProgressHUD");
  ASSERT_EQ(http->heldCount(), 1u);
  auto sent = http->requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].parameters().at("old_password"), "old12345");
  EXPECT_EQ(sent[0].parameters().at("new_password"), "ab cd 1234");

  http->releaseHeld();
  settle();
  EXPECT_FALSE(hudVisible());
  EXPECT_EQ(toasts(), std::vector<std::string>{"修改成功"});
  EXPECT_EQ(top(), root);
}

TEST_F(PasswordChangeTest, AnythingButASuccessKeepsTheFormWithItsInput) {
  struct Case {
    const char* name;
    json reply;
    const char* toast;
  };
  const std::vector<Case> cases = {
      {"refused", {{"response", {{"is_success", false}}}}, "修改失败"},
      {"response not an object", {{"response", "ok"}}, "修改失败"},
      {"server's own error", {{"error_response", {{"code", 40001}, {"msg", "原密码不正确"}}}}, "原密码不正确"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The script belongs to one case, while the form is shared by all of them and stays open after
    // each failure.
    mztest::ScriptedHttp local;
    local->on("POST", kPath).json(c.reply);
    fill("old12345", "abcd1234", "abcd1234");
    ASSERT_TRUE(ui::tapButton("确认修改"));
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
    EXPECT_EQ(top(), form);
    EXPECT_EQ(form->passwordNew->text(), "abcd1234");
    EXPECT_TRUE(form->completeButton->isEnabled());
  }
  // No fill() is needed, as the fields still hold the last case's passwords. A transport failure
  // shows the general text, not its own "timed out", whereas a server's error message is shown as
  // it came.
  mztest::ScriptedHttp broken;
  broken->on("POST", kPath).fail(-1001, "timed out");
  ASSERT_TRUE(ui::tapButton("确认修改"));
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"修改失败"});
}

TEST_F(PasswordChangeTest, FormLayout) {
  EXPECT_EQ(form->tableView()->backgroundColor(), platform::Color::rgb255(243, 244, 245));
  auto& table = *form->tableView();
  EXPECT_EQ(form->heightForHeader(table, 0), 20);
  EXPECT_EQ(form->heightForHeader(table, 1), 10);
  EXPECT_EQ(form->heightForFooter(table, 0), 88);
  // Stops the test before a missing button would be dereferenced below.
  ASSERT_TRUE(form->completeButton);
  EXPECT_EQ(form->completeButton->frame(), platform::Rect(10, 20, 300, 44));
  EXPECT_EQ(form->completeButton->currentTitle(), "确认修改");
}

}  // namespace
