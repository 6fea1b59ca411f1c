#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenPicture.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "tests/support/ui/UIDriver.h"

using namespace platform;
using platform::screen::ScreenText;

namespace {

// A white screen holding a bubble the menu is shown over, a button beside it, and words the menu's
// callout lies over when it shows above the bubble.
class MenuScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page = std::make_shared<ViewController>();
    mztest::ui::showInWindow(page);
    page->view()->setBackgroundColor(Color::whiteColor());
    bubble = std::make_shared<View>(Rect(100, 300, 34, 20));
    page->view()->addSubview(bubble);
    // Its middle lies where the callout over the bubble lies.
    under = std::make_shared<Label>(Rect(100, 270, 34, 20));
    under->setText("龙井");
    under->setTextColor(Color::black());
    page->view()->addSubview(under);
    beside = std::make_shared<Button>(ButtonType::Custom, Rect(20, 450, 120, 40));
    beside->setTitle("保存");
    beside->setTitleColor(Color::black());
    beside->addAction(kTouchUpInside, [this](Control&) { ++saves; });
    page->view()->addSubview(beside);
    mztest::ui::advance(1);
  }

  void show(std::vector<MenuController::Item> items) {
    auto& menu = MenuController::shared();
    menu.setMenuItems(std::move(items));
    menu.setTargetRect(bubble->bounds(), bubble);
    menu.setMenuVisible(true);
  }

  std::shared_ptr<ViewController> page;
  std::shared_ptr<View> bubble;
  std::shared_ptr<Label> under;
  std::shared_ptr<Button> beside;
  int saves = 0;
};

// The callout lies above the target where it fits below the status bar, else below it, and always
// inside the screen; its arrow adds 6 points on the target's side.
TEST(MenuPlaceTest, AboveTheTargetElseBelowItAndInsideTheScreen) {
  auto screen = std::make_shared<ViewController>();
  mztest::ui::showInWindow(screen);
  auto target = std::make_shared<View>(Rect(0, 0, 10, 10));
  screen->view()->addSubview(target);
  struct Case {
    const char* name;
    Rect rect;
    std::vector<std::string> items;
    Rect frame;  // the callout with its arrow
  };
  // "复制" is 28 points of words and 12 each side: 52 wide; "拷贝" and "添加到快捷回复" with the
  // separator between them: 52 + 1 + 122.
  const std::vector<Case> cases = {
      {"room above", Rect(100, 300, 80, 30), {"复制"}, Rect(114, 258, 52, 42)},
      {"no room above under the status bar", Rect(100, 40, 80, 30), {"复制"}, Rect(114, 70, 52, 42)},
      {"against the right edge", Rect(290, 300, 30, 30), {"拷贝", "添加到快捷回复"}, Rect(320 - 8 - 175, 258, 175, 42)},
      {"against the left edge", Rect(0, 300, 20, 30), {"拷贝", "添加到快捷回复"}, Rect(8, 258, 175, 42)},
      {"a target reaching the foot of the screen", Rect(100, 540, 80, 28), {"复制"}, Rect(114, 498, 52, 42)},
      {"a target as tall as the screen", Rect(100, 0, 80, 568), {"复制"}, Rect(114, 568 - 36 - 6, 52, 42)},
  };
  auto& menu = MenuController::shared();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MenuController::Item> items;
    for (const auto& t : c.items) items.push_back({t, nullptr});
    menu.setMenuItems(items);
    menu.setTargetRect(c.rect, target);
    menu.setMenuVisible(true);
    EXPECT_EQ(menu.menuFrame(), c.frame);
    const auto over = Application::shared().windowsOverKeyWindow();
    ASSERT_EQ(over.size(), 1u) << "in a window of its own over the key window";
    menu.setMenuVisible(false);
    EXPECT_TRUE(Application::shared().windowsOverKeyWindow().empty());
  }
  // Nothing to show it over: no menu.
  target->removeFromSuperview();
  menu.setMenuVisible(true);
  EXPECT_FALSE(menu.isMenuVisible());
}

TEST_F(MenuScreenTest, AnItemActsThroughTheHitTestAndClosesTheMenu) {
  show({{"复制", [] { Pasteboard::general().setString("你好"); }}});
  const auto read = ScreenText::capture();
  const auto* item = read.find("复制");
  ASSERT_TRUE(item) << read.text();
  EXPECT_NE(read.text().find("menu: [" + std::to_string(item->number) + " 复制]"), std::string::npos) << read.text();
  ASSERT_TRUE(screen::tap(*item));
  EXPECT_FALSE(MenuController::shared().isMenuVisible());
  EXPECT_EQ(Pasteboard::general().string(), "你好");
  EXPECT_EQ(ScreenText::capture().text().find("menu:"), std::string::npos);
}

// A touch anywhere but on the callout closes the menu, and acts where it lands, as on the phone.
TEST_F(MenuScreenTest, ATouchElsewhereClosesTheMenuAndActs) {
  bool copied = false;
  show({{"复制", [&copied] { copied = true; }}});
  ASSERT_TRUE(mztest::ui::tap(*beside));
  EXPECT_FALSE(MenuController::shared().isMenuVisible());
  EXPECT_EQ(saves, 1);
  EXPECT_FALSE(copied);
  // Through the program's road too.
  show({{"复制", [&copied] { copied = true; }}});
  const auto read = ScreenText::capture();
  ASSERT_TRUE(screen::tap(*read.find("保存")));
  EXPECT_FALSE(MenuController::shared().isMenuVisible());
  EXPECT_EQ(saves, 2);
}

// What the callout lies over is neither read nor reached; a finger there meets the callout.
TEST_F(MenuScreenTest, WhatTheMenuCoversIsNotReadNorReached) {
  auto hidden = std::make_shared<Button>(ButtonType::Custom, Rect(104, 262, 26, 30));
  hidden->setTitle("去");
  hidden->addAction(kTouchUpInside, [this](Control&) { ++saves; });
  page->view()->addSubview(hidden);
  mztest::ui::advance(1);
  ASSERT_NE(ScreenText::capture().text().find("龙井"), std::string::npos);
  show({{"删除", nullptr}});
  const auto read = ScreenText::capture(ScreenText::Checks::Compared);
  EXPECT_EQ(read.text().find("龙井"), std::string::npos) << read.text();
  EXPECT_EQ(read.text().find("去"), std::string::npos) << read.text();
  EXPECT_FALSE(read.find("去"));
  EXPECT_TRUE(read.warnings.empty()) << ::testing::PrintToString(read.warnings);
  EXPECT_NONFATAL_FAILURE(mztest::ui::tap(*hidden), "is covered by MenuCallout \"删除\"");
  EXPECT_EQ(saves, 0);
  EXPECT_TRUE(MenuController::shared().isMenuVisible()) << "a touch that met the menu keeps it";
}

// The picture shows the callout over the screen, dark behind white words, and nothing once it
// closes.
TEST_F(MenuScreenTest, TheMenuIsDrawnOverTheScreen) {
  auto window = mztest::ui::keyWindow();
  const auto pixel = [&window](Point p) {
    auto image = screen::screenPicture(*window);
    return image->pixel(static_cast<int>(p.x * image->scale()), static_cast<int>(p.y * image->scale()));
  };
  show({{"复制", nullptr}});
  const Rect frame = MenuController::shared().menuFrame();
  // Inside the bar's padding, left of its words; the arrow's tip just under the bar.
  const Point padding{frame.minX() + 4, frame.minY() + 18};
  const Point arrow{frame.midX(), frame.maxY() - 2};
  EXPECT_EQ(pixel(padding), Color::rgb255(28, 28, 28));
  EXPECT_EQ(pixel(arrow), Color::rgb255(28, 28, 28));
  MenuController::shared().setMenuVisible(false);
  EXPECT_EQ(pixel(padding), Color::whiteColor());
}

TEST(ApplicationTest, UrlsBadgeAndSystemSettings) {
  auto& app = Application::shared();
  EXPECT_EQ(app.systemVersion(), "8.0");
  EXPECT_DOUBLE_EQ(app.systemVersionNumber(), 8.0);
  app.setSystemVersion("7.1.2");
  EXPECT_DOUBLE_EQ(app.systemVersionNumber(), 7.1);
  app.setUnavailableSchemes({"weixin"});
  EXPECT_FALSE(app.openURL("weixin://x"));
  EXPECT_FALSE(app.openURL("no scheme"));
  EXPECT_TRUE(app.openURL("tel://400"));
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"tel://400"}));
  app.setApplicationIconBadgeNumber(-3);
  EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
}

}  // namespace
