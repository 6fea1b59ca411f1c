#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/View.h"

using namespace platform;

TEST(MenuTest, AnItemHidesTheMenuAndRuns) {
  auto& menu = MenuController::shared();
  auto bubble = std::make_shared<View>(Rect(0, 0, 100, 40));
  menu.setMenuItems({{"复制", [] { Pasteboard::general().setString("你好"); }}});
  menu.setTargetRect(Rect(0, 0, 100, 40), bubble);
  EXPECT_FALSE(menu.tapItem("复制"));  // not shown yet
  menu.setMenuVisible(true);
  EXPECT_FALSE(menu.tapItem("删除"));
  EXPECT_TRUE(menu.tapItem("复制"));
  EXPECT_FALSE(menu.isMenuVisible());
  EXPECT_EQ(Pasteboard::general().string(), "你好");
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
