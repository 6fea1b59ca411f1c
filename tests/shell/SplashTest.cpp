/*
 * Launches the guide against scripted HTTP answers and checks which splash picture shows, when the
 * splash ends and what stays in the cache. A launch asks for an advertisement, downloads its
 * picture unless that address is cached, and falls back on the cached picture when the request
 * fails. Answers have to be scripted before launch(), which sends the request; the tests then step
 * time across the one-second wait and the 2.3 seconds of showing. The cached file and its
 * remembered address outlive a launch, so a second launch can build on the first.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "account/MZKeyChainController.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/PLServiceError.h"
#include "shell/MZGuideViewController.h"
#include "shell/MZSplashImageService.h"
#include "tests/shell/ShellCalls.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/http/ScriptedTransport.h"
#include "tests/support/ui/UIDriver.h"

namespace ui = mztest::ui;
using nlohmann::json;

namespace {

constexpr const char* kPicture = "http://127.0.0.1:8083/ad/spring.png";
// Has to stay the path part of kPicture, since the download is scripted and counted by path,
// without the host.
constexpr const char* kPicturePath = "/ad/spring.png";

// An empty screen is enough, because the tests ask whether something is presented, not what it
// shows.
struct MainInterface : platform::ViewController {};

// Real PNG bytes, because the splash must decode them before it has a picture to show.
std::string pictureBytes(platform::Color color) {
  auto image = platform::Image::withColor(color, {4, 4});
  return *platform::ImageCodec::encodePNG(*image);
}

json advertisement(const std::string& url, bool show) { return {{"response", {{"image_url", url}, {"is_show", show}}}}; }

struct Splash : ::testing::Test {
  mztest::ScriptedHttp http;
  std::shared_ptr<MZGuideViewController> guide;

  void SetUp() override {
    // Replaces the main interface with a bare screen in a navigation stack, so opening it sends no
    // calls that a test would have to script.
    platform::ScreenRegistry::shared().registerScreen("Tabbar", "main_nav", [] {
      return platform::NavigationController::make(std::make_shared<MainInterface>());
    });
  }
  // A launch: the guide as the window's root, under its splash.
  void launch() {
    // Each call makes a new guide but leaves the cache alone, so calling it twice in a test plays
    // two launches of one installation. Replies that are held back stay outstanding after
    // settle().
    guide = std::make_shared<MZGuideViewController>();
    ui::showInWindow(platform::NavigationController::make(guide));
    mztest::settle();
  }
  // Null covers a splash that has gone, one with no image view, and an image view that was never
  // put into a view.
  std::shared_ptr<platform::Image> shownPicture() const {
    auto splash = guide->splashViewController();
    if (!splash || !splash->splashImageView() || !splash->splashImageView()->superview()) return nullptr;
    return splash->splashImageView()->image();
  }
  // Repeats the service's naming rule: the MD5 of the address, inside the SplashImage folder. If
  // that rule changes, this must follow, or the checks that a file is gone would pass while
  // looking in the wrong place.
  static std::filesystem::path cacheFile(const std::string& url) {
    return platform::AppPaths::caches() / "SplashImage" / platform::md5Hex(url);
  }
  static void cachePicture(const std::string& url, platform::Color color) {
    auto image = platform::Image::withColor(color, {4, 4});
    // A failed ASSERT leaves this helper, not the test that called it, so the test would go on
    // without a cached picture.
    ASSERT_TRUE(MZSplashImageService::cacheSplashImage(image, url));
  }
};

}  // namespace

TEST_F(Splash, APictureThatArrivesInTimeFadesInStaysTwoSecondsAndIsCached) {
  http->on("GET", shelltest::kSplashPath).json(advertisement(kPicture, true));
  http->on("GET", kPicturePath).reply(200, "image/png", pictureBytes(platform::Color::redColor()));
  launch();
  auto picture = shownPicture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(guide->splashViewController()->splashImageView()->alpha(), 1);
  EXPECT_TRUE(std::filesystem::exists(cacheFile(kPicture)));
  EXPECT_EQ(MZSplashImageService::cachedURL(), kPicture);

  // The first request is the advertisement call, sent before the picture's download. The sizes are
  // cast to int because to_string on a floating-point value would add decimals.
  const auto sent = http->requests().front().parameters();
  EXPECT_EQ(sent.at("client_version"), platform::Bundle::main().shortVersion);
  EXPECT_EQ(sent.at("screen_width"), std::to_string(static_cast<int>(platform::Screen::main().bounds().size.width)));
  EXPECT_EQ(sent.at("screen_height"), std::to_string(static_cast<int>(platform::Screen::main().bounds().size.height)));

  // The fade and the showing add up to 2.3 s. The checks sit on either side of that, at 2.2 s and
  // 2.4 s.
  ui::advance(2.2);
  EXPECT_FALSE(guide->afterSplash()) << "0.3 s of fade and 2 s of showing are not over";
  ui::advance(0.2);
  EXPECT_TRUE(guide->afterSplash());
  EXPECT_FALSE(guide->splashViewController()) << "signed out: the guide stays and the splash goes";
}

TEST_F(Splash, APictureLaterThanOneSecondIsOnlyCachedAndShowsOnTheNextLaunch) {
  http->on("GET", shelltest::kSplashPath).json(advertisement(kPicture, true));
  // hold() keeps the picture's reply back until releaseHeld(), so the one-second wait runs out
  // with the advertisement known and its picture missing.
  http->on("GET", kPicturePath).reply(200, "image/png", pictureBytes(platform::Color::redColor())).hold();
  launch();
  ui::advance(1);
  EXPECT_TRUE(guide->afterSplash()) << "nothing cached: the splash ends at once";
  EXPECT_FALSE(guide->splashViewController());

  // The splash is already over when the picture arrives, so it goes to the cache without being
  // shown.
  http->releaseHeld();
  mztest::settle();
  EXPECT_TRUE(std::filesystem::exists(cacheFile(kPicture)));

  // The next launch: the same address is known, so no download, and the cached picture shows.
  launch();
  ASSERT_TRUE(shownPicture());
  // Counts over both launches, each match adding one. A total of 1 means the second launch sent no
  // download.
  std::size_t downloads = 0;
  for (const auto& r : http->requests()) downloads += r.path == kPicturePath;
  EXPECT_EQ(downloads, 1u);
  ui::advance(2.3);
  EXPECT_TRUE(guide->afterSplash());
}

TEST_F(Splash, WithoutAFreshPictureTheCacheDecides) {
  struct Case {
    const char* name;
    std::function<void(mztest::ScriptedTransport&)> answer;
    bool cacheDamaged;
    bool pictureShown;
  };
  // The second reply lacks image_url, so it does not map and is handled like a failed request: the
  // cached picture shows. In the third case a file is present but cannot be decoded, which counts
  // as having no picture.
  const std::vector<Case> cases = {
      {"request fails, cache kept", [](auto& t) { t.on("GET", shelltest::kSplashPath).fail(-1001); }, false, true},
      {"reply does not map", [](auto& t) { t.on("GET", shelltest::kSplashPath).json({{"response", {{"is_show", true}}}}); },
       false, true},
      {"damaged cache file", [](auto& t) { t.on("GET", shelltest::kSplashPath).fail(-1001); }, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A transport for each turn keeps one case's answer from serving the next.
    mztest::ScriptedHttp scripted;
    c.answer(*scripted);
    cachePicture(kPicture, platform::Color::redColor());
    // Done after caching, so the address is still remembered and the file still exists; just its
    // content is bad.
    if (c.cacheDamaged) {
      ASSERT_TRUE(platform::writeFileAtomically(cacheFile(kPicture), "not a picture"));
    }
    launch();
    EXPECT_EQ(static_cast<bool>(shownPicture()), c.pictureShown);
    // A shown picture holds the splash for its 2.3 s. Without one there is no download to wait for
    // either, so the splash is over as soon as launch() returns.
    EXPECT_EQ(guide->afterSplash(), !c.pictureShown) << "with no picture the splash ends as the choice is made";
    ui::advance(2.3);
    EXPECT_TRUE(guide->afterSplash());
  }
}

TEST_F(Splash, AnAdvertisementSwitchedOffShowsNothingAndDropsTheCachedFile) {
  // The advertisement names this same address, so the test shows that is_show false wins over a
  // matching cached picture.
  cachePicture(kPicture, platform::Color::redColor());
  http->on("GET", shelltest::kSplashPath).json(advertisement(kPicture, false));
  launch();
  EXPECT_FALSE(shownPicture());
  EXPECT_TRUE(guide->afterSplash());
  EXPECT_FALSE(std::filesystem::exists(cacheFile(kPicture)));
  EXPECT_EQ(MZSplashImageService::cachedURL(), kPicture) << "the address is remembered, its file is gone";
}

// A hostile advertisement server: the picture is fetched at every start with no one watching, so
// neither an endless body nor a picture too wide for an image may cost the disk or the program.
TEST_F(Splash, APictureTooLongOrTooWideShowsNothingAndLeavesNoFile) {
  // 143 bytes declaring 16385 x 1 pixels, one more than an image may be wide.
  const auto wide = platform::readFile(std::filesystem::path(MZ_TEST_DATA_DIR) / "../../fuzz/seeds/fuzz_images/png-16385x1.png");
  ASSERT_TRUE(wide);
  struct Case {
    const char* name;
    std::string body;
    const char* logged;
  };
  // The first body is a single byte over the limit. It is no picture either, so the log text is
  // what proves it was refused for its size and not for failing to decode.
  const std::vector<Case> cases = {
      {"past the download bound", std::string(MZSplashViewController::kMaximumPictureBytes + 1, 'x'), "too large"},
      {"wider than an image", *wide, "too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    scripted->on("GET", shelltest::kSplashPath).json(advertisement(kPicture, true));
    scripted->on("GET", kPicturePath).reply(200, "image/png", c.body);
    // Has to exist before launch(), or the refusal would be logged with nobody listening.
    mztest::LogCapture log;
    launch();
    ui::advance(1);
    EXPECT_FALSE(shownPicture());
    EXPECT_TRUE(guide->afterSplash()) << "nothing to show: the splash ends when its second is over";
    EXPECT_TRUE(log.contains(c.logged));
    EXPECT_FALSE(std::filesystem::exists(cacheFile(kPicture)));
    std::vector<std::string> left;
    // With an error code the iterator does not throw when the folder is missing but yields no
    // entries, so a missing folder counts as empty. Comparing lists makes a failure print the
    // names of the leftover files.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(platform::AppPaths::tmp(), ec)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{});
  }
}

TEST_F(Splash, AValidSessionOpensTheMainInterfaceOnlyAfterTheSplash) {
  http->on("GET", shelltest::kSplashPath).json(advertisement(kPicture, true));
  // Caching the advertised address beforehand means the launch needs no download, so none is
  // scripted.
  cachePicture(kPicture, platform::Color::redColor());
  MZKeyChainController::sharedInstance()->setToken("tok");
  MZKeyChainController::putTeamWithName("店铺", 7, 1);
  launch();
  ASSERT_TRUE(shownPicture());
  EXPECT_FALSE(guide->presentedViewController()) << "the guide's pages wait under the splash";
  ui::advance(2.3);
  ASSERT_TRUE(guide->presentedViewController());
  // One more second lets the guide finish presenting the main interface, after which the splash
  // has been let go.
  ui::advance(1);
  EXPECT_FALSE(guide->splashViewController());
}

TEST(SplashImageService, TheCacheIsReplacedWholeAndEmptyInputsAreRefused) {
  mztest::ScriptedHttp http;
  std::optional<platform::Error> refused;
  // An empty version is refused before anything is sent. The callback has already run when the
  // call returns, which is why refused can be checked without settling first.
  EXPECT_FALSE(MZSplashImageService::getSplashImageWithVersion(
      "", 375, 667, {[&](platform::Result<MZSplashImageModel> r) { refused = r.error(); }, "splash"}));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code, PLServiceError::kArgumentError);
  EXPECT_TRUE(http->requests().empty());

  http->on("GET", shelltest::kSplashPath).json(advertisement("", false));
  // A width of 0 is left out of the request rather than sent as "0", while the valid height still
  // goes along.
  MZSplashImageService::getSplashImageWithVersion("2.1", 0, 667, {[](auto) {}, "splash"});
  mztest::settle();
  const auto sent = http->requests().back().parameters();
  EXPECT_FALSE(sent.contains("screen_width"));
  EXPECT_EQ(sent.at("screen_height"), "667");

  EXPECT_FALSE(MZSplashImageService::cachePathWithURLStr(""));
  ASSERT_TRUE(MZSplashImageService::cacheSplashImage(platform::Image::withColor(platform::Color::redColor(), {2, 2}), "http://a/1.png"));
  // Taken before the second picture is cached, because that deletes this file: the cache holds one
  // picture at a time.
  const auto first = *MZSplashImageService::cachePathWithURLStr("http://a/1.png");
  ASSERT_TRUE(MZSplashImageService::cacheSplashImage(platform::Image::withColor(platform::Color::black(), {2, 2}), "http://a/2.png"));
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_EQ(MZSplashImageService::cachedURL(), "http://a/2.png");
  ASSERT_TRUE(MZSplashImageService::cachedSplashImage());

  // A folder that cannot be made leaves the old picture and its address alone.
  const auto folder = platform::AppPaths::caches() / "SplashImage";
  // A plain file under the folder's name makes creating the folder fail. The old picture went with
  // the folder, so the remembered address is what can still be checked: it must not move to 3.png
  // when nothing was stored.
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(platform::writeFileAtomically(folder, "a file where the folder goes"));
  EXPECT_FALSE(MZSplashImageService::cacheSplashImage(platform::Image::withColor(platform::Color::black(), {2, 2}), "http://a/3.png"));
  EXPECT_EQ(MZSplashImageService::cachedURL(), "http://a/2.png");
}
