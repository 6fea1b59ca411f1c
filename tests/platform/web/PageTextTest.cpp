/*
 * Loads a page into a web view on a shown screen, captures the screen as text, and taps links
 * found in that capture. A tap goes through the web view to the delegate, which records the
 * address and refuses it, so the first page stays in place for the second tap. At the end another
 * page is loaded and an element from the old capture is tapped again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ScreenText.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebView.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"

namespace {

using platform::screen::ScreenElement;
using platform::screen::ScreenText;

// Lets the pages the test loads in and records every link followed, refusing it, as a page screen
// decides on the pages it shows.
class Navigations : public platform::WebViewDelegate {
 public:
  std::vector<std::pair<std::string, platform::WebViewNavigationType>> asked;
  bool webViewShouldStartLoadWithRequest(platform::WebView&, const platform::HttpRequest& request,
                                         platform::WebViewNavigationType type) override {
    // Loads started by the test pass unrecorded, so asked counts followed links alone.
    if (type != platform::WebViewNavigationType::LinkClicked) return true;
    asked.emplace_back(request.url, type);
    return false;
  }
};

}  // namespace

TEST(PageText, APageReadsAsItsTitleTextAndLinksAndATapFollowsALinkThroughThePagesDelegate) {
  auto screen = std::make_shared<platform::ViewController>();
  auto page = std::make_shared<platform::WebView>(platform::Rect(0, 0, 320, 480));
  auto navigations = std::make_shared<Navigations>();
  page->setDelegate(navigations);
  screen->view()->addSubview(page);
  mztest::ui::showInWindow(screen);
  page->loadHTMLString(
      "<title>余额充值</title><p>店铺余额不足</p><p><a href='/v2/pay'>立即充值</a> <a href='pelorajs://doAction?action=Refresh_Payment_Success'></a></p>",
      "http://127.0.0.1/v2/recharge");
  mztest::settle();

  const auto shown = ScreenText::capture();
  const std::string text = shown.text();
  EXPECT_TRUE(shown.contains("page: 余额充值")) << text;
  EXPECT_TRUE(shown.contains("店铺余额不足")) << text;
  EXPECT_TRUE(shown.contains("links: [1 立即充值] [2 (link)]")) << text;

  const ScreenElement* pay = shown.find("立即充值");
  ASSERT_TRUE(pay);
  EXPECT_EQ(pay->kind, ScreenElement::Kind::Link);
  ASSERT_TRUE(platform::screen::tap(*pay));
  // The second link has no text: it is shown as (link) and found by its number in the list.
  const ScreenElement* bridge = shown.find("2");
  ASSERT_TRUE(bridge);
  ASSERT_TRUE(platform::screen::tap(*bridge));
  mztest::settle();
  // Read after settling, so both taps have reached the delegate, in the order they were made.
  ASSERT_EQ(navigations->asked.size(), 2u);
  EXPECT_EQ(navigations->asked[0].first, "http://127.0.0.1/v2/pay") << "resolved against the page";
  EXPECT_EQ(navigations->asked[0].second, platform::WebViewNavigationType::LinkClicked);
  EXPECT_EQ(navigations->asked[1].first, "pelorajs://doAction?action=Refresh_Payment_Success");

  // A link no longer on the page (the page changed since it was read) is refused, not guessed.
  page->loadHTMLString("<title>空</title>", "http://127.0.0.1/v2/empty");
  mztest::settle();
  // pay still describes link 1 of the first page, while the page now shown has none.
  EXPECT_FALSE(platform::screen::tap(*pay));
}
