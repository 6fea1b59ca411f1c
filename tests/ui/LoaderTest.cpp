/*
 * Drives the loader's placeholder, arrow, two loading indicators and progress HUD through static
 * calls, and checks where each ends up, when, and what it looks like. These views are reached
 * through shared instances, so what one step leaves showing is still there for the next step. The
 * fixture puts two sibling lists on a screen in a window; a test then makes a call, lets time pass
 * with settle or advance, and reads superview, visibility or pixels. Placeholder and large
 * indicator attach a turn after the call, so checks need settle first, while the small indicator
 * and the HUD are there at once.
 */
#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenPicture.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZProgressHUD.h"
#include "ui/MZViewControllerLoader.h"

using namespace platform;
using Loader = MZViewControllerLoader;

namespace {

// The two lists share one frame and one superview. That lets the tests tell "inside this view"
// apart from "inside this view's superview", the two places the removal and dismissal rules look
// at.
struct LoaderFixture : ::testing::Test {
  std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
  std::shared_ptr<View> listA = std::make_shared<View>(Rect(0, 64, 320, 504));
  std::shared_ptr<View> listB = std::make_shared<View>(Rect(0, 64, 320, 504));
  void SetUp() override {
    mztest::ui::showInWindow(screen);
    screen->view()->addSubview(listA);
    screen->view()->addSubview(listB);
  }
  static std::shared_ptr<View> placeholder() { return Loader::sharedInstance().emptyIndicator(); }
  // The cast is unchecked, so this holds only while the label is the placeholder's first subview.
  static std::string placeholderText() {
    return std::static_pointer_cast<Label>(placeholder()->subviews()[0])->text();
  }
  static std::shared_ptr<MZProgressHUD> hud() { return MZProgressHUD::shared(); }
};

}  // namespace

TEST_F(LoaderFixture, ThePlaceholderIsMeasuredIntoTheTopNineTenths) {
  Screen::main().setSize({375, 667});
  auto list = std::make_shared<View>(Rect(0, 64, 375, 603));
  screen->view()->addSubview(list);
  auto box = std::make_shared<View>(Rect(0, 0, 375, 125));
  const Rect f = Loader::measureFrameFor(*box, *list);
  // Nine tenths of 667 is 600.3; centring a box of 125 in that gives y = 237.65 on the screen, and
  // taking off the list's own top of 64 gives 173.65 inside the list. The factor is spelled as a
  // widened float because 0.9f is slightly below 0.9, a difference EXPECT_DOUBLE_EQ would notice.
  EXPECT_DOUBLE_EQ(f.y(), (667 * static_cast<double>(0.9f) - 125) * 0.5 - 64);
  EXPECT_NEAR(f.y(), 173.65, 1e-4);
}

TEST_F(LoaderFixture, ThePlaceholderAppearsOnTheNextTurnInOneListOnly) {
  // The last argument is put in front of the middle one, so these two read "没有任何管理员".
  Loader::addEmptyIndicatorIn(listA, "管理员", "没有任何");
  EXPECT_EQ(placeholder()->superview(), nullptr);
  mztest::settle();
  EXPECT_EQ(placeholder()->superview(), listA);
  EXPECT_EQ(placeholderText(), "没有任何管理员");
  // There is one shared placeholder, so adding it to listB also takes it out of listA.
  Loader::addEmptyIndicatorIn(listB, "还没有订单", "");
  mztest::settle();
  EXPECT_EQ(placeholder()->superview(), listB);
  EXPECT_EQ(placeholderText(), "还没有订单");

  // Removal by a view: only inside that view or inside its superview.
  auto elsewhere = std::make_shared<View>();
  Loader::removeEmptyIndicatorFromView(elsewhere);
  EXPECT_EQ(placeholder()->superview(), listB);
  Loader::removeEmptyIndicatorFromView(listA);  // listB lies in listA's superview
  EXPECT_EQ(placeholder()->superview(), nullptr);
}

TEST_F(LoaderFixture, ARemovalInTheSameTurnCancelsThePendingAdd) {
  struct Case {
    const char* name;
    std::function<void()> remove;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"remove everywhere", [] { Loader::removeEmptyIndicator(); }, false},
      {"remove from the same list", [this] { Loader::removeEmptyIndicatorFromView(listA); }, false},
      {"remove from an unrelated view", [] { Loader::removeEmptyIndicatorFromView(std::make_shared<View>()); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case may have left attached, so that superview afterwards speaks
    // for this case alone.
    Loader::removeEmptyIndicator();
    Loader::addEmptyIndicatorIn(listA, "数据", "没有任何");
    // The placeholder has no superview yet at this point. A removal by view therefore has to be
    // judged against the list the add is waiting for: listA cancels it, an unrelated view does
    // not.
    c.remove();
    mztest::settle();
    EXPECT_EQ(placeholder()->superview() != nullptr, c.shown);
  }
  Loader::addEmptyIndicatorArrowIn(listA, "添加商品", "");
  Loader::removeEmptyIndicatorArrow();
  mztest::settle();
  EXPECT_EQ(Loader::sharedInstance().emptyIndicatorArrow()->superview(), nullptr);
}

TEST_F(LoaderFixture, TheSmallIndicatorMovesAndRemovesOnce) {
  // Unlike the placeholder, the small indicator is attached without waiting for a turn. The number
  // is its y in the list: 10 gives a strip 32 high across the full 320.
  Loader::addLoadingIndicatorIn(listA, 4);
  Loader::addLoadingIndicatorIn(listB, 10);
  auto indicator = Loader::sharedInstance().loadingIndicator();
  EXPECT_EQ(indicator->superview(), listB);
  EXPECT_EQ(indicator->frame(), Rect(0, 10, 320, 32));
  EXPECT_TRUE(indicator->isAnimating());
  Loader::removeLoadingIndicator();
  EXPECT_EQ(indicator->superview(), nullptr);
  // A second removal finds nothing attached and must do no harm; the animation stays stopped.
  Loader::removeLoadingIndicator();
  EXPECT_FALSE(indicator->isAnimating());

  Loader::addLoadingIndicatorLargeIn(listA);
  EXPECT_EQ(Loader::sharedInstance().loadingIndicatorLarge()->superview(), nullptr);
  mztest::settle();
  EXPECT_EQ(Loader::sharedInstance().loadingIndicatorLarge()->superview(), listA);
}

TEST_F(LoaderFixture, TheHudGoesBesideATableAndItsScreenDismissesIt) {
  auto table = std::make_shared<TableView>(Rect(0, 0, 320, 400));
  listA->addSubview(table);
  // The HUD is not put into a table itself but into the table's superview, here listA.
  Loader::showBaseLoadingWithSuperView(table);
  EXPECT_TRUE(hud()->isVisible());
  EXPECT_EQ(hud()->superview(), listA);
  Loader::dismissInView(listB);  // another list of the same screen: listA lies in its superview
  EXPECT_FALSE(hud()->isVisible());

  Loader::showBaseLoadingWithSuperView(table);
  // This view neither contains the HUD nor has a superview that could, so the HUD stays up.
  Loader::dismissInView(std::make_shared<View>());
  EXPECT_TRUE(hud()->isVisible());
  // The table does not contain the HUD either, but its superview listA does, and that is enough to
  // dismiss it.
  Loader::dismissInView(table);
  EXPECT_FALSE(hud()->isVisible());

  Loader::showBaseLoading();
  EXPECT_EQ(hud()->superview(), mztest::ui::keyWindow());
  Loader::dismissWithoutAnimation();
  EXPECT_FALSE(hud()->isVisible());
  Loader::showWithMsg("上传中", listA);
  EXPECT_EQ(hud()->status(), "上传中");
  Loader::dismiss();
  EXPECT_FALSE(hud()->isVisible());
}

// The spinning HUD draws the ring its appearance asks: 75 points across, a dark grey arc from its
// top over a faint track, the screen behind whitened.
TEST_F(LoaderFixture, TheSpinningHudDrawsARingOfItsCircleSize) {
  Loader::showBaseLoadingWithSuperView(listA);
  ASSERT_TRUE(hud()->isVisible());
  // The picture is taken while the HUD is up; the pixels are read from it after the HUD is gone.
  auto picture = screen::screenPicture(*mztest::ui::keyWindow());
  Loader::dismissWithoutAnimation();
  const double scale = picture->scale();
  // (160, 252) is the middle of the 320 by 504 list, converted because the picture is of the whole
  // window.
  const Point centre = listA->convertPoint(Point(160, 252), nullptr);
  auto at = [&](double dx, double dy) {
    return picture->pixel(static_cast<int>((centre.x + dx) * scale), static_cast<int>((centre.y + dy) * scale));
  };
  // 37.5 is the outer radius; one point less, 36.5, runs along the middle of the stroke.
  const double edge = 75.0 / 2 - 1;  // on the ring's line, 2 points wide
  const auto ground = at(-edge - 8, 0);
  // A grey of 0.8 at half strength over white gives 0.8 * 0.5 + 1 * 0.5 = 0.9.
  EXPECT_NEAR(ground.red, 0.9, 0.02) << "white at 0.8, half over the white screen";
  EXPECT_LT(at(0, -edge).red, 0.5) << "the dark arc at the ring's top";
  EXPECT_LT(at(-edge, 0).red, ground.red - 0.05) << "the track at its left";
  EXPECT_GT(at(-edge, 0).red, 0.5) << "faint, not the arc";
  EXPECT_NEAR(at(-20, 0).red, ground.red, 0.02) << "nothing drawn inside the ring";
}

// A mark shows where the ring was: a dark grey tick for success, a cross for an error, with no
// ring around it; the words under it say which.
TEST_F(LoaderFixture, TheMarksDrawATickOrACrossWhereTheRingWas) {
  struct Case {
    const char* name;
    void (*show)();
    bool tick;
  };
  for (const Case& c : {Case{"success", &Loader::showSuccess, true}, Case{"error", &Loader::showError, false}}) {
    SCOPED_TRACE(c.name);
    c.show();
    ASSERT_TRUE(hud()->isVisible());
    auto picture = screen::screenPicture(*mztest::ui::keyWindow());
    Loader::dismissWithoutAnimation();
    const double scale = picture->scale();
    // The marks are shown without naming a view, so they are looked for at the window's centre.
    const Rect window = mztest::ui::keyWindow()->bounds();
    const Point centre(window.midX(), window.midY());
    auto dark = [&](double dx, double dy) {
      return picture->pixel(static_cast<int>((centre.x + dx) * scale), static_cast<int>((centre.y + dy) * scale)).red < 0.6;
    };
    // The sample points are chosen so that tick and cross exclude each other: the tick covers (-9,
    // 5) and misses the other two, the cross does the reverse. One flag can thus serve all three
    // checks.
    EXPECT_EQ(dark(-9, 5), c.tick) << "the tick's short stroke";
    EXPECT_EQ(dark(0, 0), !c.tick) << "the cross's middle";
    EXPECT_EQ(dark(-11 + 0.5, -11 + 0.5), !c.tick) << "the cross's arm";
    EXPECT_FALSE(dark(0, -75.0 / 2 + 1)) << "no ring";
  }
}

TEST_F(LoaderFixture, MarksCloseOnTheClockAndATimerNeverClosesANewerHud) {
  Loader::showSuccess();
  EXPECT_EQ(hud()->status(), "成功");
  // The success mark closes at 0.8 seconds: still up at 0.79, gone after 0.01 more. The error mark
  // below does the same at 1.3.
  mztest::ui::advance(0.79);
  EXPECT_TRUE(hud()->isVisible());
  mztest::ui::advance(0.01);
  EXPECT_FALSE(hud()->isVisible());

  Loader::showError();
  EXPECT_EQ(hud()->mode(), MZProgressHUD::Mode::Error);
  mztest::ui::advance(1.29);
  EXPECT_TRUE(hud()->isVisible());
  mztest::ui::advance(0.01);
  EXPECT_FALSE(hud()->isVisible());

  // The success timer belongs to the success mark: the spinner shown after it stays.
  Loader::showSuccess();
  mztest::ui::advance(0.5);
  Loader::showBaseLoadingWithSuperView(listA);
  // 0.5 + 0.3 reaches the 0.8 seconds at which the success mark would have closed.
  mztest::ui::advance(0.3);
  EXPECT_TRUE(hud()->isVisible());
  mztest::ui::advance(2.0);
  EXPECT_TRUE(hud()->isVisible());
  Loader::dismiss();

  Loader::showError();
  mztest::ui::advance(1.0);
  Loader::showBaseLoading();
  // 1.0 + 0.5 passes the error mark's 1.3 seconds, and the newer spinner must survive it.
  mztest::ui::advance(0.5);
  EXPECT_TRUE(hud()->isVisible());

  // The download HUD closes by itself too, after 39.9 + 0.1 = 40 seconds.
  Loader::showForDownload();
  mztest::ui::advance(39.9);
  EXPECT_TRUE(hud()->isVisible());
  mztest::ui::advance(0.1);
  EXPECT_FALSE(hud()->isVisible());
}
