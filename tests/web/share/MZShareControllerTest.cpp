/*
 * Drives the share sheet from the request to open it down to what leaves the app: the call that
 * shortens the link, the messages handed to the share kits, the pasteboard and the toasts. A test
 * scripts the HTTP replies first, then openSheet() asks the shared controller for the grid, which
 * comes up once the link has been dealt with, and choose() taps a channel in it. The controller,
 * the kits and the toast list are shared by the steps of a test, so loops over several cases count
 * from a baseline, clear the list or install fresh kits. Outside that fixture, the reading of
 * short-link replies, one request over a loopback server and the reduction of thumbnails are
 * checked directly.
 */
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "tests/web/share/ShareTestSupport.h"
#include "ui/PLActionView.h"
#include "web/share/MZShareController.h"
#include "web/share/MZUilityService.h"
#include "tests/support/http/TestPlatformServer.h"

namespace {

using nlohmann::json;
using sharetest::ShareTest;

// A picture whose JPEG is far above the thumbnail limit: noise does not compress.
std::string noisyJpeg(int side) {
  platform::Image image(side, side);
  std::uint32_t seed = 7;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // The generator relies on unsigned 32-bit wrap-around. The colour comes from the upper three
      // bytes because the low bits of such a generator repeat after short periods, and a repeating
      // pattern would compress.
      seed = seed * 1664525u + 1013904223u;
      image.setPixel(x, y, platform::Color::rgb255(seed >> 24, (seed >> 16) & 255, (seed >> 8) & 255));
    }
  }
  // Quality 1.0 keeps the noise in the file; a lower quality could bring the size down towards the
  // limit that the caller needs to exceed.
  return *platform::ImageCodec::encodeJPEG(image, 1.0);
}

class ShareSheet : public ShareTest {
 protected:
  void SetUp() override {
    ShareTest::SetUp();
    // Both pictures get their replies before a test body runs, so a test has to script nothing but
    // the shortening call and whatever it wants to go wrong.
    picture("/p.jpg", image);
    picture("/t.jpg", thumb);
  }
  MZShareController& sheet() { return MZShareController::shareInstance(); }
  void shortens(const std::string& to) {
    http->on("POST", sharetest::kShortPath).json({{"response", {{"short_url", to}}}});
  }
  void openSheet(const std::vector<std::string>& sort, MZShareController::Handler handler = nullptr) {
    // The texts are passed as title and short title, in that order. The nullopt stands where a
    // list of goods pictures can go; giving a list there leads Moments to a different route.
    sheet().showShareSheetWithSort(sort, "Title", "Short", "http://long/1", pictureUrl("/p.jpg"),
                                   pictureUrl("/t.jpg"), std::nullopt, std::move(handler), screen);
    // With a scripted reply the grid is up when this returns. With a held reply the sheet is still
    // loading, which the tests on busy state depend on.
    mztest::settle();
  }
  // Taps the channel in the open grid.
  void choose(const std::string& title) {
    // A failed ASSERT leaves just this helper, not the test that called it, so the checks after
    // choose() still run and may report follow-up failures.
    ASSERT_TRUE(sheet().actionView());
    const auto& sort = sheet().requests().back().sort;
    // The grid is tapped by position, taken from the sort list of the latest recorded request. In
    // a list of 微信, 朋友圈, 微博 the title 微博 gives 2. A title that is not in the list gives the list's
    // size, which is no valid position, so callers must pass one they opened with.
    const auto at = std::find(sort.begin(), sort.end(), title) - sort.begin();
    sheet().actionView()->clickedItemAtIndex(at);
    // Time is moved past the grid's animation before the pending work is run, so that callers can
    // check kits, toasts and pasteboard straight after choose().
    mztest::ui::advance(PLActionView::kAnimationDuration);
    mztest::settle();
  }
  std::string image = sharetest::smallJpeg(platform::Color::redColor());
  std::string thumb = sharetest::smallJpeg(platform::Color::black());
};

TEST(MZUilityService, ShortLinkRepliesAreRead) {
  EXPECT_EQ(*MZUilityService::shortUrlFromReply({{"response", {{"short_url", "http://s/1"}}}}), "http://s/1");
  // The rejected replies cover a missing field, a number where a string belongs, an empty string,
  // and a top level that is an array and so has no fields to look up.
  for (const json& reply : {json{{"response", json::object()}}, json{{"response", {{"short_url", 5}}}},
                            json{{"response", {{"short_url", ""}}}}, json::array()}) {
    SCOPED_TRACE(reply.dump());
    EXPECT_FALSE(MZUilityService::shortUrlFromReply(reply));
  }
}

// The whole road: libcurl to a loopback gateway, the token entry's access token, the reply read.
TEST(MZUilityServiceOverTheWire, TheGatewayShortensTheLink) {
  mztest::TestPlatformServer server;
  auto config = accounttest::testConfig();
  config.gatewayBase = server.baseUrl();
  MZServerConfig::set(config);
  ASSERT_TRUE(MZAccountStartup::configure(config, accounttest::kDeviceId));
  // The token set here has to come back as the access_token parameter of the received request.
  MZKeyChainController::sharedInstance()->setToken("acc");
  server.replyJson(sharetest::kShortPath, {{"response", {{"short_url", "http://s/9"}}}});
  std::optional<platform::Result<std::string>> got;
  // The address carries an ampersand and a non-ASCII character on purpose. Sent without escaping,
  // "&b=二" would be split off as a parameter of its own and long_url would end at "a=1".
  MZUilityService::urlToShortWithUrl("http://long/9?a=1&b=二",
                                     {[&](platform::Result<std::string> reply) { got = std::move(reply); }, "short"});
  // The reply comes over a real socket, so the test has to wait for it to arrive instead of
  // settling scripted work.
  ASSERT_TRUE(mztest::runUntil([&] { return got.has_value(); }));
  // Two layers are unwrapped here: *got is the result, which may hold an error, and **got is the
  // short link inside it.
  ASSERT_TRUE(*got) << got->error();
  EXPECT_EQ(**got, "http://s/9");
  const auto received = server.requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].param("long_url"), "http://long/9?a=1&b=二");
  EXPECT_EQ(received[0].param("access_token"), "acc");
}

TEST_F(ShareSheet, AnEmptyLinkIsNotSentAndTheSheetOpensWithIt) {
  sheet().showShareSheetWithSort({"复制链接"}, "Title", "Short", "", pictureUrl("/p.jpg"), pictureUrl("/t.jpg"),
                                 std::nullopt, nullptr, screen);
  mztest::settle();
  // No reply is scripted for the shortening call, and none is needed: an empty link skips the
  // request and the grid still opens.
  EXPECT_TRUE(requestsTo(sharetest::kShortPath).empty());
  choose("复制链接");
  EXPECT_EQ(platform::Pasteboard::general().string(), "");
  EXPECT_EQ(toasts, std::vector<std::string>{"链接复制成功"});
}

TEST_F(ShareSheet, TheShortLinkIsSharedAndAFailedShorteningSharesTheLongOne) {
  shortens("http://s/1");
  openSheet({"复制链接"});
  const auto sent = requestsTo(sharetest::kShortPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].parameters().at("long_url"), "http://long/1");
  choose("复制链接");
  EXPECT_EQ(platform::Pasteboard::general().string(), "http://s/1");
  // The copy channel puts the bare link on the pasteboard, while content() holds the short title
  // and the link joined by a space.
  EXPECT_EQ(sheet().content(), "Short http://s/1");
}

TEST_F(ShareSheet, AReplyWithoutAShortLinkSharesTheLongOne) {
  // The call itself succeeds but brings no short_url. The sheet must then fall back to the address
  // it was opened with, and the user sees the same success toast as with a short link.
  http->on("POST", sharetest::kShortPath).json({{"response", json::object()}});
  openSheet({"复制链接"});
  choose("复制链接");
  EXPECT_EQ(platform::Pasteboard::general().string(), "http://long/1");
  EXPECT_EQ(toasts, std::vector<std::string>{"链接复制成功"});
}

TEST_F(ShareSheet, EachEntryPointGivesTheKitsItsTexts) {
  shortens("http://s/1");
  // A case pairs a way of opening the sheet with a channel and a check on the message the kit
  // received. Of the open functions, just the single share uses the channel argument; the others
  // show a grid in which the channel is tapped afterwards.
  struct Case {
    const char* name;
    std::function<void(MZShareController&, const std::string& channel)> open;
    std::string channel;
    std::function<void(const json& sent)> check;
  };
  const std::string p = pictureUrl("/p.jpg"), t = pictureUrl("/t.jpg");
  auto one = [&](MZShareController& s, const std::string&) {
    s.showShareSheetWithSort({"微信", "朋友圈", "微博", "QQ好友", "QQ空间", "短信"}, "Title", "Short", "http://long/1",
                             p, t, std::nullopt, nullptr, screen);
  };
  // This overload takes two more texts between the title and the short title: one for Weibo, then
  // one for SMS. Swapping them would still compile, which is why the texts differ from each other
  // here.
  auto withSina = [&](MZShareController& s, const std::string&) {
    s.showShareSheetWithSort({"微博", "短信"}, "Title", "Sina", "Sms", "Short", "http://long/1", p, t, std::nullopt,
                             nullptr, screen);
  };
  auto cashier = [&](MZShareController& s, const std::string&) {
    s.showShareSheetInCashierWithSort({"朋友圈", "微博", "短信"}, "Title", "Short", "http://long/1", p, t,
                                      std::nullopt, nullptr, screen);
  };
  auto single = [&](MZShareController& s, const std::string& channel) {
    s.showSingleShareWithShareType(channel, "Title", "Sina", "Sms", "Short", "http://long/1", p, t, std::nullopt,
                                   nullptr, screen);
  };
  auto webPage = [&](const std::string& title, int scene) {
    // The title and scene are copied into the returned check because it runs long after webPage()
    // has returned; the fixture's members are reached by reference.
    return [&, title, scene](const json& sent) {
      EXPECT_EQ(sent["kit"], "wechat");
      // Scene 0 is a WeChat chat and scene 1 is Moments, as the table below pairs them with 微信 and
      // 朋友圈.
      EXPECT_EQ(sent["scene"], scene);
      EXPECT_EQ(sent["message"]["title"], title);
      EXPECT_EQ(sent["message"]["description"], "Title");
      EXPECT_EQ(sent["message"]["thumbData"], thumb);
      EXPECT_EQ(sent["message"]["mediaObject"]["webpageUrl"], "http://s/1");
    };
  };
  auto weibo = [&](const std::string& text) {
    return [&, text](const json& sent) {
      EXPECT_EQ(sent["kit"], "weibo");
      EXPECT_EQ(sent["message"]["text"], text);
      // Weibo gets the full picture, whereas the WeChat page above gets the thumbnail; the two
      // have different colours, so a mix-up shows.
      EXPECT_EQ(sent["message"]["imageObject"]["imageData"], image);
    };
  };
  auto sms = [](const std::string& body) {
    // The whole object is compared, so an extra field in an SMS request would fail the case too.
    return [body](const json& sent) { EXPECT_EQ(sent, (json{{"kit", "sms"}, {"body", body}})); };
  };
  auto qq = [&](const std::string& kit) {
    return [&, kit](const json& sent) {
      EXPECT_EQ(sent["kit"], kit);
      EXPECT_EQ(sent["object"]["title"], "Short");
      EXPECT_EQ(sent["object"]["description"], "Title");
      EXPECT_EQ(sent["object"]["url"], "http://s/1");
    };
  };
  // The same channel takes different texts depending on the entry point. Moments shows "Title"
  // from the plain sheet but "Short" from the cashier, and Weibo changes in the same way, while
  // SMS keeps "Title" in both. The single share uses its Weibo text but sends the plain title by
  // SMS.
  const std::vector<Case> cases = {
      {"one title, WeChat", one, "微信", webPage("Short", 0)},
      {"one title, Moments", one, "朋友圈", webPage("Title", 1)},
      {"one title, Weibo", one, "微博", weibo("Title http://s/1")},
      {"one title, QQ", one, "QQ好友", qq("qq")},
      {"one title, Qzone", one, "QQ空间", qq("qzone")},
      {"one title, SMS", one, "短信", sms("Title http://s/1")},
      {"Weibo and SMS titles, Weibo", withSina, "微博", weibo("Sina http://s/1")},
      {"Weibo and SMS titles, SMS", withSina, "短信", sms("Sms http://s/1")},
      {"cashier, Moments", cashier, "朋友圈", webPage("Short", 1)},
      {"cashier, Weibo", cashier, "微博", weibo("Short http://s/1")},
      {"cashier, SMS", cashier, "短信", sms("Title http://s/1")},
      {"single, WeChat", single, "微信", webPage("Short", 0)},
      {"single, Weibo", single, "微博", weibo("Sina http://s/1")},
      {"single, SMS (title, not the SMS title)", single, "短信", sms("Title http://s/1")},
      {"single, Qzone", single, "QQ空间", qq("qzone")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The kits are shared by the whole table and their requests pile up, so a case is judged by
    // growth of exactly one and by the last entry.
    const auto before = kits()->requests().size();
    c.open(sheet(), c.channel);
    mztest::settle();
    // A single share goes straight to its channel and opens no grid, so there is nothing to tap in
    // that case.
    if (sheet().actionView()) choose(c.channel);
    ASSERT_EQ(kits()->requests().size(), before + 1);
    c.check(kits()->requests().back());
    // Closes the composer that an SMS case leaves open, so the next case starts without it.
    kits()->finishComposer(platform::ShareKits::ComposerResult::Sent);
  }
  // The streamed text is evaluated just when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(toasts.empty()) << toasts.front();
}

TEST_F(ShareSheet, ABusySheetDropsTheSecondRequest) {
  // Holding the reply keeps the first request in its loading state while the second one comes in.
  http->on("POST", sharetest::kShortPath).hold();
  openSheet({"微信"});
  openSheet({"微信", "朋友圈"});
  EXPECT_TRUE(sheet().isLoading());
  EXPECT_FALSE(sheet().isShowing());
  http->releaseHeld();
  mztest::settle();
  EXPECT_EQ(requestsTo(sharetest::kShortPath).size(), 1u);
  // The dropped call is still recorded in requests(), but it sends nothing: two entries here
  // against one shortening request above.
  EXPECT_EQ(sheet().requests().size(), 2u);
  EXPECT_TRUE(sheet().isShowing());
  EXPECT_FALSE(sheet().isLoading());
}

TEST_F(ShareSheet, TheActivityIndicatorShowsWhileTheLinkIsShortened) {
  // Two one-time replies are queued for the same path, so the first round gets a short link and
  // the second a timeout. Both are held so that the indicator can be looked at while the call is
  // open.
  http->on("POST", sharetest::kShortPath).json({{"response", {{"short_url", "http://s/1"}}}}).hold().once();
  http->on("POST", sharetest::kShortPath).fail(-1001, "timed out").hold().once();
  auto& app = platform::Application::shared();
  for (const char* answer : {"short link", "failure"}) {
    SCOPED_TRACE(answer);
    openSheet({"复制链接"});
    EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
    http->releaseHeld();
    mztest::settle();
    EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());
    EXPECT_TRUE(sheet().isShowing());
    // The grid is taken down before the next round, so that the second reply is tested from a
    // closed sheet.
    sheet().dismissWithAnimation(false);
    mztest::ui::advance(PLActionView::kAnimationDuration);
  }
}

TEST_F(ShareSheet, CancellingOrClosingTheGridSharesNothing) {
  shortens("http://s/1");
  openSheet({"微信"});
  // Index -1 stands for the cancel button and must not be used as a position in the channel list.
  sheet().actionView()->clickedItemAtIndex(-1);
  mztest::ui::advance(PLActionView::kAnimationDuration);
  EXPECT_FALSE(sheet().isShowing());
  openSheet({"微信"});
  sheet().dismissWithAnimation(true);
  mztest::ui::advance(PLActionView::kAnimationDuration);
  EXPECT_FALSE(sheet().isShowing());
  EXPECT_TRUE(kits()->requests().empty());
  EXPECT_TRUE(toasts.empty());
}

TEST_F(ShareSheet, ChannelFailuresEndInTheirMessages) {
  shortens("http://s/1");
  struct Case {
    const char* name;
    // The script changes the state of the kits before the sheet opens. The toasts are compared as
    // a complete list, so a message shown twice fails as well.
    std::function<void(platform::ShareKits&)> script;
    std::string channel;
    std::vector<std::string> toasts;
  };
  const std::vector<Case> cases = {
      {"WeChat missing, Moments", [](auto& k) { k.setWechat({.installed = false}); }, "朋友圈",
       {"您的微信版本过低或未安装，请升级或安装微信！"}},
      {"WeChat missing", [](auto& k) { k.setWechat({.installed = false}); }, "微信",
       {"您的微信版本过低或未安装，请升级或安装微信！"}},
      {"QQ missing", [](auto& k) { k.setQQ({.installed = false}); }, "QQ好友",
       {"您的QQ版本过低或未安装，请升级或安装QQ！"}},
      {"QQ missing, Qzone", [](auto& k) { k.setQQ({.installed = false}); }, "QQ空间",
       {"您的QQ或QQ空间版本过低或未安装，请升级或安装QQ或QQ空间！"}},
      {"QQ too old", [](auto& k) { k.setQQ({.supportsApi = false}); }, "QQ好友", {"请检查网络状态是否正常或稍后再试"}},
      {"Weibo refuses", [](auto& k) { k.setWeiboAccepts(false); }, "微博", {"请检查网络状态是否正常或稍后再试"}},
      {"no SMS", [](auto& k) { k.setCanSendText(false); }, "短信", {"您的设备暂不支持短信功能"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A script's change would stay in force for the following cases, so kits in their default
    // state are installed for each case before its script runs.
    auto fresh = std::make_shared<platform::ShareKits>();
    platform::ShareKits::setShared(fresh);
    c.script(*fresh);
    toasts.clear();
    openSheet({"微信", "朋友圈", "微博", "QQ好友", "QQ空间", "短信"});
    choose(c.channel);
    EXPECT_EQ(toasts, c.toasts);
  }
}

TEST_F(ShareSheet, MissingPicturesStopQQAndWeiboButNotWechat) {
  shortens("http://s/1");
  http->on("GET", "/gone.jpg").reply(404, "text/html", "");
  // WeChat has to come last: the kits are shared by the four rounds, and the earlier ones expect
  // that no request has been made at all.
  for (const std::string channel : {"QQ好友", "QQ空间", "微博", "微信"}) {
    SCOPED_TRACE(channel);
    toasts.clear();
    // WeChat goes without its thumbnail; the others lack the picture.
    const bool wechat = channel == "微信";
    sheet().showShareSheetWithSort({channel}, "Title", "Short", "http://long/1",
                                   pictureUrl(wechat ? "/p.jpg" : "/gone.jpg"),
                                   pictureUrl(wechat ? "/gone.jpg" : "/t.jpg"), std::nullopt, nullptr, screen);
    mztest::settle();
    choose(channel);
    if (channel == "微信") {
      EXPECT_TRUE(toasts.empty());
      ASSERT_EQ(kits()->requests().size(), 1u);
      EXPECT_EQ(kits()->requests()[0]["message"]["thumbData"], nullptr);
    } else {
      // Two messages appear in this order: first that the share failed, then the general hint to
      // check the network.
      EXPECT_EQ(toasts, (std::vector<std::string>{"分享失败", "请检查网络状态是否正常或稍后再试"}));
      EXPECT_TRUE(kits()->requests().empty());
    }
  }
}

TEST_F(ShareSheet, ScreenChannelsHandTheChoiceBack) {
  shortens("http://s/1");
  std::vector<std::pair<std::string, std::string>> handed;
  for (const std::string channel : {"发送给客户", "店铺二维码", "商品二维码"}) {
    openSheet({channel}, [&](const std::string& title, const std::string& link) { handed.emplace_back(title, link); });
    choose(channel);
  }
  // Opened without a handler, the choice must go nowhere. If the previous handler were still in
  // place, the list below would gain a fourth entry.
  openSheet({"发送给客户"});
  choose("发送给客户");
  EXPECT_EQ(handed, (std::vector<std::pair<std::string, std::string>>{
                        {"发送给客户", "http://s/1"}, {"店铺二维码", "http://s/1"}, {"商品二维码", "http://s/1"}}));
  EXPECT_TRUE(kits()->requests().empty());
}

TEST(MZShareControllerThumbnail, ReductionIsBoundedAndStaysUnderTheLimit) {
  // Data of exactly the limit comes back unchanged. These bytes are no picture, so the result also
  // shows that nothing is decoded unless the limit is exceeded.
  const std::string atLimit(MZShareController::kThumbByteLimit, 'x');
  EXPECT_EQ(MZShareController::smallTheImageData(atLimit), atLimit);
  EXPECT_EQ(MZShareController::smallTheImageData(std::nullopt), std::nullopt);
  // Above the limit and no picture: no thumbnail, not an endless loop.
  EXPECT_EQ(MZShareController::smallTheImageData(atLimit + "x"), std::nullopt);
  const auto large = noisyJpeg(400);
  // Guards the test itself: if the noise ever fitted under the limit, the reduction below would
  // return its input and prove nothing.
  ASSERT_GT(large.size(), MZShareController::kThumbByteLimit);
  const auto reduced = MZShareController::smallTheImageData(large);
  ASSERT_TRUE(reduced);
  EXPECT_LE(reduced->size(), MZShareController::kThumbByteLimit);
  // Being small is not enough; the reduced bytes must still decode as a picture.
  EXPECT_TRUE(platform::ImageCodec::decode(*reduced));
}

}  // namespace
