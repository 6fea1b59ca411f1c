/*
 * Runs the share start-up code and checks what it leaves in place: the registered kits, the route
 * from a kit's answer URL to the response delegate, the closing of an open share sheet on a forced
 * logout, and the copying of pending text when the application enters the background. SetUp
 * performs the start-up calls, so the test bodies only trigger an event and look at its effect.
 */
#include <gtest/gtest.h>

#include "account/APNSManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/ShareKits.h"
#include "platform/ui/ApplicationNotifications.h"
#include "platform/ui/Pasteboard.h"
#include "tests/web/share/ShareTestSupport.h"
#include "ui/PLActionView.h"
#include "web/share/MZShareController.h"
#include "web/share/MZShareStartup.h"
#include "web/share/PLShareSDKInterface.h"

namespace {

class ShareStartup : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // The recorder is installed before the two start-up calls, so a toast raised by either would
    // be caught. It captures the fixture, and must not be called once the fixture is gone.
    MZServiceEnvironment::setToast([this](const std::string& text) { toasts.push_back(text); });
    MZShareStartup::configure();
    MZShareStartup::connectKits();
  }
  std::vector<std::string> toasts;
};

TEST_F(ShareStartup, KitsAreRegisteredAndTheirAnswersReachTheResponseDelegate) {
  using platform::ShareKits;
  // The list is compared in order, so the kits must appear as qq, wechat, weibo.
  EXPECT_EQ(ShareKits::shared()->registrations(),
            (std::vector<std::pair<std::string, std::string>>{{"qq", MZShareStartup::kQQAppId},
                                                              {"wechat", MZShareStartup::kWechatAppId},
                                                              {"weibo", MZShareStartup::kWeiboAppKey}}));
  // The application delegate is the response delegate; its toasts are its own.
  auto results = std::make_shared<sharetest::ResultRecorder>();
  PLShareSDK::setResponseDelegate(results);
  // Each URL carries the app id registered for its kit together with that kit's own result code;
  // QQ's code is a string, the others are numbers.
  EXPECT_TRUE(PLShareSDK::handleOpenURL(ShareKits::wechatAnswerURL(MZShareStartup::kWechatAppId, 0)));
  EXPECT_TRUE(PLShareSDK::handleOpenURL(ShareKits::qqAnswerURL(MZShareStartup::kQQAppId, "-4")));
  EXPECT_TRUE(PLShareSDK::handleOpenURL(ShareKits::weiboAnswerURL(MZShareStartup::kWeiboAppKey, -2)));
  // Codes 0, "-4" and -2 must arrive as success, cancelled and failure, once each and in the order
  // the URLs were handled, by the time handleOpenURL has returned.
  EXPECT_EQ(results->results, (std::vector<std::pair<std::int64_t, std::int64_t>>{
                                  {PLShareDelegate::kSuccess, PLShareInfo::kWechat},
                                  {PLShareDelegate::kCancelled, PLShareInfo::kQQ},
                                  {PLShareDelegate::kFailure, PLShareInfo::kWeibo}}));
  EXPECT_TRUE(toasts.empty()) << "no second mapping of the results";
}

TEST_F(ShareStartup, TheForcedLogoutAlertClosesAnOpenGrid) {
  auto window = mztest::ui::showInWindow(std::make_shared<platform::ViewController>());
  // The reply for the short link has to be scripted before the sheet is opened with the long one.
  http->on("POST", sharetest::kShortPath).json({{"response", {{"short_url", "http://s/1"}}}});
  auto& sheet = MZShareController::shareInstance();
  sheet.showShareSheetWithSort({"复制链接"}, "T", "S", "http://long/1", "", "", std::nullopt, nullptr, nullptr);
  // Lets the pending work finish; without this the sheet might not be up yet when isShowing() is
  // checked.
  mztest::settle();
  ASSERT_TRUE(sheet.isShowing());
  APNSManager::sharedInstance().handlePNNoticeForLogout();
  // The sheet closes with an animation, so its view is looked for only after the full duration has
  // passed.
  mztest::ui::advance(PLActionView::kAnimationDuration);
  EXPECT_FALSE(sheet.isShowing());
  EXPECT_FALSE(mztest::ui::findFirst<PLActionView>(window));
}

TEST_F(ShareStartup, EnteringTheBackgroundCopiesTheOnePictureText) {
  PLShareSDKInterface::shareShareSDKInterface().strToCopy = "Goods http://s/1";
  platform::NotificationCenter::defaultCenter().post(platform::kApplicationDidEnterBackgroundNotification);
  EXPECT_EQ(platform::Pasteboard::general().string(), "Goods http://s/1");
  // The text is used up by the copy, so a later move to the background does not overwrite the
  // pasteboard with it again.
  EXPECT_FALSE(PLShareSDKInterface::shareShareSDKInterface().strToCopy);
}

}  // namespace
