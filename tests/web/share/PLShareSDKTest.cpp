/*
 * Checks the layer that turns a share payload into kit requests and turns the kits' answers back
 * into results. A payload goes through shareWithShareInfo(), which picks the channel from its
 * target and returns an immediate code; how the share ended arrives later, through an opened URL
 * or the closing of the SMS composer, as a pair of outcome and channel. The other tests cover
 * loading pictures over scripted HTTP, saving them to the album together with the copied text, and
 * finding the screen over which a composer can open. Kits, album and pasteboard are shared
 * objects, so tests replace or reset them where one case could disturb the next.
 */
#include <gtest/gtest.h>

#include "platform/media/PhotoAlbum.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/Pasteboard.h"
#include "tests/web/share/ShareTestSupport.h"
#include "web/share/PLShareSDK.h"

namespace {

using nlohmann::json;
using platform::ShareKits;
using sharetest::ShareTest;

PLShareInfo payload(std::int64_t target, std::int64_t media) {
  // The short distinct values make it plain in an expectation which field ended up where: "T" is
  // the title, "C" the content, "IMG" the picture and "TH" the thumbnail.
  auto info = PLShareInfo::generateShareInfo("T", "C", std::string("IMG"), std::string("TH"), "http://l", target, media);
  return info;
}

TEST_F(ShareTest, WechatMessagesFollowTheMediaKind) {
  struct Case {
    const char* name;
    PLShareInfo info;
    bool textOnly;
    json mediaObject;
    json thumb;
  };
  auto noPicture = payload(PLShareInfo::kWechat, PLShareInfo::kPicture);
  // The picture's bytes are dropped before the copy is made, so byAddress has an address as its
  // sole source, and noPicture has neither.
  noPicture.imageData.reset();
  auto byAddress = noPicture;
  byAddress.imageURL = "http://p";
  // A text message has neither media object nor thumbnail. A picture is sent by its bytes or by
  // its address, and with neither of them the message still goes out with nothing but the type.
  const std::vector<Case> cases = {
      {"text", payload(PLShareInfo::kWechat, PLShareInfo::kText), true, nullptr, nullptr},
      {"web page", payload(PLShareInfo::kWechatTimeline, PLShareInfo::kWebPage), false,
       {{"type", "webpage"}, {"webpageUrl", "http://l"}}, "TH"},
      {"picture", payload(PLShareInfo::kWechat, PLShareInfo::kPicture), false,
       {{"type", "image"}, {"imageData", "IMG"}}, "TH"},
      {"picture by address", byAddress, false, {{"type", "image"}, {"imageUrl", "http://p"}}, "TH"},
      {"picture with neither", noPicture, false, {{"type", "image"}}, "TH"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PLShareSDK::shareWithShareInfo(c.info), PLShareSDK::kSent);
    // The requests pile up in the shared kits, so case i is found at position i. That holds
    // because every case here is sent.
    const auto sent = kits()->requests().at(i);
    EXPECT_EQ(sent["kit"], "wechat");
    EXPECT_EQ(sent["bText"], c.textOnly);
    // The content is set on the request in all cases, also when the message is not a plain text.
    EXPECT_EQ(sent["text"], "C");
    EXPECT_EQ(sent["scene"], c.info.shareType == PLShareInfo::kWechatTimeline ? 1 : 0);
    EXPECT_EQ(sent["message"]["mediaTagName"], "WECHAT_TAG_JUMP_APP");
    EXPECT_EQ(sent["message"]["messageExt"], "这是第三方带的测试字段");
    EXPECT_EQ(sent["message"]["messageAction"], "<action>dotalist</action>");
    // Reading with a null default makes an absent field equal to the nullptr given in the table,
    // so the text case needs no branch of its own.
    EXPECT_EQ(sent["message"].value("mediaObject", json()), c.mediaObject);
    EXPECT_EQ(sent["message"].value("thumbData", json()), c.thumb);
  }
}

TEST_F(ShareTest, KitStatesGiveTheImmediateResults) {
  struct Case {
    const char* name;
    std::function<void(ShareKits&)> script;
    std::int64_t target;
    std::int64_t result;
    // The number of requests tells a kit that was never asked from one that was asked and refused;
    // the result alone does not, since -1 can mean either for QQ.
    std::size_t sent;
  };
  // A kit that is not installed gives -1 and one that is too old gives -2, both before anything is
  // sent. After sending, QQ's codes 1 and 2 map to the same two results, while code 5 gives 0.
  // Copying to the pasteboard succeeds without any kit request, and an unknown target gives 0.
  const std::vector<Case> cases = {
      {"WeChat missing", [](ShareKits& k) { k.setWechat({.installed = false}); }, PLShareInfo::kWechat, -1, 0},
      {"WeChat too old", [](ShareKits& k) { k.setWechat({.supportsApi = false}); }, PLShareInfo::kWechatTimeline, -2, 0},
      {"WeChat refuses", [](ShareKits& k) { k.setWechat({.accepts = false}); }, PLShareInfo::kWechat, 0, 1},
      {"QQ missing", [](ShareKits& k) { k.setQQ({.installed = false}); }, PLShareInfo::kQQ, -1, 0},
      {"QQ too old", [](ShareKits& k) { k.setQQ({.supportsApi = false}); }, PLShareInfo::kQzone, -2, 0},
      {"QQ sends", [](ShareKits&) {}, PLShareInfo::kQzone, 1, 1},
      {"QQ code 1", [](ShareKits& k) { k.setQQ({.sendCode = 1}); }, PLShareInfo::kQQ, -1, 1},
      {"QQ code 2", [](ShareKits& k) { k.setQQ({.sendCode = 2}); }, PLShareInfo::kQQ, -2, 1},
      {"QQ code 5", [](ShareKits& k) { k.setQQ({.sendCode = 5}); }, PLShareInfo::kQQ, 0, 1},
      {"Weibo refuses", [](ShareKits& k) { k.setWeiboAccepts(false); }, PLShareInfo::kWeibo, 0, 1},
      {"pasteboard", [](ShareKits&) {}, PLShareInfo::kPaste, 1, 0},
      {"SMS impossible", [](ShareKits& k) { k.setCanSendText(false); }, PLShareInfo::kSms, 0, 0},
      {"unknown target", [](ShareKits&) {}, 7, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets kits in their default state, so its script is the sole difference and the
    // request count starts from zero.
    auto fresh = std::make_shared<ShareKits>();
    ShareKits::setShared(fresh);
    c.script(*fresh);
    EXPECT_EQ(PLShareSDK::shareWithShareInfo(payload(c.target, PLShareInfo::kWebPage)), c.result);
    EXPECT_EQ(fresh->requests().size(), c.sent);
  }
  // The text was left by the pasteboard case, which is the one target in the table that copies the
  // content.
  EXPECT_EQ(platform::Pasteboard::general().string(), "C");
}

TEST_F(ShareTest, QQAndWeiboMessagesCarryTheirObjects) {
  PLShareSDK::shareWithShareInfo(payload(PLShareInfo::kQzone, PLShareInfo::kWebPage));
  auto weibo = payload(PLShareInfo::kWeibo, PLShareInfo::kWebPage);
  PLShareSDK::shareWithShareInfo(weibo);
  // Without an object ID the payload goes out under "PLShare"; from here on the given one must be
  // used.
  weibo.objectID = "goods-9";
  // The media kind is passed separately and wins over the web page kind that the payload was built
  // with, so this message carries a picture and no link object.
  PLShareSDK::shareToWeibo(weibo, PLShareInfo::kPicture);
  const auto sent = kits()->requests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0]["kit"], "qzone");
  // The whole object is compared. Its preview is the thumbnail "TH", not the full picture "IMG".
  EXPECT_EQ(sent[0]["object"], (json{{"type", "news"},
                                     {"url", "http://l"},
                                     {"title", "T"},
                                     {"description", "C"},
                                     {"previewImageData", "TH"}}));
  EXPECT_EQ(sent[1]["message"]["mediaObject"]["objectID"], "PLShare");
  EXPECT_EQ(sent[1]["userInfo"]["objectID"], "PLShare");
  EXPECT_EQ(sent[1]["userInfo"]["Other_Info_1"], 123);
  EXPECT_EQ(sent[1]["authRequest"]["scope"], "all");
  EXPECT_EQ(sent[2]["message"], (json{{"text", "C"}, {"imageObject", {{"imageData", "IMG"}}}}));
  EXPECT_EQ(sent[2]["userInfo"]["objectID"], "goods-9");
}

TEST_F(ShareTest, OpenedUrlsEndInTheRightResult) {
  struct Case {
    std::string url;
    bool taken;
    // The first number of a pair is the outcome: 0 for sent, 1 for failed, 2 for cancelled. The
    // second is the channel: 0 for WeChat, 2 for QQ, 4 for Weibo.
    std::vector<std::pair<std::int64_t, std::int64_t>> results;
  };
  // The three kits use different codes for cancelling, namely -2, -4 and -1, and all of them must
  // end as 2. A status that is not a number counts as a failure. A URL for another app's ID, or
  // with an unrelated scheme, is not taken and reports nothing.
  const std::vector<Case> cases = {
      {ShareKits::wechatAnswerURL(sharetest::kWechatId, 0), true, {{0, 0}}},
      {ShareKits::wechatAnswerURL(sharetest::kWechatId, -2), true, {{2, 0}}},
      {ShareKits::wechatAnswerURL(sharetest::kWechatId, -3), true, {{1, 0}}},
      {ShareKits::qqAnswerURL(sharetest::kQQId, "0"), true, {{0, 2}}},
      {ShareKits::qqAnswerURL(sharetest::kQQId, "-4"), true, {{2, 2}}},
      {ShareKits::qqAnswerURL(sharetest::kQQId, "x"), true, {{1, 2}}},
      {ShareKits::weiboAnswerURL(sharetest::kWeiboKey, 0), true, {{0, 4}}},
      {ShareKits::weiboAnswerURL(sharetest::kWeiboKey, -1), true, {{2, 4}}},
      {ShareKits::weiboAnswerURL(sharetest::kWeiboKey, -2), true, {{1, 4}}},
      {"wb" + std::string(sharetest::kWeiboKey) + "://response?statusCode=garbage", true, {{1, 4}}},
      {ShareKits::wechatAnswerURL("wx-other", 0), false, {}},
      {"merchant://open", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    results->results.clear();
    EXPECT_EQ(PLShareSDK::handleOpenURL(c.url), c.taken);
    EXPECT_EQ(results->results, c.results);
  }
}

TEST_F(ShareTest, TheComposerReportsHowItClosed) {
  // Without a screen to open over, the call is refused and no composer is left open.
  EXPECT_FALSE(PLShareSDK::shareToSmsWithShareContent("body", nullptr));
  EXPECT_FALSE(kits()->composerOpen());
  const std::vector<std::pair<ShareKits::ComposerResult, std::int64_t>> cases = {
      {ShareKits::ComposerResult::Cancelled, 2}, {ShareKits::ComposerResult::Sent, 0},
      {ShareKits::ComposerResult::Failed, 1}};
  for (const auto& [closed, result] : cases) {
    results->results.clear();
    ASSERT_TRUE(PLShareSDK::shareToSmsWithShareContent("body", screen));
    EXPECT_TRUE(kits()->finishComposer(closed));
    // SMS reports as channel 6 and uses the same outcomes as the answers by URL: 0 sent, 1 failed,
    // 2 cancelled.
    EXPECT_EQ(results->results, (std::vector<std::pair<std::int64_t, std::int64_t>>{{result, 6}}));
  }
  EXPECT_EQ(kits()->requests().back(), (json{{"kit", "sms"}, {"body", "body"}}));
}

TEST_F(ShareTest, OpeningWechatNeedsItInstalled) {
  EXPECT_TRUE(PLShareSDK::openWechat());
  kits()->setWechat({.installed = false});
  EXPECT_FALSE(PLShareSDK::openWechat());
  // One entry after two calls: the second one stopped before opening anything because WeChat was
  // gone.
  EXPECT_EQ(platform::Application::shared().openedURLs(), std::vector<std::string>{PLShareSDK::kWechatOpenURL});
}

TEST_F(ShareTest, PictureLoadsGiveNothingForEveryFailure) {
  picture("/ok.jpg", "BYTES");
  http->on("GET", "/missing.jpg").reply(404, "text/html", "not here");
  http->on("GET", "/broken.jpg").fail(-1001, "timed out");
  http->on("GET", "/empty.jpg").reply(200, "image/jpeg", "");
  // One byte above the maximum is enough for the picture to be dropped, even though the reply has
  // status 200.
  http->on("GET", "/huge.jpg").reply(200, "image/jpeg", std::string(PLShareSDK::kMaximumPictureBytes + 1, 'j'));
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {pictureUrl("/ok.jpg"), "BYTES"},          {pictureUrl("/missing.jpg"), std::nullopt},
      {pictureUrl("/broken.jpg"), std::nullopt}, {pictureUrl("/empty.jpg"), std::nullopt},
      {pictureUrl("/huge.jpg"), std::nullopt},   {"", std::nullopt},
      {"!160x160.jpg", std::nullopt}};
  for (const auto& [url, expected] : cases) {
    SCOPED_TRACE(url);
    // The outer optional tells whether the callback ran, the inner one whether it brought data. A
    // failed load must still call back, with nothing inside.
    std::optional<std::optional<std::string>> got;
    PLShareSDK::loadImageDataWithURL(url, {[&](std::optional<std::string> data) { got = data; }, "load"});
    mztest::settle();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, expected);
  }
  // Seven addresses give five requests. The empty one, and the one that consists of a size suffix
  // with no address before it, are answered without going to the network.
  EXPECT_EQ(http->requests().size(), 5u);
  EXPECT_EQ(http->requests()[0].timeout, std::chrono::seconds(10));
}

TEST_F(ShareTest, PictureRepliesReachTheHandlerWithTheirStatus) {
  picture("/ok.jpg", "BYTES");
  http->on("GET", "/missing.jpg").reply(404, "text/html", "not here");
  http->on("GET", "/broken.jpg").fail(-1001, "timed out");
  struct Case {
    std::string url;
    std::optional<std::pair<int, std::string>> handed;  // status and body; nothing: not called
  };
  // Unlike the loader tested above, this one passes a 404 on with its status, but with an empty
  // body in place of the server's text. After a transport failure or for an empty address the
  // handler is not called at all.
  const std::vector<Case> cases = {
      {pictureUrl("/ok.jpg"), std::pair{200, std::string("BYTES")}},
      {pictureUrl("/missing.jpg"), std::pair{404, std::string()}},
      {pictureUrl("/broken.jpg"), std::nullopt},
      {"", std::nullopt},
      {"!160x160.jpg", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    std::optional<std::pair<int, std::string>> got;
    PLShareSDK::loadImageWithImageURL(c.url, [&](const platform::HttpResponse& response, const std::string& data) {
      got = std::pair{response.statusCode, data};
    });
    mztest::settle();
    EXPECT_EQ(got, c.handed);
  }
  ASSERT_EQ(http->requests().size(), 3u);  // an empty address sends nothing
  EXPECT_EQ(http->requests()[0].timeout, std::chrono::seconds(10));
}

TEST_F(ShareTest, SavingPicturesWritesThemInOrderAndCopiesTheText) {
  using Datas = std::optional<std::vector<std::string>>;
  // The width marks a picture, so the album's calls show which ones were written and in what
  // order.
  auto picture = [](int width) { return *platform::ImageCodec::encodeJPEG(platform::Image(width, 2), 0.9); };
  struct Case {
    const char* name;
    Datas datas;
    std::optional<std::string> text;
    // The answer is true just when there is both a list and a text that is not empty. It says
    // nothing about the saving, which takes place even with an empty or missing text.
    bool answer;
    std::optional<std::string> pasted;
    std::optional<std::vector<std::size_t>> savedWidths;  // nothing: `saved` is never called
  };
  const std::vector<Case> cases = {
      {"no list", std::nullopt, "T", false, std::nullopt, std::nullopt},
      {"pictures and a text", Datas{{picture(1), "no picture", picture(3)}}, "T", true, "T",
       std::vector<std::size_t>{1, 3}},
      {"no pictures", Datas(std::vector<std::string>{}), "T", true, "T", std::vector<std::size_t>{}},
      {"an empty text", Datas{{picture(2)}}, "", false, std::nullopt, std::vector<std::size_t>{2}},
      {"no text", Datas{{picture(4)}}, std::nullopt, false, std::nullopt, std::vector<std::size_t>{4}},
  };
  auto album = std::make_shared<platform::PhotoAlbum>();
  platform::PhotoAlbum::setShared(album);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A known text is put there first, so a case that must not copy anything can be told from one
    // that does.
    platform::Pasteboard::general().setString("before");
    // The album is shared by the cases and keeps its calls, so the widths are read from this
    // position on.
    const auto calls = album->calls().size();
    std::optional<std::size_t> saved;
    EXPECT_EQ(PLShareSDK::saveImagesShareInfoWithImageDatas(c.datas, c.text, [&](std::size_t n) { saved = n; }),
              c.answer);
    EXPECT_FALSE(saved);  // never inside the call
    EXPECT_EQ(platform::Pasteboard::general().string(), c.pasted.value_or("before"));
    mztest::settle();
    std::vector<std::size_t> widths;
    for (std::size_t i = calls; i < album->calls().size(); ++i) widths.push_back(album->calls()[i].pixelWidth);
    EXPECT_EQ(widths, c.savedWidths.value_or(std::vector<std::size_t>{}));
    if (c.savedWidths) {
      EXPECT_EQ(saved, c.savedWidths->size());
    } else {
      EXPECT_FALSE(saved);
    }
  }
  // A write the album refuses is not counted.
  album->setAnswer(platform::PhotoAlbum::Answer::Failure);
  std::optional<std::size_t> saved;
  // The answer stays true although the album refuses the write, because it is given before the
  // outcome is known; just the count reveals the failure.
  EXPECT_TRUE(PLShareSDK::saveImagesShareInfoWithImageDatas(Datas{{picture(1)}}, "T", [&](std::size_t n) { saved = n; }));
  mztest::settle();
  EXPECT_EQ(saved, 0u);
}

TEST_F(ShareTest, TheScreenInFrontIsTheFirstScreenOfTheFirstNormalWindow) {
  EXPECT_EQ(PLShareSDK::getCurrentVC(), screen);
  screen->presentViewController(std::make_shared<platform::ViewController>(), false);
  // A screen presented on top is not the one reported: the window's root controller is what
  // counts.
  EXPECT_EQ(PLShareSDK::getCurrentVC(), screen);

  auto overlay = std::make_shared<platform::Window>();
  overlay->setWindowLevel(platform::Window::kLevelAlert);
  overlay->setRootViewController(std::make_shared<platform::ViewController>());
  // The overlay is now the key window, but at alert level, so the search must pass over it and
  // still find the normal window's screen.
  overlay->makeKeyAndVisible();
  EXPECT_EQ(PLShareSDK::getCurrentVC(), screen);
  // An SMS payload without a screen goes over the one in front...
  const auto sms = payload(PLShareInfo::kSms, PLShareInfo::kText);
  EXPECT_TRUE(PLShareSDK::shareToSmsWithShareInfo(sms, nullptr));
  // The composer is closed again so that the later check for an open one concerns the refused
  // calls alone.
  EXPECT_TRUE(kits()->finishComposer(ShareKits::ComposerResult::Cancelled));

  // ...and is refused when nothing is in front.
  auto bare = std::make_shared<platform::Window>();
  // This window is at the normal level but has no root controller. Once it is key, the search ends
  // at it and finds no screen.
  bare->makeKeyAndVisible();
  EXPECT_FALSE(PLShareSDK::getCurrentVC());
  EXPECT_FALSE(PLShareSDK::shareToSmsWithShareInfo(sms, nullptr));
  // The general entry point has no screen to pass on, so for SMS it depends on the one in front
  // and reports 0 when there is none.
  EXPECT_EQ(PLShareSDK::shareWithShareInfo(sms), 0);
  EXPECT_FALSE(kits()->composerOpen());
  // A screen given by the caller is used directly, so SMS still works with nothing in front.
  EXPECT_TRUE(PLShareSDK::shareToSmsWithShareInfo(sms, screen));
}

}  // namespace
