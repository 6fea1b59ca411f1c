#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenTouch.h"
#include "tests/support/ui/UIDriver.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/View.h"

using namespace platform;

namespace {

// A screen in a window with one view the menu points at.
struct MenuScreen {
  explicit MenuScreen(Rect targetFrame) {
    auto screen = std::make_shared<ViewController>();
    navigation = NavigationController::make(screen);
    window = mztest::ui::showInWindow(navigation);
    target = std::make_shared<View>(targetFrame);
    screen->view()->addSubview(target);
  }
  std::shared_ptr<NavigationController> navigation;
  std::shared_ptr<Window> window;
  std::shared_ptr<View> target;
};

}  // namespace

// The menu is drawn as a bar of buttons in the window over every screen: a person reads its
// items, a finger meets them through the one hit test, and an item hides the bar, then runs.
TEST(MenuTest, TheMenuIsABarOfButtonsAFingerMeetsOverItsTarget) {
  MenuScreen shown(Rect(100, 240, 120, 40));
  auto& menu = MenuController::shared();
  menu.setMenuItems({{"复制", [] { Pasteboard::general().setString("你好"); }}, {"删除", nullptr}});
  menu.setTargetRect(shown.target->bounds(), shown.target);
  EXPECT_FALSE(menu.itemButton("复制")) << "not shown yet";
  menu.setMenuVisible(true);
  auto bar = menu.menuView();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->superview(), shown.window) << "laid over every screen";
  const Rect target = shown.target->convertRect(shown.target->bounds(), nullptr);
  EXPECT_LE(bar->frame().maxY(), target.minY()) << "above what it points at";
  EXPECT_NEAR(bar->frame().midX(), target.midX(), 1);
  const auto texts = mztest::ui::visibleTexts(shown.window);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "删除"), texts.end());
  auto copy = menu.itemButton("复制");
  ASSERT_TRUE(copy);
  EXPECT_TRUE(screen::touchReaches(copy, "复制").ok());
  ASSERT_TRUE(mztest::ui::tap(*copy));
  EXPECT_FALSE(menu.isMenuVisible());
  EXPECT_FALSE(bar->superview()) << "the bar goes with the menu";
  EXPECT_EQ(Pasteboard::general().string(), "你好");
  menu.reset();
}

// The bar stays in the window: below a target too near the top, inside the window's sides.
TEST(MenuTest, TheBarKeepsInsideTheWindow) {
  struct Case {
    const char* name;
    Rect target;
    bool below;
  };
  for (const Case& c : std::vector<Case>{{"near the top", Rect(100, 0, 120, 30), true},
                                         {"at the right edge", Rect(280, 300, 40, 40), false},
                                         {"at the left edge", Rect(0, 300, 30, 40), false}}) {
    SCOPED_TRACE(c.name);
    MenuScreen shown(c.target);
    auto& menu = MenuController::shared();
    menu.setMenuItems({{"拷贝", nullptr}, {"添加到快捷回复", nullptr}});
    menu.setTargetRect(shown.target->bounds(), shown.target);
    menu.setMenuVisible(true);
    auto bar = menu.menuView();
    ASSERT_TRUE(bar);
    const Rect target = shown.target->convertRect(shown.target->bounds(), nullptr);
    if (c.below) EXPECT_GE(bar->frame().minY(), target.maxY());
    else EXPECT_LE(bar->frame().maxY(), target.minY());
    EXPECT_GE(bar->frame().minX(), 0);
    EXPECT_LE(bar->frame().maxX(), shown.window->bounds().width());
    for (const char* item : {"拷贝", "添加到快捷回复"}) EXPECT_TRUE(screen::touchReaches(menu.itemButton(item), item).ok()) << item;
    menu.reset();
  }
}

// The menu belongs to the screen it was opened on: a change of screen closes it, and a target in
// no window shows nothing a finger could press.
TEST(MenuTest, AChangeOfScreenClosesTheMenu) {
  MenuScreen shown(Rect(100, 240, 120, 40));
  auto& menu = MenuController::shared();
  menu.setMenuItems({{"复制", nullptr}});
  menu.setTargetRect(shown.target->bounds(), shown.target);
  menu.setMenuVisible(true);
  ASSERT_TRUE(menu.menuView());
  shown.navigation->pushViewController(std::make_shared<ViewController>(), false);
  EXPECT_FALSE(menu.isMenuVisible());
  EXPECT_FALSE(menu.menuView());

  auto alone = std::make_shared<View>(Rect(0, 0, 100, 40));
  menu.setTargetRect(alone->bounds(), alone);
  menu.setMenuVisible(true);
  EXPECT_FALSE(menu.menuView());
  EXPECT_FALSE(menu.itemButton("复制"));
  menu.reset();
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
