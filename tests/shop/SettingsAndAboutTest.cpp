/*
 * Drives the settings screen and the about page on a navigation stack and checks them against
 * scripted version answers. The settings screen turns the answer into a needUpdate code, one of
 * its rows opens the about page, and that page decides from the code whether to ask again. The
 * other tests cover the footer height, the picture's size, the store links, the follow guide and a
 * few looks. Both open helpers settle after the push, so the answers a test relies on have to be
 * scripted first.
 */
#include <gtest/gtest.h>

#include "platform/kits/ShareKits.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "shop/MZAboutViewController.h"
#include "shop/MZSystemSettingViewController.h"
#include "web/MZURLHelper.h"
#include "tests/shop/ShopHubTestSupport.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;

constexpr const char* kVersion = "/gw/entry/xsm.version/1.0.0/valid";
constexpr const char* kNotices = "/mobile/api/notice/list";

// The cases vary the two flags and the other fields stay fixed, so a difference between two
// answers built here comes from is_valid and need_upgrade alone.
json version(bool valid, bool upgrade) {
  return {{"response",
           {{"is_valid", valid}, {"need_upgrade", upgrade}, {"title", "新版本"}, {"content", "修复问题"}, {"file_size", "20M"},
            {"version", "4.1.0"}, {"download", "https://apps.example/mzv"}}}};
}

class SettingsAndAboutTest : public shoptest::ShopScreenTest {
 protected:
  std::shared_ptr<MZSystemSettingViewController> openSettings() {
    auto settings = std::make_shared<MZSystemSettingViewController>();
    nav->pushViewController(settings, false);
    settle();
    return settings;
  }
  // needUpdate is the code the settings screen arrives at: 1 for up to date, 2 for a newer
  // version, 0 when the version is no longer valid or the answer holds no record.
  std::shared_ptr<MZAboutViewController> openAbout(unsigned long needUpdate) {
    auto about = std::make_shared<MZAboutViewController>(needUpdate);
    nav->pushViewController(about, false);
    settle();
    return about;
  }
};

TEST_F(SettingsAndAboutTest, TheVersionCheckMarksTheAboutRowAndTellsTheAboutPage) {
  struct Case {
    const char* name;
    json reply;
    bool hint;
    unsigned long needUpdate;
    bool aboutButton;  // the about page's own check answers the same
  };
  const std::vector<Case> cases = {
      {"up to date", version(true, false), false, 1, false},
      {"a newer version", version(true, true), true, 2, true},
      {"no longer valid", version(false, false), true, 0, true},
      {"no answer record", {{"response", "none"}}, false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    // Each case gets its own script, so the request count further down starts from zero. net has
    // to point back at http before scripted leaves its scope, and the hub of screens is popped
    // first, while its script still answers.
    net = &scripted;
    scripted->on("POST", kVersion).json(c.reply);
    scripted->on("GET", kNotices).json({{"code", 0}, {"msg", ""}, {"data", json::array()}});
    auto settings = openSettings();
    EXPECT_EQ(!settings->updateHintLabel->isHidden(), c.hint);
    EXPECT_EQ(settings->needUpdate, c.needUpdate);
    ASSERT_TRUE(ui::selectRow(*settings->tableView, {2, 1}));
    settle();
    auto about = std::dynamic_pointer_cast<MZAboutViewController>(top());
    ASSERT_TRUE(about);
    EXPECT_EQ(about->title(), "关于我们");
    EXPECT_EQ(!about->updateVersionButton->isHidden(), c.aboutButton);
    // A newer version known from the settings skips the page's own check.
    const auto sent = scripted->requests();
    const auto checks = std::count_if(sent.begin(), sent.end(), [](const auto& r) { return r.path == kVersion; });
    // The settings screen posts one check itself. Up to date therefore counts 1 + 1 = 2, while
    // code 2 stops the page's request and leaves 1. Code 0 asks again even where the settings
    // already showed the hint.
    EXPECT_EQ(checks, c.needUpdate == 2 ? 1 : 2);
    nav->popToRootViewController(false);
    settle();
    net = &http;
  }
}

TEST_F(SettingsAndAboutTest, TheFooterFollowsTheViewHeightAndTheRights) {
  struct Case {
    double height;
    std::optional<std::int64_t> rights;
    double footer;
  };
  // A height of 500 gives the same 153 as 568, so the change to the short values lies between 480
  // and 500. The step between the rights differs too, 197 - 153 = 44 against 109 - 62 = 47, so no
  // single offset fits both heights.
  for (const auto& c : {Case{568, 1, 153}, Case{568, 0, 197}, Case{480, 1, 62}, Case{480, std::nullopt, 109}, Case{500, 1, 153}}) {
    EXPECT_EQ(MZSystemSettingViewController::footerHeight(c.height, c.rights), c.footer) << c.height;
  }
}

TEST_F(SettingsAndAboutTest, TheRowsOpenByTheirTitles) {
  http->on("POST", kVersion).json(version(true, false));
  http->on("GET", kNotices).json({{"code", 0}, {"msg", ""}, {"data", json::array()}});
  auto settings = openSettings();
  EXPECT_EQ(settings->tableView->cellForRow({2, 0})->textLabel()->text(), "给我们评分");
  ASSERT_TRUE(ui::selectRow(*settings->tableView, {2, 0}));
  ASSERT_FALSE(platform::Application::shared().openedURLs().empty());
  EXPECT_EQ(platform::Application::shared().openedURLs().back(), MZURLHelper::mzvAppStoreURL());
  EXPECT_EQ(top(), settings);
}

TEST_F(SettingsAndAboutTest, ThePictureShrinksOnAShortScreen) {
  http->on("POST", kVersion).json(version(true, false));
  auto about = openAbout(0);
  const double screen = platform::Screen::main().bounds().height();
  const double view = about->view()->bounds().height();
  // The smaller limit wins. With screen and view both 480 high, the first gives (480 - 64) / 2 =
  // 208 and the second 480 - 64 - 50 - 88 - 44 = 234, so the picture takes 208. With the update
  // button, 90 replaces 50 and the second limit falls to 194, which then decides.
  const double expected = std::min((screen - 64) / 2, view - 64 - 50 - 2 * 44 - 44);
  EXPECT_DOUBLE_EQ(about->imageHeight, expected);
  EXPECT_DOUBLE_EQ(about->tableView->frame().origin.y, expected + 40);
  // With an update offered the table must end above the button instead.
  nav->popToRootViewController(false);
  // The scripted answer still says up to date, so the button comes from the 2 passed in.
  auto offered = openAbout(2);
  EXPECT_DOUBLE_EQ(offered->imageHeight, std::min((screen - 64) / 2, view - 64 - 90 - 2 * 44 - 44));
  EXPECT_FALSE(offered->updateVersionButton->isHidden());
  ASSERT_TRUE(ui::tap(*offered->updateVersionButton));
  EXPECT_EQ(platform::Application::shared().openedURLs().back(), MZURLHelper::mzvAppStoreURL());
}

TEST_F(SettingsAndAboutTest, TheFollowGuideCopiesTheAccountAndOpensWeChatOnlyWhenInstalled) {
  for (const bool installed : {false, true}) {
    SCOPED_TRACE(installed);
    mztest::ScriptedHttp scripted;
    scripted->on("POST", kVersion).json(version(true, false));
    platform::ShareKits::shared()->setWechat({.installed = installed});
    auto about = openAbout(0);
    ASSERT_TRUE(ui::selectRow(*about->tableView, {0, 0}));
    auto guide = about->guideView;
    ASSERT_TRUE(guide && guide->superview());
    EXPECT_EQ(guide->titleLabel->text(), "公众号已复制 [ " + MZAboutAccounts::shared().officialAccountId + " ]");
    EXPECT_EQ(platform::Pasteboard::general().string(), MZAboutAccounts::shared().officialAccountId);
    // Application is shared, so the tap is measured against the count just before it: plus 0
    // without WeChat, plus 1 with it.
    const auto opened = platform::Application::shared().openedURLs().size();
    ASSERT_TRUE(ui::tapView(*guide->imageView));
    EXPECT_EQ(platform::Application::shared().openedURLs().size(), opened + (installed ? 1 : 0));
    // The backdrop closes it like the close button, after the hide animation.
    ASSERT_TRUE(guide->control);
    EXPECT_FALSE(guide->hideKeyFrames);
    ASSERT_TRUE(ui::tap(*guide->control));
    // The guide has to stay in the view tree while it animates; its superview and control are gone
    // once kHideDuration has passed.
    EXPECT_TRUE(guide->superview());
    // It shrinks to a fifth while it fades.
    const MZShowGuideToWXView::KeyFrames shrink{"transform.scale", {1, 0.2}, 0.15, "easeIn"};
    EXPECT_EQ(guide->hideKeyFrames, shrink);
    ui::advance(MZShowGuideToWXView::kHideDuration);
    EXPECT_FALSE(guide->superview());
    EXPECT_FALSE(guide->control);
    nav->popToRootViewController(false);
    settle();
  }
}

// What a person reads on the page: the update button's words at 14 points, the guide's 关闭 at 16,
// and the line between the two rows in the page's own grey.
TEST_F(SettingsAndAboutTest, TheUpdateButtonTheGuidesCloseAndTheRowLineKeepTheirLooks) {
  auto about = openAbout(2);
  const auto update = about->updateVersionButton;
  EXPECT_EQ(update->titleLabel()->text(), "点击更新");
  EXPECT_EQ(update->titleLabel()->font(), platform::Font::system(14));
  const auto table = about->tableView;
  // Converting to nullptr gives window coordinates, which match the window's rendering. That
  // picture has two pixels per point, so a row ending at 300 points has its last pixel row at 300
  // * 2 - 1 = 599, and the line is looked for there.
  const auto line = table->convertRect(table->rectForRow({0, 0}), nullptr);
  const auto picture = about->view()->window()->renderImage(2);
  EXPECT_EQ(picture->pixel(static_cast<int>(line.midX() * 2), static_cast<int>(line.maxY() * 2) - 1), platform::Color::rgb255(232, 233, 235));
  ASSERT_TRUE(ui::selectRow(*table, {0, 0}));
  auto guide = about->guideView;
  ASSERT_TRUE(guide);
  EXPECT_EQ(guide->closeButton->titleLabel()->text(), "关闭");
  EXPECT_EQ(guide->closeButton->titleLabel()->font(), platform::Font::system(16));
}

}  // namespace
