#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "tests/support/ui/UIDriver.h"
#include "web/share/MZShareView.h"

namespace {

struct ShareViewFixture : ::testing::Test {
  std::shared_ptr<platform::Window> window = mztest::ui::showInWindow(std::make_shared<platform::ViewController>());
  bool onScreen(const std::shared_ptr<MZShareView>& view) const { return view->superview() == window; }
  // A phone's window is its screen: the sheet lays itself out by the screen, the finger by the window.
  void screenOf(platform::Size size) {
    platform::Screen::main().setSize(size);
    window->setFrame(platform::Screen::main().bounds());
  }
};

TEST_F(ShareViewFixture, SevenButtonsTakeThreeRowsOnANarrowScreenAndTwoOnAWideOne) {
  struct Case {
    double width;
    int rows;
    double cellWidth;
  };
  for (const auto& c : {Case{375, 3, 374.0 / 3}, Case{414, 2, 413.0 / 4}}) {
    SCOPED_TRACE(c.width);
    screenOf({c.width, 667});
    auto view = MZShareView::initWithButtonNum(7, true);
    ASSERT_EQ(view->buttons().size(), 7u);
    EXPECT_EQ(view->shareTitleArray.back(), "发送给客户");
    EXPECT_EQ(view->container->frame().y(), 667 - c.rows * 95 - 59);
    EXPECT_EQ(view->cancelButton()->frame().y(), c.rows * 95 + 5);
    const auto last = view->buttons().back()->frame();
    EXPECT_EQ(last.y(), (c.rows - 1) * 95);
    EXPECT_DOUBLE_EQ(last.width(), c.cellWidth);
  }
}

TEST_F(ShareViewFixture, SixButtonsIgnoreTheOtherTypeAndSevenHonourIt) {
  EXPECT_EQ(MZShareView::initWithButtonNum(6, true)->shareTitleArray,
            MZShareView::initWithButtonNum(6, false)->shareTitleArray);
  EXPECT_EQ(MZShareView::initWithButtonNum(7, false)->shareTitleArray.back(), "店铺二维码");
  EXPECT_EQ(MZShareView::initWithTitle({"短信"})->shareImageArray, std::vector<std::string>{"sns_message.png"});
}

TEST_F(ShareViewFixture, AChannelTapReachesTheBlockAndClosesThePanel) {
  auto view = MZShareView::initWithTitle({"微信", "短信"});
  view->showInView(nullptr);
  ASSERT_TRUE(onScreen(view));
  mztest::ui::tap(*view->buttons()[1]);
  mztest::ui::advance(0.25);
  EXPECT_TRUE(onScreen(view));  // no block: nothing happens

  std::vector<long> tapped;
  view->clickBtnblock = [&](platform::Button& button) { tapped.push_back(button.tag()); };
  mztest::ui::tap(*view->buttons()[1]);
  mztest::ui::advance(0.25);
  EXPECT_EQ(tapped, std::vector<long>{1});
  EXPECT_FALSE(onScreen(view));

  auto other = MZShareView::initWithTitle({"微信"});
  other->showInView(nullptr);
  mztest::ui::tap(*other->cancelButton());
  mztest::ui::advance(0.25);
  EXPECT_FALSE(onScreen(other));
}

// The dimmed screen around the sheet closes the panel; the sheet itself does not.
TEST_F(ShareViewFixture, ATapOnTheDimmedScreenClosesThePanel) {
  screenOf({375, 667});
  auto view = MZShareView::initWithTitle({"微信", "短信"});
  view->showInView(nullptr);
  EXPECT_EQ(view->backgroundColor(), platform::Color::black().withAlpha(0.4));
  const auto sheet = view->container->frame();
  auto recognizer = view->gestureRecognizers().at(0);
  recognizer->perform({sheet.x() + 100, sheet.y() + 150});  // on the sheet, below the buttons
  mztest::ui::advance(MZShareView::kCloseSeconds);
  EXPECT_TRUE(onScreen(view));

  recognizer->perform({100, 40});
  EXPECT_EQ(view->backgroundColor(), platform::Color::clear());
  EXPECT_TRUE(onScreen(view));  // until the slide-out has run
  mztest::ui::advance(MZShareView::kCloseSeconds);
  EXPECT_FALSE(onScreen(view));
}

// The sheet ends in its place after the push; once a channel is chosen it slides out of reach.
TEST_F(ShareViewFixture, TheSheetIsPushedInAndTakesOneChoice) {
  screenOf({375, 667});
  auto view = MZShareView::initWithButtonNum(6, false);
  const auto place = view->container->frame();
  view->showInView(nullptr);
  EXPECT_EQ(view->container->frame(), place);
  const auto cancel = view->cancelButton();
  EXPECT_EQ(cancel->titleLabel()->font(), platform::Font::system(16));
  EXPECT_EQ(cancel->layer().borderWidth(), 0.5);
  EXPECT_EQ(cancel->layer().borderColor(), platform::Color::rgb255(221, 225, 227));

  std::vector<long> tapped;
  view->clickBtnblock = [&](platform::Button& button) { tapped.push_back(button.tag()); };
  ASSERT_TRUE(mztest::ui::tap(*view->buttons()[2]));
  // The sheet is on its way below the window: no finger meets a second channel.
  EXPECT_NONFATAL_FAILURE(mztest::ui::tap(*view->buttons()[3]), "lies outside the window");
  mztest::ui::advance(MZShareView::kCloseSeconds);
  EXPECT_EQ(tapped, std::vector<long>{2});
  EXPECT_FALSE(onScreen(view));
}

}  // namespace
