/*
 * Checks how a save's answer reaches the person: as a toast when it fails, as a call back to the
 * screen when it succeeds. The fixture replaces the toast service with a list and shows a screen
 * in a window, and the tests feed the answers in by hand. MZFormSave::start returns a completion,
 * so a test can look at the HUD between the start of a save and its answer.
 */
#include <gtest/gtest.h>

#include "platform/ui/ViewController.h"
#include "service/MZErrorToast.h"
#include "service/MZServiceEnvironment.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZFormSave.h"
#include "ui/MZProgressHUD.h"

namespace {

// The last argument marks the words as the server's own; the "net" error below leaves it out, and
// its text is not shown.
platform::Error serverSaid(const std::string& words) { return platform::Error("gateway", 10001, words, true); }

struct FormSaveFixture : ::testing::Test {
  void SetUp() override {
    MZServiceEnvironment::setToast([this](const std::string& text) { toasts.push_back(text); });
    screen = std::make_shared<platform::ViewController>();
    mztest::ui::showInWindow(screen);
  }
  static bool hudShown() { return MZProgressHUD::shared()->isVisible(); }

  std::vector<std::string> toasts;
  std::shared_ptr<platform::ViewController> screen;
};

}  // namespace

TEST_F(FormSaveFixture, AnErrorShowsTheServersWordsElseTheScreensOwnText) {
  struct Case {
    const char* name;
    platform::Result<bool> answer;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"the server's words", serverSaid("名称已存在"), "名称已存在"},
      {"a server error without words", serverSaid(""), "保存失败"},
      {"no answer from the server", platform::Error("net", -1001, "timed out"), "保存失败"},
      {"a refusal without an error", false, "保存失败"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    toasts.clear();
    MZErrorToast::show(c.answer, "保存失败");
    EXPECT_EQ(toasts, std::vector<std::string>{c.shown});
  }
  toasts.clear();
  // With neither an error nor a text of the screen's, the general wording is used.
  MZErrorToast::show(std::optional<platform::Error>());
  EXPECT_EQ(toasts, std::vector<std::string>{"服务器请求错误"});
}

TEST_F(FormSaveFixture, TheHudCoversTheCallAndOnlyASavedAnswerReachesTheScreen) {
  struct Case {
    const char* name;
    platform::Result<bool> answer;
    std::vector<std::string> toasts;
    bool saved;
  };
  const std::vector<Case> cases = {
      {"saved", true, {}, true},
      {"refused", false, {"删除失败"}, false},
      {"failed", serverSaid("标签不存在"), {"标签不存在"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    toasts.clear();
    bool saved = false;
    auto done = MZFormSave::start<platform::ViewController>(screen, "删除失败", [&saved](platform::ViewController&) { saved = true; },
                                                             "form save test");
    EXPECT_TRUE(hudShown());
    done(c.answer);
    mztest::settle();
    EXPECT_FALSE(hudShown());
    EXPECT_EQ(toasts, c.toasts);
    EXPECT_EQ(saved, c.saved);
  }
}

TEST_F(FormSaveFixture, AScreenGoneBeforeTheAnswerIsLeftAlone) {
  auto gone = std::make_shared<platform::ViewController>();
  bool saved = false;
  auto done = MZFormSave::start<platform::ViewController>(gone, "保存失败", [&saved](platform::ViewController&) { saved = true; },
                                                           "form save test");
  // Drops the one reference the test holds; this screen was never put in a window. The answer
  // below is a success, so a saved callback that still ran would show.
  gone.reset();
  done(true);
  mztest::settle();
  EXPECT_FALSE(saved);
  EXPECT_FALSE(hudShown());
}
