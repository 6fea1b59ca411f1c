#include <gtest/gtest.h>

#include "platform/ui/Appearance.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenElement.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/ScreenTouch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <cmath>
#include "tests/support/ui/UIDriver.h"

using namespace platform;

namespace {

constexpr double kBarsBottom = Screen::kStatusBarHeight + Screen::kNavigationBarHeight;
const Color kBlue{0, 0, 1, 1};

// A red screen under a blue bar, in the window.
std::shared_ptr<NavigationController> redUnderBlue(std::shared_ptr<ViewController> top = nullptr) {
  auto red = std::make_shared<ViewController>();
  red->view()->setBackgroundColor(Color::redColor());
  auto nav = NavigationController::make(red);
  nav->navigationBar()->setBarTintColor(kBlue);
  mztest::ui::showInWindow(nav);
  if (top) {
    top->view()->setBackgroundColor(Color::redColor());
    nav->pushViewController(top, false);
  }
  return nav;
}

}  // namespace

TEST(NavigationBarPictureTest, TheBarsBackgroundReachesUpBehindTheStatusBar) {
  auto nav = redUnderBlue();
  const auto picture = nav->view()->renderImage(1);
  // Nothing of the screen under the bar shows above it, where the status bar is.
  for (const int y : {0, 10, 19, 20, 63}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(picture->pixel(5, y), kBlue);
  }
  EXPECT_EQ(picture->pixel(5, 64), Color::redColor());
  // A bar placed lower down draws only its own bounds.
  const auto bar = nav->navigationBar();
  EXPECT_EQ(bar->backgroundRect(), Rect(0, -Screen::kStatusBarHeight, bar->bounds().width(), kBarsBottom));
  bar->setFrame(bar->frame().offsetBy(0, 100));
  EXPECT_EQ(bar->backgroundRect(), bar->bounds());
}

// The back button shows its chevron before the title, and alone when the title is empty.
TEST(NavigationBarPictureTest, TheBackButtonDrawsAChevronWhateverItsTitle) {
  for (const std::string title : {"", "返回"}) {
    SCOPED_TRACE(title);
    auto below = std::make_shared<ViewController>();
    auto top = std::make_shared<ViewController>();
    auto nav = redUnderBlue(below);
    below->navigationItem().setBackBarButtonItem(std::make_shared<BarButtonItem>(title, BarButtonItem::Style::Plain, nullptr));
    nav->pushViewController(top, false);
    const auto back = nav->navigationBar()->backButton();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->titleForState(kStateNormal).value_or("?"), title);
    const Rect frame = back->convertRect(back->bounds(), nullptr);
    EXPECT_GE(frame.width(), NavigationBar::kBackChevronRoom);
    EXPECT_GE(frame.minY(), Screen::kStatusBarHeight);
    EXPECT_LE(frame.maxY(), kBarsBottom);
    // The chevron's ink in the room before the title: all else there is the bar's blue.
    const auto picture = nav->view()->renderImage(1);
    int ink = 0;
    for (int y = static_cast<int>(frame.minY()); y < static_cast<int>(frame.maxY()); ++y) {
      for (int x = static_cast<int>(frame.minX()); x < static_cast<int>(frame.minX() + NavigationBar::kBackChevronRoom); ++x) {
        ink += picture->pixel(x, y) == kBlue ? 0 : 1;
      }
    }
    EXPECT_GT(ink, 20);
  }
}

// Two picture items side by side, the inner one's picture moved 15 points toward the outer (as a
// chart screen sets its pies beside its help): each picture shows whole, neither drawn over the other.
TEST(NavigationBarPictureTest, PictureItemsSideBySideKeepTheirPicturesApart) {
  const Color green{0, 1, 0, 1}, yellow{1, 1, 0, 1};
  auto top = std::make_shared<ViewController>();
  auto outer = std::make_shared<BarButtonItem>(Image::withColor(green, {22, 22}), BarButtonItem::Style::Bordered, nullptr);
  outer->setImageInsets({3, 0, 0, 0});
  auto inner = std::make_shared<BarButtonItem>(Image::withColor(yellow, {22, 22}), BarButtonItem::Style::Bordered, nullptr);
  inner->setImageInsets({2, 15, 0, -15});
  top->navigationItem().setRightBarButtonItems({outer, inner});
  auto nav = redUnderBlue(top);
  mztest::ui::advance(1);
  const auto picture = nav->view()->renderImage(1);
  const int y = static_cast<int>(Screen::kStatusBarHeight + Screen::kNavigationBarHeight / 2);
  int greens = 0, yellows = 0;
  for (int x = 0; x < picture->pixelWidth(); ++x) {
    greens += picture->pixel(x, y) == green ? 1 : 0;
    yellows += picture->pixel(x, y) == yellow ? 1 : 0;
  }
  EXPECT_EQ(greens, 22);
  EXPECT_EQ(yellows, 22);
  // Each item has room beside its picture, and lies within the bar.
  for (const auto& view : nav->navigationBar()->subviews()) {
    if (view == nav->navigationBar()->titleLabel() || view == nav->navigationBar()->backButton()) continue;
    EXPECT_GT(view->frame().width(), 22);
    EXPECT_LE(view->frame().maxX(), nav->navigationBar()->bounds().width());
  }
}

// The system add item draws the system's plus in the bar's tint, not a small "+" of text, and reads
// by its name, which a finger reaches.
TEST(NavigationBarPictureTest, TheSystemAddItemDrawsAPlusNamedAdd) {
  auto top = std::make_shared<ViewController>();
  int pressed = 0;
  auto add = std::make_shared<BarButtonItem>(BarButtonItem::SystemItem::Add, [&pressed](BarButtonItem&) { ++pressed; });
  top->navigationItem().setRightBarButtonItem(add);
  auto nav = redUnderBlue(top);
  mztest::ui::advance(1);
  const auto button = screen::viewShowing(*add);
  ASSERT_TRUE(button);
  const Rect frame = button->convertRectToWindow(button->bounds());
  EXPECT_GT(frame.width(), BarButtonItem::kSystemAddSide) << "room beside the plus";
  const auto picture = nav->view()->renderImage(1);
  const double side = BarButtonItem::kSystemAddSide, reach = side / 2 - 0.5;
  const Point mid(frame.midX(), frame.midY());
  auto at = [&](double dx, double dy) {
    return picture->pixel(static_cast<int>(std::floor(mid.x + dx)), static_cast<int>(std::floor(mid.y + dy)));
  };
  const Color tint = Color::systemBlue();
  for (const auto& [dx, dy] : std::vector<std::pair<double, double>>{{0, 0}, {-reach, 0}, {reach, 0}, {0, -reach}, {0, reach}}) {
    SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
    EXPECT_EQ(at(dx, dy), tint) << "the plus's arms reach " << side << " points across";
  }
  for (const auto& [dx, dy] : std::vector<std::pair<double, double>>{{reach / 2, reach / 2}, {-reach / 2, reach / 2}, {side, 0}}) {
    SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
    EXPECT_EQ(at(dx, dy), kBlue) << "the bar shows between and beyond the arms";
  }
  const auto reading = screen::ScreenText::capture(screen::ScreenText::Checks::Compared);
  const auto* named = reading.find("添加");
  ASSERT_TRUE(named) << reading.text();
  EXPECT_TRUE(reading.warnings.empty()) << ::testing::PrintToString(reading.warnings);
  EXPECT_TRUE(screen::tap(*named).ok());
  EXPECT_EQ(pressed, 1);
}

// The phone lays an item's words, picture or own view 16 points in from the bar's edge on either
// side, whatever room a picture item has beside its picture; the back button alone starts 8 in,
// where its chevron is drawn.
TEST(NavigationBarPictureTest, ItemsLieSixteenPointsInFromEitherEdgeAndTheBackButtonEight) {
  const Color green{0, 1, 0, 1};
  enum class Kind { Words, Picture, OwnView };
  struct Case {
    const char* name;
    Kind kind;
    bool left;
  };
  const Case cases[] = {
      {"words on the right", Kind::Words, false},  {"words on the left", Kind::Words, true},
      {"picture on the right", Kind::Picture, false}, {"picture on the left", Kind::Picture, true},
      {"own view on the right", Kind::OwnView, false}, {"own view on the left", Kind::OwnView, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto top = std::make_shared<ViewController>();
    std::shared_ptr<BarButtonItem> item;
    if (c.kind == Kind::Words) item = std::make_shared<BarButtonItem>("保存", BarButtonItem::Style::Plain, nullptr);
    if (c.kind == Kind::Picture) item = std::make_shared<BarButtonItem>(Image::withColor(green, {22, 22}), BarButtonItem::Style::Plain, nullptr);
    if (c.kind == Kind::OwnView) {
      auto own = std::make_shared<View>(Rect(0, 0, 60, 25));
      own->setBackgroundColor(green);
      item = std::make_shared<BarButtonItem>(own);
    }
    if (c.left) top->navigationItem().setLeftBarButtonItem(item);
    else top->navigationItem().setRightBarButtonItem(item);
    auto nav = redUnderBlue(top);
    mztest::ui::advance(1);
    const auto bar = nav->navigationBar();
    const double width = bar->bounds().width();
    if (c.left) EXPECT_FALSE(bar->backButton()) << "a left item stands in for the back button";
    double from = 0, to = 0;  // what a person sees of the item, across the bar
    if (c.kind == Kind::Words) {
      const auto shown = screen::viewShowing(*item);
      ASSERT_TRUE(shown);
      const Rect frame = shown->convertRectToWindow(shown->bounds());
      from = frame.minX(), to = frame.maxX();
    } else {
      const auto picture = nav->view()->renderImage(1);
      const int y = static_cast<int>(Screen::kStatusBarHeight + Screen::kNavigationBarHeight / 2);
      int first = -1, last = -1;
      for (int x = 0; x < picture->pixelWidth(); ++x) {
        if (picture->pixel(x, y) != green) continue;
        if (first < 0) first = x;
        last = x;
      }
      ASSERT_GE(first, 0);
      from = first, to = last + 1;
    }
    if (c.left) EXPECT_DOUBLE_EQ(from, 16);
    else EXPECT_DOUBLE_EQ(width - to, 16);
  }
  // The back button starts where the phone draws its chevron, 8 points in; a left item beside it
  // follows 8 points on.
  auto below = std::make_shared<ViewController>();
  below->setTitle("商品");
  auto top = std::make_shared<ViewController>();
  top->navigationItem().setLeftItemsSupplementBackButton(true);
  auto beside = std::make_shared<BarButtonItem>("关闭", BarButtonItem::Style::Plain, nullptr);
  top->navigationItem().setLeftBarButtonItem(beside);
  auto nav = redUnderBlue(below);
  nav->pushViewController(top, false);
  mztest::ui::advance(1);
  const auto back = nav->navigationBar()->backButton();
  ASSERT_TRUE(back);
  EXPECT_DOUBLE_EQ(back->frame().minX(), 8);
  const auto shown = screen::viewShowing(*beside);
  ASSERT_TRUE(shown);
  EXPECT_DOUBLE_EQ(shown->frame().minX(), back->frame().maxX() + 8);
}

// The application's look reaches every bar and text input made once it is set: the bar's own grey
// up behind the status bar, the hairline along its foot, the chevron, title
// and items' words in its colours and fonts.
TEST(NavigationBarPictureTest, WhatIsMadeAfterTheLookIsSetTakesIt) {
  const Color pale = Color::rgb255(248, 248, 248), line = Color::rgb255(208, 212, 214), grey = Color::rgb255(80, 80, 80);
  Appearance look;
  look.navigationBar = {pale, line, grey, Font::boldSystem(18), grey};
  look.barButtonTitleFont = Font::system(16);
  look.textInputTint = Color::darkGray();
  Appearance::set(look);

  auto below = std::make_shared<ViewController>();
  below->navigationItem().setTitle("店铺");
  auto top = std::make_shared<ViewController>();
  top->navigationItem().setTitle("设置");
  auto save = std::make_shared<BarButtonItem>("保存", BarButtonItem::Style::Plain, nullptr);
  top->navigationItem().setRightBarButtonItem(save);
  top->view()->setBackgroundColor(Color::redColor());
  auto nav = NavigationController::make(below);
  mztest::ui::showInWindow(nav);
  nav->pushViewController(top, false);
  mztest::ui::advance(1);

  const auto picture = nav->view()->renderImage(1);
  for (const int y : {0, 19, 20, 62}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(picture->pixel(200, y), pale);
  }
  EXPECT_EQ(picture->pixel(200, 63), line) << "the hairline along the bar's foot, one point high";
  EXPECT_EQ(picture->pixel(200, 64), Color::redColor()) << "the screen from the bar's foot down";

  const auto bar = nav->navigationBar();
  ASSERT_TRUE(bar->titleLabel());
  EXPECT_EQ(bar->titleLabel()->font(), Font::boldSystem(18));
  EXPECT_EQ(bar->titleLabel()->textColor(), grey);
  const auto back = bar->backButton();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->titleLabel()->font(), Font::system(16));
  // The chevron's ink before the back title is the look's grey, with no blue left in it.
  const Rect frame = back->convertRect(back->bounds(), nullptr);
  int greys = 0, blues = 0;
  for (int y = static_cast<int>(frame.minY()); y < static_cast<int>(frame.maxY()); ++y) {
    for (int x = static_cast<int>(frame.minX()); x < static_cast<int>(frame.minX() + NavigationBar::kBackChevronRoom); ++x) {
      const Color c = picture->pixel(x, y);
      greys += c == grey ? 1 : 0;
      blues += c.blue > c.red + 0.1 ? 1 : 0;
    }
  }
  EXPECT_GT(greys, 10);
  EXPECT_EQ(blues, 0);
  const auto saveButton = std::dynamic_pointer_cast<Button>(screen::viewShowing(*save));
  ASSERT_TRUE(saveButton);
  EXPECT_EQ(saveButton->titleLabel()->font(), Font::system(16));
  EXPECT_EQ(saveButton->currentTitleColor(), grey);

  EXPECT_EQ(std::make_shared<TextField>()->tintColor(), Color::darkGray());
  EXPECT_EQ(std::make_shared<TextView>()->tintColor(), Color::darkGray());
}
