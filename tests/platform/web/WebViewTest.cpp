/*
 * Drives a web view through loading, refusing, failing, stopping, going back and running scripts,
 * in many tests against a loopback server. Loading is asynchronous: a test starts a load, waits in
 * settle until isLoading is false, and then reads the document, the address or the delegate's log.
 * The fixture gives each test a fresh view and a recorder whose lines keep the order of the calls.
 * Two tests do without the fixture: one resolves addresses without a view, the other measures
 * where text is drawn in a window.
 */
#include <gtest/gtest.h>

#include <future>

#include "tests/support/TestEnvironment.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/web/WebView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenPicture.h"
#include "platform/ui/View.h"
#include "tests/support/ui/UIDriver.h"
#include "tests/support/http/TestPlatformServer.h"

using platform::WebView;
using platform::WebViewNavigationType;

namespace {

// Records what the web view tells its delegate; refuses addresses it is told to.
class Recorder : public platform::WebViewDelegate {
 public:
  std::vector<std::string> log;
  std::vector<std::string> refuse;
  bool webViewShouldStartLoadWithRequest(WebView&, const platform::HttpRequest& request,
                                         WebViewNavigationType type) override {
    // The number is the navigation type: 5 is Other, which loads started from code carry, and 0 is
    // what receiveNavigation uses when no type is given.
    log.push_back("should " + request.url + " " + std::to_string(static_cast<int>(type)));
    return std::find(refuse.begin(), refuse.end(), request.url) == refuse.end();
  }
  void webViewDidStartLoad(WebView&) override { log.push_back("start"); }
  void webViewDidFinishLoad(WebView& view) override { log.push_back("finish " + view.requestURL()); }
  void webViewDidFailLoadWithError(WebView&, const platform::Error& error) override {
    log.push_back("fail " + std::to_string(error.code));
  }
};

struct WebViewFixture : ::testing::Test {
  std::shared_ptr<WebView> view = std::make_shared<WebView>();
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  void SetUp() override { view->setDelegate(recorder); }
  // True at once when nothing is loading, so start the load first; false when runUntil gives up
  // before the load ends.
  bool settle() {
    return mztest::runUntil([&] { return !view->isLoading(); });
  }
};

}  // namespace

TEST_F(WebViewFixture, LoadsAPageFromALoopbackServerWithTheRegisteredUserAgent) {
  mztest::TestPlatformServer server;
  server.replyRaw("/v2/page", 200, "text/html; charset=utf-8",
                  "<title>Shop</title><link href='/icon.png'><p>Hello</p><a href='second'>Second</a>");
  server.replyRaw("/v2/second", 200, "text/html", "<title>Two</title>");
  WebView::registerDefaultUserAgent("Agent pelora_xsm_ios/4.0.0");
  platform::HttpRequest request;
  request.url = server.baseUrl() + "/v2/page";
  view->loadRequest(request);
  EXPECT_TRUE(view->isLoading());
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorder->log, (std::vector<std::string>{"should " + request.url + " 5", "start", "finish " + request.url}));
  EXPECT_EQ(server.requests().at(0).headers.at("User-Agent"), "Agent pelora_xsm_ios/4.0.0");
  EXPECT_EQ(view->document().title(), "Shop");
  EXPECT_EQ(view->displayedText(), "Hello\nSecond");
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "Shop");
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("navigator.userAgent"), "Agent pelora_xsm_ios/4.0.0");
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.getElementsByTagName('link')[0].href"),
            server.baseUrl() + "/icon.png");
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("location.href"), request.url);

  // Index 0 is the anchor: the head's link element is not counted. Its relative address second
  // replaces page, giving /v2/second.
  ASSERT_TRUE(view->clickLink(0));
  ASSERT_TRUE(settle());
  EXPECT_EQ(view->requestURL(), server.baseUrl() + "/v2/second");
  EXPECT_TRUE(view->canGoBack());
  view->goBack();
  ASSERT_TRUE(settle());
  // Going back moves within the history instead of adding to it: the first page has nothing before
  // it and the second still ahead.
  EXPECT_EQ(view->requestURL(), request.url);
  EXPECT_FALSE(view->canGoBack());
  EXPECT_TRUE(view->canGoForward());
}

TEST_F(WebViewFixture, PagesPastTheSizeBoundFailAndDeepOnesAreReadUpToTheNestingBound) {
  mztest::TestPlatformServer server;
  const std::string large(WebView::kMaximumPageSize + 1, 'x');
  server.replyRaw("/large", 200, "text/html", large);
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += "<div>";
  server.replyRaw("/deep", 200, "text/html", deep + "bottom");
  // The title markup is 19 characters long (7 + 4 + 8), so with the spaces the page is exactly
  // kMaximumPageSize bytes: a page at the bound itself still loads.
  const std::string fits = "<title>Fits</title>" + std::string(WebView::kMaximumPageSize - 19, ' ');
  server.replyRaw("/fits", 200, "text/html", fits);

  platform::HttpRequest request;
  request.url = server.baseUrl() + "/large";
  view->loadRequest(request);
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorder->log.back(), "fail " + std::to_string(WebView::kPageTooLarge));
  view->loadHTMLString(large, "http://127.0.0.1/given");
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorder->log.back(), "fail " + std::to_string(WebView::kPageTooLarge));

  request.url = server.baseUrl() + "/fits";
  view->loadRequest(request);
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorder->log.back(), "finish " + request.url);
  EXPECT_EQ(view->document().title(), "Fits");

  request.url = server.baseUrl() + "/deep";
  view->loadRequest(request);
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorder->log.back(), "finish " + request.url);
  // Depth does not fail the load. Of the 20000 nested divs just those up to the bound come out, so
  // their count cannot pass kMaximumNesting.
  const auto divs = view->document().elementsByTagName("div").size();
  EXPECT_GT(divs, 0u);
  EXPECT_LE(divs, platform::HtmlDocument::kMaximumNesting);
}

TEST_F(WebViewFixture, PagesFromTheNetworkAreReadOffTheMainLoop) {
  mztest::TestPlatformServer server;
  server.replyRaw("/page", 200, "text/html", "<title>Read</title>");
  platform::HttpRequest request;
  request.url = server.baseUrl() + "/page";
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "stopped while read" : "read");
    view->loadHTMLString("<title>Before</title>");
    ASSERT_TRUE(settle());
    // The reading queue is held: the main loop goes on turning, the load stays unfinished.
    std::promise<void> release;
    // Blocks the reading queue until set_value below. The shared future can be copied, so the
    // lambda that holds it can be copied too.
    WebView::pageReadingQueue().async([held = release.get_future().share()] { held.wait(); });
    view->loadRequest(request);
    // Expected to use up the half second: turning the main loop is not enough to finish while the
    // queue waits.
    EXPECT_FALSE(mztest::runUntil([&] { return !view->isLoading(); }, std::chrono::milliseconds(500)));
    EXPECT_EQ(view->document().title(), "Before");
    // Reading is still held back here, so the stop must make a result that arrives later be
    // dropped.
    if (stopped) view->stopLoading();
    release.set_value();
    ASSERT_TRUE(settle());
    // First the queues run dry, then the main loop takes what they handed to it. Without both
    // steps a late result could arrive after the checks and go unnoticed.
    platform::DispatchQueue::drainAll();
    platform::RunLoop::main().runPending();
    EXPECT_EQ(view->document().title(), stopped ? "Before" : "Read");
    EXPECT_EQ(recorder->log.back(), stopped ? "start" : "finish " + request.url);
  }
}

TEST_F(WebViewFixture, TheStoredUserAgentWinsOverTheRegisteredOne) {
  // Holds only if nothing is registered or stored yet, so settings from earlier tests must be
  // gone. Each later step adds a source that outranks the one before: platform, registered,
  // stored.
  EXPECT_EQ(WebView::userAgent(), WebView::platformUserAgent());
  WebView::registerDefaultUserAgent("registered");
  EXPECT_EQ(WebView::userAgent(), "registered");
  platform::UserDefaults::standard().set("UserAgent", "stored");
  EXPECT_EQ(WebView::userAgent(), "stored");
}

TEST_F(WebViewFixture, FailuresReachTheDelegateAndKeepTheShownPage) {
  mztest::TestPlatformServer server;
  server.replyRaw("/missing", 404, "text/html", "<p>no</p>");
  server.endless("/endless", "text/html");
  view->loadHTMLString("<title>Kept</title>", "http://127.0.0.1/kept");
  ASSERT_TRUE(settle());
  platform::HttpRequest request;
  request.url = server.baseUrl() + "/missing";
  view->loadRequest(request);
  ASSERT_TRUE(settle());
  // A page without end is cut off at its bound rather than filling the disk.
  request.url = server.baseUrl() + "/endless";
  view->loadRequest(request);
  ASSERT_TRUE(settle());
  view->receiveNavigation("mailto:someone@example.com");
  ASSERT_TRUE(settle());
  request.url = "http://127.0.0.1:1/closed";
  view->loadRequest(request);
  ASSERT_TRUE(settle());
  std::vector<std::string> fails;
  for (const auto& line : recorder->log) {
    // rfind with position 0 matches at the start of the line alone, so an address containing fail
    // is not picked up.
    if (line.rfind("fail", 0) == 0) fails.push_back(line);
  }
  // In order: the 404 answer, the endless page, the mailto scheme the view cannot load, and the
  // closed port.
  EXPECT_EQ(fails, (std::vector<std::string>{"fail -1011", "fail -1103", "fail -1002", "fail -1004"}));
  EXPECT_EQ(view->requestURL(), "http://127.0.0.1/kept");
  EXPECT_EQ(view->document().title(), "Kept");
}

TEST_F(WebViewFixture, RefusedNavigationsLeaveThePageAndAcceptedOnesLoad) {
  view->loadHTMLString("<a href='#top'>x</a>", "http://127.0.0.1/page");
  ASSERT_TRUE(settle());
  recorder->refuse = {"about:blank", "pelorajs://doAction?action=back"};
  recorder->log.clear();
  view->receiveNavigation("about:blank", WebViewNavigationType::Other);
  view->receiveNavigation("pelorajs://doAction?action=back");
  // A refusal is settled inside the call, hence no wait before this check and no start line in the
  // log.
  EXPECT_FALSE(view->isLoading());
  EXPECT_EQ(recorder->log, (std::vector<std::string>{"should about:blank 5", "should pelorajs://doAction?action=back 0"}));
  recorder->refuse.clear();
  view->receiveNavigation("about:blank", WebViewNavigationType::Other);
  ASSERT_TRUE(settle());
  EXPECT_EQ(view->requestURL(), "about:blank");
}

TEST_F(WebViewFixture, StopAndReloadFollowTheShownPage) {
  mztest::TestPlatformServer server;
  server.stall("/slow");
  server.replyRaw("/fast", 200, "text/html", "<title>Fast</title>");
  platform::HttpRequest request;
  request.url = server.baseUrl() + "/slow";
  view->loadRequest(request);
  EXPECT_TRUE(view->isLoading());
  view->stopLoading();
  EXPECT_FALSE(view->isLoading());
  request.url = server.baseUrl() + "/fast";
  view->loadRequest(request);
  ASSERT_TRUE(settle());
  view->reload();
  EXPECT_TRUE(view->isLoading());
  ASSERT_TRUE(settle());
  std::size_t fastLoads = 0;
  for (const auto& seen : server.requests()) fastLoads += seen.path == "/fast";
  EXPECT_EQ(fastLoads, 2u);
  // The stopped load left no entry behind either.
  EXPECT_FALSE(view->canGoBack());  // a reload is no new history entry
  EXPECT_EQ(recorder->log.back(), "finish " + request.url);
}

TEST_F(WebViewFixture, ThePageRecordsTheEventsStatementsDispatch) {
  view->loadHTMLString("<title>T</title>", "http://127.0.0.1/p");
  ASSERT_TRUE(settle());
  // The event is built in the page's script and kept for native code: data, a field the script
  // added itself, arrives as JSON in fields.
  ASSERT_TRUE(view->evaluateJavaScript(
      "var e = document.createEvent('Events'); e.initEvent('dataReady', true, false); e.data = {a: 'b c'};"
      "document.dispatchEvent(e); window.flag = 1.1"));
  ASSERT_EQ(view->receivedEvents().size(), 1u);
  const auto& event = view->receivedEvents()[0];
  EXPECT_EQ(event.target, "document");
  EXPECT_EQ(event.type, "dataReady");
  EXPECT_EQ(event.fields["data"], (nlohmann::json{{"a", "b c"}}));
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("window.flag"), "1.1");
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title = 'New'; document.title"), "New");
  EXPECT_FALSE(view->evaluateJavaScript("document.dispatchEvent('x')"));
  // This form turns an error into empty text, while evaluateJavaScript reports it.
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("broken("), "");

  view->reload();  // a new page starts with a new page object
  ASSERT_TRUE(settle());
  EXPECT_TRUE(view->receivedEvents().empty());
  // String() is needed: a bare undefined would come back as empty text, just like a failed
  // statement.
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("String(window.flag)"), "undefined");
}

TEST_F(WebViewFixture, StatementsAndPageScriptsThatNeverEndAreStoppedAndThePageGoesOn) {
  view->setScriptLimits({std::chrono::milliseconds(200), std::size_t{64} << 20});
  view->setRunsPageScripts(true);
  view->loadHTMLString("<title>T</title><script>var before = 1;</script><script>while (true) {}</script>"
                       "<script>var after = 1;</script>");
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorder->log.back(), "finish about:blank");
  // The second script is stopped after 200 ms and the third is not run, so before is a number and
  // after does not exist. typeof lets the statement name a missing variable without an error.
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("typeof before + ' ' + typeof after"), "number undefined");

  // Each with room on the other limit, so the one named is the one that stops it.
  struct Case {
    const char* statement;
    platform::ScriptLimits limits;
    std::int64_t code;
  } cases[] = {
      {"for (;;) { try { while (true) {} } catch (e) {} }", {std::chrono::milliseconds(200), std::size_t{64} << 20},
       platform::ScriptEngine::kTimeLimitExceeded},
      {"var list = []; while (true) list.push('item ' + list.length)", {std::chrono::seconds(60), std::size_t{8} << 20},
       platform::ScriptEngine::kMemoryLimitExceeded},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    view->setScriptLimits(c.limits);
    view->loadHTMLString("<title>T</title>");
    ASSERT_TRUE(settle());
    auto ran = view->evaluateJavaScript(c.statement);
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.error().code, c.code);
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString(c.statement), "");
    // Setting list to undefined releases what it held, so the next step has memory to work with;
    // in the looping case it just creates the name.
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("list = undefined; document.title"), "T");
  }
}

// A relative reference replaces the part after the last slash (c gives /a/c), a query keeps the
// path, a fragment keeps path and query, and two slashes take just the scheme from the base. The
// base's own fragment is dropped: ?x=1 gives b?x=1 without f. A reference with a scheme stands by
// itself, so the base may be empty.
TEST(WebViewResolveTest, ResolvesReferencesAgainstThePage) {
  struct Case {
    const char* base;
    const char* reference;
    const char* expected;
  } cases[] = {
      {"http://h:1/a/b?q#f", "c", "http://h:1/a/c"},
      {"http://h:1/a/b?q#f", "/c", "http://h:1/c"},
      {"http://h:1/a/b?q#f", "?x=1", "http://h:1/a/b?x=1"},
      {"http://h:1/a/b?q#f", "#top", "http://h:1/a/b?q#top"},
      {"https://h/a", "//o/p", "https://o/p"},
      {"http://h", "c", "http://h/c"},
      {"http://h/a", "pelorajs://doAction?action=back", "pelorajs://doAction?action=back"},
      {"http://h/a", "about:blank", "about:blank"},
      {"", "about:blank", "about:blank"},
  };
  for (const auto& c : cases) EXPECT_EQ(WebView::resolveURL(c.base, c.reference), c.expected) << c.reference;
}

namespace {

TEST_F(WebViewFixture, OwnPagesRunTheirScriptsAndNavigateThroughTheDelegate) {
  const std::string page =
      "<html><body><script>var seen = __parseHTML('<b>x</b>'); function go() { location.assign('callback://0/bold'); }"
      "</script><script>broken(</script><script>var second = 2;</script></body></html>";
  view->loadHTMLString(page);
  ASSERT_TRUE(settle());
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("typeof seen;"), "undefined");  // off by default

  // Scripts run during loading, so the same page has to be loaded again after the switch.
  view->setRunsPageScripts(true);
  view->loadHTMLString(page);
  ASSERT_TRUE(settle());
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("seen;"),
            R"([{"attrs":[],"children":[{"text":"x"}],"tag":"b"}])");
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("second;"), "2");  // a broken script stops only itself
  recorder->log.clear();
  recorder->refuse = {"callback://0/bold"};
  // location.assign just queues the request; runPending below brings it to the delegate, which
  // refuses it.
  view->stringByEvaluatingJavaScriptFromString("go();");
  EXPECT_TRUE(recorder->log.empty());  // not inside the running statement
  platform::RunLoop::main().runPending();
  EXPECT_EQ(recorder->log, std::vector<std::string>{"should callback://0/bold 5"});
  EXPECT_EQ(view->scrollView()->frame(), view->bounds());
}

}  // namespace

namespace {

// The shown text is drawn in the web view, a block a line in the page's body font, from the
// page's top: below what of the navigation bar lies over the web view when its screen insets its
// scroll views so, else 8 points inside its own top.
TEST(WebViewPictureTest, TheShownTextIsDrawnFromThePagesTopBelowTheBar) {
  using platform::Rect;
  constexpr double kBarsBottom = platform::Screen::kStatusBarHeight + platform::Screen::kNavigationBarHeight;
  struct Case {
    const char* name;
    double webTop;       // where the screen lays the web view in its view
    bool adjustsInsets;  // whether the screen insets its scroll views under the bars
    double firstLine;    // the first line's top in the window
  };
  // With the bar over the web view its text starts 8 points below the bar. Laid below the bar, the
  // web view needs no inset, and 8 points inside its own top is the same place in the window. With
  // insets off the text starts at 8, behind the bar.
  const std::vector<Case> cases = {
      {"laid under the bar", 0, true, kBarsBottom + 8},
      {"laid under the bar, one of a view's several parts", 0, true, kBarsBottom + 8},
      {"laid below the bar", kBarsBottom, true, kBarsBottom + 8},
      {"under the bar, insets off", 0, false, 8},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    auto screen = std::make_shared<platform::ViewController>();
    screen->setAutomaticallyAdjustsScrollViewInsets(c.adjustsInsets);
    auto nav = platform::NavigationController::make(screen);
    auto window = mztest::ui::showInWindow(nav);
    const Rect area = screen->view()->bounds();
    auto web = std::make_shared<WebView>(Rect(0, c.webTop, area.width(), area.height() - c.webTop));
    // The nested layout is picked by position, so the case it belongs to must stay second in the
    // list.
    if (i == 1) {
      // Nested in a view of its own, as an editor holds its page.
      auto holder = std::make_shared<platform::View>(area);
      holder->addSubview(web);
      // A small first part, so the web view is neither alone in the screen's view nor first in it.
      screen->view()->addSubview(std::make_shared<platform::View>(Rect(0, 0, 10, 10)));
      screen->view()->addSubview(holder);
    } else {
      screen->view()->addSubview(web);
    }
    web->loadHTMLString("<p>第一段</p><p>第二段</p>");
    ASSERT_TRUE(mztest::runUntil([&] { return !web->isLoading(); }));
    platform::screen::Drawing drawing;
    platform::screen::screenPicture(*window, &drawing);
    // Finds a text by the view that drew it and its full wording, and gives the top of its first
    // glyph. A text with no glyphs counts as not drawn; then the failure is noted and 0 returned,
    // so the checks below still run.
    auto topOf = [&](const std::string& text) {
      for (const auto& t : drawing.texts) {
        if (t.owner == web.get() && t.text == text && !t.glyphs.empty()) return t.glyphs.front().box.minY();
      }
      ADD_FAILURE() << text << " is not drawn";
      return 0.0;
    };
    const double first = topOf("第一段"), second = topOf("第二段");
    EXPECT_GE(first, c.firstLine);
    // The glyph may sit lower than its line's top, so it is allowed the line's height of 20
    // points; the distance between the two lines has to be exact.
    EXPECT_LT(first, c.firstLine + 20);
    EXPECT_EQ(second - first, 20) << "a block a line, 20 points high";
  }
}

}  // namespace
