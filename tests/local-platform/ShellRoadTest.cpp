// The calls the tab bar and the More tab make at start-up, over libcurl to the local platform: its
// sample replies must map into the shell's models, and the shop record is the chosen shop's.
#include "shell/MZTabbarService.h"
#include "shell/more/MZMoreService.h"
#include "shell/more/MZSystemSettingService.h"
#include "shop/MZShopService.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace lptest {

TEST_F(LocalPlatformTest, TabBarAndMoreTabStartUpCallsMapTheSampleReplies) {
  signIn();
  choose(12);

  auto stamp = await<std::optional<MZMenuStampModel>>(
      [](auto done) { MZTabbarService::getMenuStampModelWithBlock(std::move(done)); });
  ASSERT_TRUE(stamp) << stamp.error();
  EXPECT_TRUE(stamp->has_value());

  auto menu = await<MZMoreMenu>([](auto done) { MZMoreService::getMoreMenuModelWithBlock(std::move(done)); });
  ASSERT_TRUE(menu) << menu.error();
  ASSERT_EQ(menu->counts, std::vector<std::size_t>{1});
  EXPECT_EQ(menu->groups[0][0].tool_title, "店铺公告");

  auto banners = await<MZExhibitions>([](auto done) { MZMoreService::getExhibitionModelWithBlock(std::move(done)); });
  ASSERT_TRUE(banners) << banners.error();

  auto notices = await<MZNoticeResponse>(
      [](auto done) { MZSystemSettingService::noticeCenterDataWithBlock(std::move(done)); });
  ASSERT_TRUE(notices) << notices.error();
  EXPECT_EQ(notices->hasUnread(), std::optional<bool>(true));

  auto preferences = await<void>([](auto done) { MZSystemSettingService::getPreferenceWithBlock(std::move(done)); });
  EXPECT_TRUE(preferences) << preferences.error();

  std::optional<platform::Result<MZShopService::ShopInfo>> shop;
  MZShopService::getShopInfoWithAddStatus(std::nullopt, {[&](platform::Result<MZShopService::ShopInfo> info, PLReplyOrigin origin) {
    if (origin == PLReplyOrigin::Server) shop = std::move(info);
  }, "shop"});
  ASSERT_TRUE(mztest::runUntil([&] { return shop.has_value(); }));
  ASSERT_TRUE(*shop) << shop->error();
  EXPECT_EQ((*shop)->shop.team_name, "林记果园");
  EXPECT_EQ((*shop)->shopId(), 12);
}

}  // namespace lptest
