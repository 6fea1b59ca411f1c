/*
 * Shows toasts in a test window, moves the time on by hand and reads back what the window holds. A
 * toast is still up after 1.0 second and gone after 1.5, so the amounts passed to advance decide
 * which toasts overlap. The manager remembers the last text to drop repeats, and the end of a
 * toast clears that memory, so the tests check the window and lastText() together. The last two
 * tests use no fixture: one needs a missing window, the other checks plain helpers.
 */
#include <gtest/gtest.h>

#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZToastView.h"

using namespace platform;

namespace {

struct ToastFixture : ::testing::Test {
  void SetUp() override { mztest::ui::showInWindow(std::make_shared<ViewController>()); }
  static std::vector<std::string> toasts() { return mztest::ui::windowOverlayTexts(); }
  static std::vector<std::shared_ptr<MZToastView>> boxes() { return findViews<MZToastView>(mztest::ui::keyWindow()); }
};

}  // namespace

// Two different generic errors count as a repeat of each other, while an ordinary text after an
// error is shown. Empty, null and numeric values show nothing.
TEST_F(ToastFixture, TheRepeatRuleAppliesWhileTheLastToastIsUp) {
  struct Case {
    const char* name;
    std::vector<nlohmann::json> texts;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {"same text twice", {"已保存", "已保存"}, {"已保存"}},
      {"generic errors after each other", {"服务器请求错误", "获取数据失败"}, {"服务器请求错误"}},
      {"generic error then ordinary text", {"获取数据失败", "已保存"}, {"获取数据失败", "已保存"}},
      {"not texts", {"", nullptr, 42}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& t : c.texts) MZNotificationManager::showNotificationwith(t);
    EXPECT_EQ(toasts(), c.shown);
    // Outlasts both the rest and the fade, so the next case starts with no remembered text.
    // Otherwise the error left by the second case would swallow the first text of the third.
    mztest::ui::advance(1.5);
    EXPECT_TRUE(toasts().empty());
  }
}

TEST_F(ToastFixture, TheBoxRestsThenFadesAndTheSameTextMayComeAgain) {
  MZNotificationManager::showNotificationwith("已复制");
  // at() throws when no box came up, so the test fails here instead of reading past the end. The
  // shared pointer keeps the box readable later on.
  auto box = boxes().at(0);
  EXPECT_DOUBLE_EQ(box->layer().cornerRadius(), 8);
  EXPECT_EQ(MZNotificationManager::lastText(), "已复制");
  mztest::ui::advance(1.0);
  // Still on screen, and still dark behind its white words: they never stand alone on the
  // light screen while the box fades.
  EXPECT_EQ(box->backgroundOpacity(), MZToastView::kRestingOpacity);
  EXPECT_EQ(boxes().size(), 1u);
  EXPECT_EQ(toasts(), (std::vector<std::string>{"已复制"}));
  mztest::ui::advance(0.5);
  EXPECT_TRUE(boxes().empty());
  // After a toast has ended the memory is an empty string; it has no value at all while no text
  // has been remembered.
  EXPECT_EQ(MZNotificationManager::lastText(), "");
  MZNotificationManager::showNotificationwith("已复制");
  EXPECT_EQ(toasts(), (std::vector<std::string>{"已复制"}));
}

TEST_F(ToastFixture, TheBoxStaysDarkBehindItsWhiteWordsWhileItRests) {
  MZNotificationManager::showNotificationwith("已复制");
  auto box = boxes().at(0);
  // Samples near the left edge at half height, clear of the rounded corners.
  const auto middleOfTheBox = [&] {
    const auto picture = box->renderImage(1);
    return picture->pixel(5, static_cast<long>(box->bounds().height() / 2));
  };
  for (double at : {0.5, 0.99}) {
    SCOPED_TRACE(at);
    // advance takes a step, not a point in time: 0.5 first, then 0.99 - 0.5 = 0.49, which stops
    // just short of 1.0.
    mztest::ui::advance(at - (at > 0.5 ? 0.5 : 0));
    EXPECT_EQ(box->backgroundOpacity(), MZToastView::kRestingOpacity);
    EXPECT_LT(middleOfTheBox().alpha8(), 255);
    EXPECT_GT(middleOfTheBox().alpha8(), 150) << "dark enough for the white words";
  }
}

// The memory is shared by all toasts. A runs from 0 to 1.5 and B from 1.0; when A ends at 1.5 it
// wipes the text B had left, so a second B passes although the first is still up.
TEST_F(ToastFixture, AnEarlierToastsEndClearsTheMemoryOfALaterOne) {
  MZNotificationManager::showNotificationwith("A");
  mztest::ui::advance(1.0);
  MZNotificationManager::showNotificationwith("B");
  mztest::ui::advance(0.5);  // A ends and clears the last text while B is still up
  MZNotificationManager::showNotificationwith("B");
  EXPECT_EQ(toasts(), (std::vector<std::string>{"B", "B"}));
}

TEST_F(ToastFixture, TheNetworkErrorToastSkipsTheRuleAndLeavesTheMemory) {
  MZNotificationManager::showNetError();
  MZNotificationManager::showNetError();
  EXPECT_FALSE(MZNotificationManager::lastText().has_value());
  // The same words now go through the repeat rule and still pass, because the two error toasts
  // left nothing to compare with: 2 + 1 = 3.
  MZNotificationManager::showNotificationwith(MZNotificationManager::kNetErrorText);
  EXPECT_EQ(toasts().size(), 3u);
}

TEST_F(ToastFixture, PlacementFollowsTheScreen) {
  Screen::main().setSize({375, 667});
  MZNotificationManager::showNotificationwith("x");
  // Centred across: (375 - 180) / 2 = 97.5. Down the screen it sits 58 points above the centre,
  // which would be (667 - 100) / 2 = 283.5.
  EXPECT_EQ(boxes().at(0)->frame().origin, (Point{97.5, 225.5}));
  EXPECT_EQ(boxes().at(0)->frame().size, (Size{180, 100}));
}

TEST_F(ToastFixture, ViewsLaidInTheWindowAfterAToastGoUnderItAndToastsKeepTheirOrder) {
  auto window = mztest::ui::keyWindow();
  MZNotificationManager::showNotificationwith("A");
  MZNotificationManager::showNotificationwith("B");
  // A screen presented after the toasts (its transition view) and a snapshot laid in the window.
  auto presented = std::make_shared<ViewController>();
  window->rootViewController()->presentViewController(presented, false);
  auto snapshot = std::make_shared<View>(window->bounds());
  window->addSubview(snapshot);
  // The toasts are back on top once a little time has passed, so the order is read after this
  // step.
  mztest::ui::advance(0.1);
  const auto& views = window->subviews();
  // Guards the indexes below: with fewer than four views the unsigned size() - 4 would wrap round.
  ASSERT_GE(views.size(), 4u);
  const auto textOf = [](const std::shared_ptr<View>& v) {
    auto box = std::dynamic_pointer_cast<MZToastView>(v);
    return box ? box->text() : std::string("(not a toast)");
  };
  // Expected order from the back: the presented screen, the snapshot, A, B.
  EXPECT_EQ(textOf(views[views.size() - 2]), "A");
  EXPECT_EQ(textOf(views[views.size() - 1]), "B");
  EXPECT_EQ(views[views.size() - 3], snapshot);
  EXPECT_TRUE(presented->view()->isDescendantOf(*views[views.size() - 4]));
  // Once the toasts are gone, nothing keeps moving.
  mztest::ui::advance(1.5);
  EXPECT_TRUE(boxes().empty());
  auto later = std::make_shared<View>(window->bounds());
  window->addSubview(later);
  mztest::ui::advance(0.1);
  EXPECT_EQ(window->subviews().back(), later);
}

TEST(ToastWithoutWindowTest, NothingIsShownAndTheTextIsNotHeldBack) {
  mztest::LogCapture log;
  MZNotificationManager::showNotificationwith("x");
  EXPECT_TRUE(log.contains("toast without a window"));
  EXPECT_FALSE(MZNotificationManager::lastText().has_value());
}

TEST(ToastHelpersTest, ColoursOptionsAndEmptyTexts) {
  struct Case {
    const char* text;
    Color color;
  };
  // Digits are read in pairs from the left. "#FF505" splits into "#F", which is no number and
  // gives 0, then F5 and 05. Missing pairs count as 0, and a fourth pair is ignored: "000000FF" is
  // black, not blue.
  const std::vector<Case> cases = {
      {"FF5050", Color::rgb(1, static_cast<float>(80) / 255.0f, static_cast<float>(80) / 255.0f)},
      {"ff5050", Color::rgb(1, static_cast<float>(80) / 255.0f, static_cast<float>(80) / 255.0f)},
      {"000000FF", Color::black()},
      {"#FF505", Color::rgb(0, static_cast<float>(0xF5) / 255.0f, static_cast<float>(5) / 255.0f)},
      {"FF", Color::rgb(1, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MZNotificationManager::getColor(c.text), c.color);
  }
  const auto options = MZNotificationManager::getOptionsWithMsg("hi", 2.0, Color::black(), Color::whiteColor());
  EXPECT_EQ(options.size(), 13u);
  EXPECT_EQ(options["text"], "hi");
  EXPECT_EQ(options["displayTime"], 2.0);
  EXPECT_EQ(options["font"]["name"], "HelveticaNeue-Light");
  MZNotificationManager manager;
  EXPECT_TRUE(manager.isNullString(std::nullopt));
  EXPECT_TRUE(manager.isNullString(""));
  EXPECT_FALSE(manager.isNullString(" "));
}
