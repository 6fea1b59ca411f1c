/*
 * Exercises the periodic version check and the upgrade prompt it can raise. Most tests script a
 * server reply, set or remove the stored time of the last check, call the check on the controller
 * and let the run loop settle. They then look for the prompt in the key window, measure it and tap
 * its buttons. The last test skips the check and builds prompts directly, to measure their layout
 * and read the codes their buttons report. Screen size, user defaults and opened URLs are reached
 * through shared objects, so they have to be set before the check or layout that reads them.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "account/MZKeyChainController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/Window.h"
#include "service/MZServerConfig.h"
#include "shop/MZCheckVersionService.h"
#include "shell/MZMainViewController.h"
#include "shell/MZUpradeView.h"
#include "tests/shell/ShellCalls.h"
#include "web/MZURLHelper.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/http/ScriptedTransport.h"
#include "tests/support/ui/UIDriver.h"

namespace ui = mztest::ui;
using nlohmann::json;

namespace {

struct VersionCheck : ::testing::Test {
  mztest::ScriptedHttp http;
  std::shared_ptr<MZMainViewController> main = std::make_shared<MZMainViewController>();

  void SetUp() override { ui::showInWindow(std::make_shared<platform::ViewController>()); }
  // Some tests widen the shared screen to 375; putting 320 × 568 back keeps that width out of the
  // next test.
  void TearDown() override { platform::Screen::main().setSize({320, 568}); }

  // Stores the last check as text in Unix seconds, counted back from the run loop's time and not
  // the machine's clock: 47 hours is that time minus 169200.
  static void checkedHoursAgo(double hours) {
    char text[64];
    std::snprintf(text, sizeof text, "%f",
                  platform::toUnixSeconds(platform::RunLoop::main().now()) - hours * 3600);
    platform::UserDefaults::standard().set("appCheckTime", std::string(text));
  }
  static std::shared_ptr<MZUpradeView> prompt() { return ui::findFirst<MZUpradeView>(ui::keyWindow()); }
  std::size_t versionRequests() const {
    std::size_t n = 0;
    // The comparison counts as 1 or 0, so requests to other paths add nothing.
    for (const auto& r : http->requests()) n += r.path == shelltest::kVersionPath;
    return n;
  }
};

}  // namespace

TEST_F(VersionCheck, AsksAtMostEveryFortyEightHoursAndStoresTheTimeOnlyForAModel) {
  http->on("POST", shelltest::kVersionPath).json(shelltest::upgrade(true, false));
  checkedHoursAgo(47);
  main->checkAppVersion();
  mztest::settle();
  EXPECT_EQ(versionRequests(), 0u);

  // The limit itself counts as due: 47 hours sent nothing, exactly 48 hours sends one request.
  checkedHoursAgo(48);
  main->checkAppVersion();
  mztest::settle();
  EXPECT_EQ(versionRequests(), 1u);
  const auto stored = platform::UserDefaults::standard().string("appCheckTime");
  // The time is read back from text, so it is compared within a millisecond and not for equality.
  EXPECT_NEAR(std::stod(stored), platform::toUnixSeconds(platform::RunLoop::main().now()), 0.001);
  EXPECT_FALSE(prompt()) << "a valid version with nothing newer shows nothing";
  const auto sent = http->requests().back().parameters();
  EXPECT_EQ(sent.at("version"), platform::Bundle::main().shortVersion);
  EXPECT_EQ(sent.at("type"), "ios");
}

TEST_F(VersionCheck, RepliesWithoutAModelShowNothingAndAreAskedAgain) {
  const std::vector<std::pair<const char*, json>> cases = {
      {"response not an object", {{"response", "ok"}}},
      {"a key missing", {{"response", {{"is_valid", false}}}}},
  };
  for (const auto& [name, reply] : cases) {
    SCOPED_TRACE(name);
    // Each case gets its own scripted server, hiding the fixture's, so that one case's reply can't
    // answer the next.
    mztest::ScriptedHttp scripted;
    scripted->on("POST", shelltest::kVersionPath).json(reply);
    // With no stored time the check is due at once. It also gives the last expectation its
    // meaning: a time found there could only have been written by this check.
    platform::UserDefaults::standard().remove("appCheckTime");
    main->checkAppVersion();
    mztest::settle();
    EXPECT_FALSE(prompt());
    EXPECT_TRUE(platform::UserDefaults::standard().string("appCheckTime").empty());
  }
}

TEST_F(VersionCheck, AVersionNoLongerValidGetsTheForcedPromptSizedToTheScreen) {
  struct Case {
    double screenWidth;
    double promptWidth;
    double titlePoints;
  };
  // The prompt's width and its button's text size both follow the screen: 320 gives 280 and 14
  // points, 375 gives 310 and 16.
  for (const auto& c : {Case{320, 280, 14}, Case{375, 310, 16}}) {
    SCOPED_TRACE(c.screenWidth);
    platform::Screen::main().setSize({c.screenWidth, 667});
    mztest::ScriptedHttp scripted;
    // Forced wins over an offered upgrade.
    scripted->on("POST", shelltest::kVersionPath).json(shelltest::upgrade(false, true, "新版本", "一;二"));
    platform::UserDefaults::standard().remove("appCheckTime");
    main->checkAppVersion();
    mztest::settle();
    auto shown = prompt();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->frame().size.width, c.promptWidth);
    EXPECT_EQ(shown->buttonNum, 1);
    EXPECT_EQ(shown->titleLabel->text(), "为了您更好的使用，请更新商家版到最新版本");
    EXPECT_TRUE(shown->scrollView->isHidden());
    EXPECT_EQ(shown->confirmButton->titleLabel()->font().pointSize, c.titlePoints);
    // The later button, left without a place, shows nowhere: no pixel of its grey words.
    const auto picture = shown->renderImage(1);
    const auto grey = platform::Color::rgb255(85, 85, 85);
    int greys = 0;
    for (int y = 0; y < picture->pixelHeight(); ++y) {
      for (int x = 0; x < picture->pixelWidth(); ++x) greys += picture->pixel(x, y) == grey ? 1 : 0;
    }
    EXPECT_EQ(greys, 0);

    // Beside the prompt nothing happens; the update button opens the store page and closes it.
    ASSERT_TRUE(ui::tap(*shown->control));
    // One second is longer than the 0.4 allowed for closing below, so a prompt that had begun to
    // close would be gone by now.
    ui::advance(1);
    EXPECT_TRUE(shown->superview());
    ASSERT_TRUE(ui::tap(*shown->confirmButton));
    EXPECT_EQ(platform::Application::shared().openedURLs().back(), MZURLHelper::mzvAppStoreURL());
    ui::advance(0.4);
    EXPECT_FALSE(shown->superview());
    // The surrounding control has a superview of its own, so its removal is checked apart from the
    // prompt's.
    EXPECT_FALSE(shown->control->superview());
  }
}

TEST_F(VersionCheck, AnOfferedUpgradeShowsTheServersTextLineByLineAndCanWait) {
  platform::Screen::main().setSize({375, 667});
  http->on("POST", shelltest::kVersionPath).json(shelltest::upgrade(true, true, "发现新版本", "修复问题;更快;更稳"));
  main->checkAppVersion();
  mztest::settle();
  auto shown = prompt();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->frame().size.width, 270);
  // Centred on the screen: 187.5 − 135 puts the left edge at 52.5.
  EXPECT_EQ(shown->frame().origin.x, 375 / 2.0 - 135);
  EXPECT_EQ(shown->titleLabel->text(), "发现新版本");
  EXPECT_EQ(shown->messageLabel->text(), "修复问题\n更快\n更稳");
  // Three parts, each one line of 14-point text: 3 × (line height + 2).
  const double line = platform::FontMetrics::lineHeight(platform::Font::system(14)) + 2;
  EXPECT_DOUBLE_EQ(shown->scrollView->frame().size.height, 3 * line);
  EXPECT_EQ(shown->cancleButton->frame().origin.x, 20);
  // The right button starts 20 past the middle of the prompt, at 135 + 20 = 155.
  EXPECT_EQ(shown->confirmButton->frame().origin.x, 270 / 2.0 + 20);
  // The height is settled by the content: the prompt ends 10 below its lowest button.
  EXPECT_EQ(shown->frame().size.height, shown->confirmButton->frame().maxY() + 10);
  // A person reads the two buttons drawn, not the middle one left unplaced with no area.
  std::vector<std::string> labels;
  for (const auto& e : platform::screen::ScreenText::capture().elements) labels.push_back(e.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"下次再说", "立即更新"}));

  ASSERT_TRUE(ui::tap(*shown->cancleButton));
  ui::advance(0.4);
  EXPECT_FALSE(shown->superview());
  EXPECT_TRUE(platform::Application::shared().openedURLs().empty());
}

TEST(UpgradePromptLayout, ALongMessageScrollsInHalfTheScreenAndTextHeightsFollowTheLineCount) {
  platform::Screen::main().setSize({320, 480});
  const auto font = platform::Font::system(14);
  const auto one = platform::FontMetrics::size("字", font);
  // Despite its name, getWidth gives a height: that of the text wrapped into the given width, plus
  // 2. The 2 is added once per call, not once per line, as the two-line text below shows.
  EXPECT_DOUBLE_EQ(MZUpradeView::getWidth("字", font, 100), one.height + 2);
  // 14 characters of 14 points are 196 wide: one full line of 100 and a part of another.
  EXPECT_DOUBLE_EQ(MZUpradeView::getWidth("字字字字字字字字字字字字字字", font, 100),
                   one.height * 2 + 2);

  auto prompt = MZUpradeView::make({0, 0, 270, 30}, 2);
  std::string tall;
  // Joins thirty parts with semicolons and puts none before the first, so no empty part leads the
  // message.
  for (int i = 0; i < 30; ++i) tall += (i ? ";" : "") + std::string("第") + std::to_string(i) + "行";
  prompt->message = tall;
  prompt->viewLayout();
  // The visible height stops at half the screen less 10, here 230, while the content keeps its
  // full height and scrolls.
  EXPECT_EQ(prompt->scrollView->frame().size.height, 480 / 2.0 - 10);
  EXPECT_GT(prompt->scrollView->contentSize().height, 480 / 2.0);

  auto three = MZUpradeView::make({0, 0, 290, 30}, 3);
  three->viewLayout();
  // Three buttons share the 290: a button of 70 and a gap of 20 make a step of 90, so the middle
  // one starts at 110 and the right one at 200.
  EXPECT_EQ(three->middleButton->frame().origin.x, 70 + 40);
  EXPECT_EQ(three->confirmButton->frame().origin.x, 2 * 70 + 60);
  // This test has no fixture to set up a window, and the prompts need one before they can be
  // tapped.
  mztest::ui::showInWindow(std::make_shared<platform::ViewController>());
  mztest::ui::keyWindow()->addSubview(three);
  std::vector<long> codes;
  three->block = [&](long code) { codes.push_back(code); };
  ASSERT_TRUE(mztest::ui::tap(*three->middleButton));
  auto two = MZUpradeView::make({0, 0, 290, 30}, 2);
  two->viewLayout();
  mztest::ui::keyWindow()->addSubview(two);
  // Both prompts report into the same list, so it holds the codes in the order of the taps: 1003
  // for the middle button, then 1002 for the cancel button.
  two->block = three->block;
  ASSERT_TRUE(mztest::ui::tap(*two->cancleButton));
  EXPECT_EQ(codes, (std::vector<long>{1003, 1002}));
  platform::Screen::main().setSize({320, 568});
}
