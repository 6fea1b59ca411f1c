/*
 * Walks through the guide for sharing goods to WeChat Moments, from the call that starts it to the
 * panels, the photo album, the pasteboard and the callbacks to the goods screen. start() puts up
 * the main panel, whose buttons lead to saving several pictures, to sending a single one, or back
 * to the screen. Panels are looked up by type in the window and tapped by tag, and tapAction()
 * lets the old panel disappear before the next check. The fixture's album records at each save
 * whether the final panel was already visible, since that panel may report a count only after the
 * saving is done.
 */
#include <gtest/gtest.h>

#include "platform/media/AlbumSource.h"
#include "ui/MZDeviceAccess.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Pasteboard.h"
#include "tests/web/share/ShareTestSupport.h"
#include "web/share/MZShareController.h"
#include "web/share/PLShareSDKInterface.h"

namespace {

using sharetest::ShareTest;
using Urls = std::optional<std::vector<std::string>>;

struct GoodsScreen : platform::ViewController, PLShareSDKShareViewDelegate {
  // The callbacks are written to one list, so a test can check their order as well as which of
  // them were called.
  std::vector<std::string> events;
  void getHelp() override { events.push_back("help"); }
  void showOtherShareView() override { events.push_back("other"); }
  void setLoadingHidden(bool hidden) override { events.push_back(hidden ? "loading hidden" : "loading shown"); }
  void shareToWechatTimelineWithNews() override { events.push_back("news"); }
};

// Notes, at every save, whether the several-pictures panel was already up.
struct WatchedAlbum : platform::PhotoAlbum {
  // Must be set before the first save, because calling an empty std::function throws. The fixture
  // does it in SetUp.
  std::function<bool()> panelShown;
  int savesWithPanel = 0;
  void saveImage(const platform::Image& image, Completion completion) override {
    // The look at the window comes before the save is passed on, so a panel that the save's own
    // completion brings up is not counted.
    if (panelShown()) ++savesWithPanel;
    PhotoAlbum::saveImage(image, std::move(completion));
  }
};

class MomentsShare : public ShareTest {
 protected:
  void SetUp() override {
    ShareTest::SetUp();
    album->panelShown = [this] { return panel<ShareMultiplyPicView>() != nullptr; };
    platform::PhotoAlbum::setShared(album);
  }
  template <class Panel>
  std::shared_ptr<Panel> panel() const {
    // Gives null when no such panel is in the window; the tests use that to check that a panel has
    // gone.
    return mztest::ui::findFirst<Panel>(window);
  }
  std::int64_t start(const Urls& urls, const std::string& text = "Goods http://s/1") {
    // The result is 1 when the main panel comes up, 0 when the addresses or the text are missing,
    // and -1 when WeChat is not installed.
    return PLShareSDKInterface::shareToWechatTimelineWithUIWithImageURLs(urls, text, nullptr, goods);
  }
  template <class Panel>
  void tapAction(long tag) {
    // On the main panel, tag 1 saves several pictures, tag 2 opens the one-picture panel and tag 3
    // reports the card link to the screen. On the later panels, tag 1 carries on with WeChat and
    // tag 2 asks for the other ways to share.
    auto shown = panel<Panel>();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(mztest::ui::tap(*shown->buttonWithTag(tag)));
    mztest::settle();
    mztest::ui::advance(SharePanelView::kAnimationSeconds);  // the panel has shrunk away
  }
  // Address i gives a picture i + 1 pixels wide, so the album shows the order.
  std::vector<std::string> pictures(int count, const std::vector<int>& failing = {}, const std::string& folder = "/g") {
    std::vector<std::string> urls;
    for (int i = 0; i < count; ++i) {
      const std::string path = folder + std::to_string(i) + ".jpg";
      if (std::find(failing.begin(), failing.end(), i) != failing.end()) {
        // A failing address stays in the returned list, so the guide still tries to load it. With
        // five pictures and number 1 failing, the album should receive the widths 1, 3, 4 and 5.
        http->on("GET", path).reply(404, "text/html", "");
      } else {
        picture(path, *platform::ImageCodec::encodeJPEG(platform::Image(i + 1, 4), 0.9));
      }
      urls.push_back(pictureUrl(path));
    }
    return urls;
  }

  std::shared_ptr<GoodsScreen> goods = std::make_shared<GoodsScreen>();
  std::shared_ptr<WatchedAlbum> album = std::make_shared<WatchedAlbum>();
};

TEST_F(MomentsShare, StartingNeedsAddressesATextAndWechat) {
  EXPECT_EQ(start(std::nullopt), 0);
  // The list is present here and the text is empty, so it is the text that stops the start.
  EXPECT_EQ(start(std::vector<std::string>{}, ""), 0);
  kits()->setWechat({.installed = false});
  EXPECT_EQ(start(std::vector<std::string>{}), -1);
  EXPECT_FALSE(panel<ShareMainView>());
  kits()->setWechat({.installed = true});
  // An empty list is enough to start; just a missing one is refused. Several tests below use this
  // to reach the panels without any download.
  EXPECT_EQ(start(std::vector<std::string>{}), 1);
  ASSERT_TRUE(panel<ShareMainView>());
  EXPECT_EQ(panel<ShareMainView>()->title(), "分享到朋友圈");
}

TEST_F(MomentsShare, SeveralPicturesAreSavedInOrderBeforeThePanelSaysSo) {
  ASSERT_EQ(start(pictures(5, {1})), 1);
  tapAction<ShareMainView>(1);
  EXPECT_FALSE(panel<ShareMainView>());
  ASSERT_EQ(album->calls().size(), 4u);
  std::vector<std::size_t> widths;
  for (const auto& call : album->calls()) widths.push_back(call.pixelWidth);
  EXPECT_EQ(widths, (std::vector<std::size_t>{1, 3, 4, 5}));
  // The panel states how many pictures were saved, so it must not be up while a save is still to
  // come.
  EXPECT_EQ(album->savesWithPanel, 0);
  EXPECT_EQ(goods->events, (std::vector<std::string>{"loading shown", "loading hidden"}));
  ASSERT_TRUE(panel<ShareMultiplyPicView>());
  EXPECT_EQ(panel<ShareMultiplyPicView>()->lines(),
            (std::vector<std::string>{"4张商品图片已保存到手机相册，1张未能保存", "商品名字和链接已复制成功",
                                      "打开朋友圈，从手机相册选图发布"}));
  EXPECT_EQ(platform::Pasteboard::general().string(), "Goods http://s/1");

  // The text was already copied when the pictures were saved. Replacing it shows that the panel's
  // button copies it again before WeChat opens.
  platform::Pasteboard::general().setString("something else");
  tapAction<ShareMultiplyPicView>(1);
  EXPECT_EQ(platform::Pasteboard::general().string(), "Goods http://s/1");
  EXPECT_EQ(platform::Application::shared().openedURLs(), std::vector<std::string>{PLShareSDK::kWechatOpenURL});
  EXPECT_FALSE(panel<ShareMultiplyPicView>());
}

TEST_F(MomentsShare, ThePanelSaysWhenNoPictureReachedTheAlbum) {
  struct Case {
    const char* name;
    int count;
    std::vector<int> failing;
    platform::PhotoAlbum::Answer answer;
    const char* line;
  };
  // Failed downloads and refused writes end in the same line. When everything is saved, the part
  // about pictures that could not be saved is left out.
  const std::vector<Case> cases = {
      {"all downloads fail", 2, {0, 1}, platform::PhotoAlbum::Answer::Granted, "商品图片未能保存到手机相册"},
      {"the album refuses the writes", 2, {}, platform::PhotoAlbum::Answer::Failure, "商品图片未能保存到手机相册"},
      {"every picture saved", 2, {}, platform::PhotoAlbum::Answer::Granted, "2张商品图片已保存到手机相册"},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    album->setAnswer(c.answer);
    // The round number goes into the path, as in "/round0-0.jpg" and "/round1-0.jpg", so a reply
    // scripted in an earlier round cannot answer a later one.
    ASSERT_EQ(start(pictures(c.count, c.failing, "/round" + std::to_string(round++) + "-")), 1);
    tapAction<ShareMainView>(1);
    ASSERT_TRUE(panel<ShareMultiplyPicView>());
    EXPECT_EQ(panel<ShareMultiplyPicView>()->lines().front(), c.line);
    // The panel is removed before the next round; otherwise the lookup by type could find the old
    // one and read its line.
    panel<ShareMultiplyPicView>()->dismiss();
    mztest::ui::advance(SharePanelView::kAnimationSeconds);
  }
}

TEST_F(MomentsShare, PicturesTheScreenHoldsAreSavedAndThePanelFollows) {
  auto jpeg = [](int width) { return *platform::ImageCodec::encodeJPEG(platform::Image(width, 4), 0.9); };
  using Datas = std::optional<std::vector<std::string>>;
  EXPECT_FALSE(PLShareSDKInterface::shareToWechatTimelineWithImageDatas(std::nullopt, "Goods", nullptr, goods));
  // The empty text makes the call return false, but the picture is saved all the same: its width
  // of 9 is the first entry in the list checked below.
  EXPECT_FALSE(PLShareSDKInterface::shareToWechatTimelineWithImageDatas(Datas{{jpeg(9)}}, "", nullptr, goods));
  mztest::settle();
  EXPECT_FALSE(panel<ShareMultiplyPicView>());

  ASSERT_TRUE(PLShareSDKInterface::shareToWechatTimelineWithImageDatas(Datas{{jpeg(1), "no picture", jpeg(3)}},
                                                                       "Goods http://s/2", nullptr, goods));
  // Checked before settling, because the text is copied within the call while the pictures are
  // saved later.
  EXPECT_EQ(platform::Pasteboard::general().string(), "Goods http://s/2");
  mztest::settle();
  std::vector<std::size_t> widths;
  for (const auto& call : album->calls()) widths.push_back(call.pixelWidth);
  EXPECT_EQ(widths, (std::vector<std::size_t>{9, 1, 3}));
  EXPECT_EQ(album->savesWithPanel, 0);
  ASSERT_TRUE(panel<ShareMultiplyPicView>());
  // Of the three entries, the one that does not decode counts as not saved, giving 2 and 1.
  EXPECT_EQ(panel<ShareMultiplyPicView>()->lines().front(), "2张商品图片已保存到手机相册，1张未能保存");
  tapAction<ShareMultiplyPicView>(2);
  // The vector is spelled out so that the optional holds an empty list instead of being empty
  // itself, which would be refused as above.
  ASSERT_TRUE(PLShareSDKInterface::shareToWechatTimelineWithImageDatas(Datas(std::vector<std::string>{}), "Goods", nullptr, goods));
  mztest::settle();
  ASSERT_TRUE(panel<ShareMultiplyPicView>());
  tapAction<ShareMultiplyPicView>(SharePanelView::kHelpTag);
  EXPECT_EQ(goods->events, (std::vector<std::string>{"other", "help"}));
}

TEST_F(MomentsShare, RefusedPhotoAccessDownloadsNothing) {
  platform::AlbumSource::shared()->setAuthorization(platform::MediaAuthorization::Denied);
  ASSERT_EQ(start(std::vector<std::string>{pictureUrl("/never.jpg")}), 1);
  tapAction<ShareMainView>(1);
  // Access is asked for before anything is loaded, so a refusal leaves no request behind and the
  // screen is never told to show its loading state.
  EXPECT_TRUE(http->requests().empty());
  EXPECT_TRUE(goods->events.empty());
  const auto alert = mztest::ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, MZDeviceAccess::kPhotoDeniedMessage);
  EXPECT_FALSE(panel<ShareMultiplyPicView>());
}

TEST_F(MomentsShare, OnePictureGoesToMomentsAndTheTextFollowsIntoTheBackground) {
  ASSERT_EQ(start(pictures(1)), 1);
  tapAction<ShareMainView>(2);
  ASSERT_TRUE(panel<ShareOnePicView>());
  EXPECT_EQ(panel<ShareOnePicView>()->lines(), std::vector<std::string>{"商品名字和链接已复制"});
  tapAction<ShareOnePicView>(1);
  ASSERT_EQ(kits()->requests().size(), 1u);
  const auto sent = kits()->requests()[0];
  // Scene 1 is Moments, and the message carries the picture's bytes instead of text; the text
  // travels by pasteboard.
  EXPECT_EQ(sent["scene"], 1);
  EXPECT_EQ(sent["bText"], false);
  EXPECT_EQ(sent["message"]["mediaObject"]["type"], "image");
  EXPECT_TRUE(sent["message"]["mediaObject"].contains("imageData"));
  EXPECT_TRUE(toasts.empty());

  auto& guide = PLShareSDKInterface::shareShareSDKInterface();
  platform::Pasteboard::general().setString("old");
  // Called directly in place of the app really going into the background. The text is copied at
  // once and again within a second, which the two changes to the pasteboard make visible.
  guide.functionToCallWhenAppEnterBackground();
  EXPECT_EQ(platform::Pasteboard::general().string(), "Goods http://s/1");
  platform::Pasteboard::general().setString("changed");
  mztest::ui::advance(1.0);
  EXPECT_EQ(platform::Pasteboard::general().string(), "Goods http://s/1");
  platform::Pasteboard::general().setString("changed");
  // The text is used up by the first move to the background, so a later one must leave alone
  // whatever the user has copied since.
  guide.functionToCallWhenAppEnterBackground();
  mztest::ui::advance(1.0);
  EXPECT_EQ(platform::Pasteboard::general().string(), "changed");
}

TEST_F(MomentsShare, OnePictureFailsWithoutAnAddressOrWhenWechatRefuses) {
  ASSERT_EQ(start(std::vector<std::string>{}), 1);
  tapAction<ShareMainView>(2);
  // With an empty list there is no picture to send, which shows up here and not at the start.
  tapAction<ShareOnePicView>(1);
  EXPECT_EQ(toasts, std::vector<std::string>{"分享失败"});
  kits()->setWechat({.accepts = false});
  ASSERT_EQ(start(pictures(1)), 1);
  tapAction<ShareMainView>(2);
  tapAction<ShareOnePicView>(1);
  // The toasts add up over the test, so the second entry is the one for the refusal by WeChat.
  EXPECT_EQ(toasts, (std::vector<std::string>{"分享失败", "分享失败"}));
}

TEST_F(MomentsShare, CardLinkHelpAndOtherWaysGoBackToTheScreen) {
  ASSERT_EQ(start(std::vector<std::string>{}), 1);
  tapAction<ShareMainView>(3);
  ASSERT_EQ(start(std::vector<std::string>{}), 1);
  tapAction<ShareMainView>(SharePanelView::kHelpTag);
  EXPECT_FALSE(panel<ShareMainView>());
  ASSERT_EQ(start(std::vector<std::string>{}), 1);
  tapAction<ShareMainView>(2);
  tapAction<ShareOnePicView>(2);
  ASSERT_EQ(start(std::vector<std::string>{}), 1);
  ASSERT_TRUE(mztest::ui::tap(*panel<ShareMainView>()->cancelButton()));
  mztest::ui::advance(SharePanelView::kAnimationSeconds);
  EXPECT_FALSE(panel<ShareMainView>());
  // Cancelling the main panel adds no entry: the three events come from the card link, the help
  // button and the one-picture panel's second button.
  EXPECT_EQ(goods->events, (std::vector<std::string>{"news", "help", "other"}));
}

TEST_F(MomentsShare, GoodsSharedToMomentsWithPicturesTakeTheGuide) {
  http->on("POST", sharetest::kShortPath).json({{"response", {{"short_url", "http://s/1"}}}});
  picture("/p.jpg", sharetest::smallJpeg());
  auto& sheet = MZShareController::shareInstance();
  // The list of goods pictures is present though empty, and that is what sends Moments to the
  // guide instead of straight to the kit. The goods screen is passed last because the guide's
  // panels need it.
  sheet.showSingleShareWithShareType("朋友圈", "Goods", "", "", "Short", "http://long/1", pictureUrl("/p.jpg"),
                                     pictureUrl("/p.jpg"), std::vector<std::string>{}, nullptr, goods);
  mztest::settle();
  ASSERT_TRUE(panel<ShareMainView>());
  EXPECT_TRUE(kits()->requests().empty());
  tapAction<ShareMainView>(1);
  // The guide's text is the title and the shortened link, joined by a space.
  EXPECT_EQ(platform::Pasteboard::general().string(), "Goods http://s/1");
}

}  // namespace
