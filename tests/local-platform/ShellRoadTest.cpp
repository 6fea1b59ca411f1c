// The calls the tab bar and the More tab make at start-up, over libcurl to the local platform: its
// sample replies must map into the shell's models, and the shop record is the chosen shop's.
#include "shell/MZTabbarService.h"
#include "shell/more/MZMoreService.h"
#include "shell/more/MZSystemSettingService.h"
#include "shop/MZShopService.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"
#include "web/PLQuillonPatcher.h"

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
  // Both banners hold pictures the static-file host serves.
  EXPECT_EQ(banners->headerImages.size(), 1u);
  EXPECT_EQ(banners->footerImages.size(), 2u);
  const auto statics = env("MZ_STATIC_FILE_URL");
  auto pictures = banners->headerImages;
  pictures.insert(pictures.end(), banners->footerImages.begin(), banners->footerImages.end());
  for (const auto& address : pictures) {
    ASSERT_EQ(address.rfind(statics + "/", 0), 0u) << address;
    auto got = client("MZ_STATIC_FILE_URL").Get(address.substr(statics.size()));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 200) << address;
  }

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

// The notice centre's notices come newest first in pages after a notice; a read mark and a deletion
// last for the run, so the centre, the settings' dot and the More tab's dot see them when asked again.
TEST_F(LocalPlatformTest, NoticesKeepTheirReadMarksAndDeletionsAndPageAfterANotice) {
  signIn();
  choose(11);
  auto titles = [](const MZNoticeResponse& page) {
    std::vector<std::string> out;
    for (const auto& n : page.data) out.push_back(n.title + (n.is_read ? "" : " *"));
    return out;
  };
  auto first = await<MZNoticeResponse>([](auto done) { MZSystemSettingService::noticeCenterDataWithBlock(std::move(done)); });
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(titles(*first), (std::vector<std::string>{"欢迎使用 *", "春节发货安排"}));
  const auto newest = std::make_shared<MZNoticeModel>(first->data.front());

  auto after = await<MZNoticeResponse>([&](auto done) {
    MZSystemSettingService::noticeCenterMoreDataWithNoticeModel(newest, std::move(done));
  });
  ASSERT_TRUE(after) << after.error();
  EXPECT_EQ(titles(*after), (std::vector<std::string>{"春节发货安排"}));

  auto read = await<void>([&](auto done) { MZSystemSettingService::noticeCenterDataMaskAsReadWithNoticeModel(newest, std::move(done)); });
  ASSERT_TRUE(read) << read.error();
  auto again = await<MZNoticeResponse>([](auto done) { MZSystemSettingService::noticeCenterDataWithBlock(std::move(done)); });
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(titles(*again), (std::vector<std::string>{"欢迎使用", "春节发货安排"}));
  EXPECT_EQ(again->hasUnread(), std::optional<bool>(false));

  auto deleted = await<void>([&](auto done) { MZSystemSettingService::noticeCenterDataDeleteWithNoticeModel(newest, std::move(done)); });
  ASSERT_TRUE(deleted) << deleted.error();
  auto left = await<MZNoticeResponse>([](auto done) { MZSystemSettingService::noticeCenterDataWithBlock(std::move(done)); });
  ASSERT_TRUE(left) << left.error();
  EXPECT_EQ(titles(*left), (std::vector<std::string>{"春节发货安排"}));
  auto gone = await<void>([&](auto done) { MZSystemSettingService::noticeCenterDataMaskAsReadWithNoticeModel(newest, std::move(done)); });
  EXPECT_FALSE(gone) << "a deleted notice is not there to be read";
}

// The start-up's patch question with the start-up's own keys: the open API hands back the signed
// address on the patch store, which has no script for this version (404). Nothing runs and
// nothing is logged: no patch is the usual case.
TEST_F(LocalPlatformTest, TheHotPatchQuestionIsAnsweredWithNoPatchAndLogsNothing) {
  std::vector<std::string> logged;
  auto previous = platform::setLogSink([&](platform::LogLevel level, std::string_view line) {
    if (level >= platform::LogLevel::Info) logged.emplace_back(line);
  });
  PLQuillonPatcher patcher;
  const bool ran = patcher.setupWithRemoteFileName("xsmpch", "Qx7tRb2KvN9sLw4EjYc6Hf1UzPa3Dm8G", env("MZ_APP_ID"),
                                                   env("MZ_APP_SECRET"));
  platform::setLogSink(std::move(previous));
  EXPECT_FALSE(ran);
  EXPECT_TRUE(patcher.scriptLog().empty());
  EXPECT_TRUE(logged.empty()) << testing::PrintToString(logged);

  std::vector<std::string> seen;
  for (const auto& entry : journal()) {
    if (entry.value("gateway_method", "") == "mzv.utility.patch.get" || entry.value("server", "") == "static") {
      seen.push_back(entry.value("server", "") + " " + entry.value("path", "") + " " + entry["code"].dump());
    }
  }
  ASSERT_EQ(seen.size(), 2u) << testing::PrintToString(seen);
  EXPECT_EQ(seen[0], "gateway /api/entry 0");
  EXPECT_EQ(seen[1].rfind("static /xsmpch", 0), 0u) << seen[1];
  EXPECT_NE(seen[1].find(".js 404"), std::string::npos) << seen[1];
}

}  // namespace lptest
