/*
 * Tests the guide a signed-out user sees, where a strip of titles, scrolled sideways, decides
 * which of three picture views is shown, how far it is faded and which page dot is lit. The first
 * tests bring up the whole controller with guideAfterTheSplash and drag the titles. The later ones
 * build one picture view, add it to a parent and advance the time to follow its animation. Adding
 * the view is what starts the animation or the scaling, so frames kept for comparison are read
 * before that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>

#include "platform/ui/Screen.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/Window.h"
#include "shell/MZGuideViewController.h"
#include "shell/MZGuideViews.h"
#include "tests/shell/ShellCalls.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/http/ScriptedTransport.h"
#include "tests/support/ui/UIDriver.h"

namespace ui = mztest::ui;

namespace {

// The guide shown signed out, its splash ended without an advertisement.
std::shared_ptr<MZGuideViewController> guideAfterTheSplash(mztest::ScriptedHttp& http) {
  // The advertisement reply has to be scripted before the guide is shown, because showing it
  // starts the splash. The second that follows lets the splash end.
  shelltest::noAdvertisement(*http);
  auto guide = std::make_shared<MZGuideViewController>();
  ui::showInWindow(guide);
  ui::advance(1);
  mztest::settle();
  return guide;
}

}  // namespace

TEST(GuidePages, TheTitlesChooseThePictureAndItFadesBetweenPages) {
  mztest::ScriptedHttp http;
  auto guide = guideAfterTheSplash(http);
  ASSERT_TRUE(std::dynamic_pointer_cast<MZShowcaseView>(guide->showingView())) << "after the splash: page 0";

  // A page of titles is as wide as the screen, so an offset of W is page 1 and 2 * W is page 2.
  const double W = platform::Screen::main().bounds().size.width;
  struct Step {
    double offset;
    bool product;
    bool share;
  };
  // Both flags false stands for page 0, whose picture is neither of the two types. The last step
  // jumps from page 2 straight to page 0, passing over page 1.
  for (const auto& step : {Step{W, true, false}, Step{2 * W, false, true}, Step{0, false, false}}) {
    SCOPED_TRACE(step.offset);
    guide->titleScrollView()->drag({step.offset, 0});
    EXPECT_EQ(static_cast<bool>(std::dynamic_pointer_cast<MZGuidProductView>(guide->showingView())), step.product);
    EXPECT_EQ(static_cast<bool>(std::dynamic_pointer_cast<MZGuidShareView>(guide->showingView())), step.share);
    EXPECT_EQ(guide->pageControl()->currentPage(), static_cast<long>(step.offset / W));
    EXPECT_EQ(guide->showingView()->superview(), guide->view());
  }

  // Halfway to the next page the picture is half faded.
  auto shown = guide->showingView();
  guide->titleScrollView()->setContentOffset({W / 2, 0});
  EXPECT_DOUBLE_EQ(shown->alpha(), 0.5);

  // A page past the last changes nothing.
  guide->titleScrollView()->setContentOffset({3 * W, 0});
  // Called by hand to report the end of the scroll. Three widths would be page 3, one past the
  // last index, 2.
  guide->scrollViewDidEndDecelerating(*guide->titleScrollView());
  EXPECT_EQ(guide->showingView(), shown);
}

// Each page names what its picture shows in words a person reads under it, and the dot of the
// page shown stands out from the others on the guide's white ground.
TEST(GuidePages, EachPageSaysWhatItShowsAndItsDotStandsOut) {
  mztest::ScriptedHttp http;
  auto guide = guideAfterTheSplash(http);
  const double W = platform::Screen::main().bounds().size.width;
  const double dotsY = guide->pageControl()->frame().midY();
  const auto red = platform::Color::rgb255(255, 80, 80);
  const auto grey = platform::Color::rgb255(221, 221, 221);
  struct Page {
    const char* title;
    const char* words;
  };
  const std::vector<Page> pages = {
      {"随时随地管店铺", "商品、订单、客户、营销，一部手机全搞定"},
      {"轻松发布商品", "拍照上传，几步就能开卖"},
      {"一键分享推广", "分享到微信、QQ、QQ空间、朋友圈和微博"},
  };
  for (std::size_t shown = 0; shown < pages.size(); ++shown) {
    SCOPED_TRACE(shown);
    guide->titleScrollView()->drag({W * static_cast<double>(shown), 0});
    const auto text = platform::screen::ScreenText::capture().text();
    const auto image = guide->view()->renderImage(2);
    // Compares the screen with the words of all three pages, so text left over from another page
    // fails just as missing text does.
    for (std::size_t page = 0; page < pages.size(); ++page) {
      EXPECT_EQ(text.find(pages[page].title) != std::string::npos, page == shown) << pages[page].title;
      EXPECT_EQ(text.find(pages[page].words) != std::string::npos, page == shown) << pages[page].words;
      // The dots sit 16 points apart, centred on the screen. With W = 320 their centres are at
      // 144, 160 and 176, and since the image has two pixels per point the pixels read are at 288,
      // 320 and 352.
      const double dotX = W / 2 - 16 + 16 * static_cast<double>(page);
      EXPECT_EQ(image->pixel(static_cast<int>(dotX * 2), static_cast<int>(dotsY * 2)), page == shown ? red : grey) << page;
    }
  }
}

// Each page's picture is drawn once its pieces have come in: the area above the titles is not
// left blank, and the share page draws its lines in their own colour.
TEST(GuidePages, EachPageShowsItsPictureOnceItsPiecesHaveComeIn) {
  mztest::ScriptedHttp http;
  auto guide = guideAfterTheSplash(http);
  const double W = platform::Screen::main().bounds().size.width;
  const auto line = platform::Color::rgb255(189, 209, 224);
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    guide->titleScrollView()->drag({W * page, 0});
    // The pieces come in one after another, so the image is taken only after three seconds, when
    // they have had time to appear.
    ui::advance(3);
    const auto area = guide->showingView()->frame();
    const auto image = guide->view()->renderImage(2);
    std::set<std::uint32_t> colours;
    bool lineDrawn = false;
    // The frame is in points and the image has two pixels per point, hence the doubled bounds.
    // Only the rows of the picture are scanned, so the titles and dots cannot add colours.
    for (int y = static_cast<int>(area.minY() * 2); y < static_cast<int>(area.maxY() * 2); ++y) {
      for (int x = 0; x < static_cast<int>(area.maxX() * 2); ++x) {
        const auto c = image->pixel(x, y);
        // White is the guide's ground. A blank picture therefore leaves the set empty and fails
        // the check for three colours.
        if (c == platform::Color::whiteColor()) continue;
        // Packs the three components, scaled from 0..1 to 0..255, into one integer so that the set
        // counts distinct colours; pure red becomes 0xFF0000.
        colours.insert(static_cast<std::uint32_t>(c.red * 255) << 16 | static_cast<std::uint32_t>(c.green * 255) << 8 |
                       static_cast<std::uint32_t>(c.blue * 255));
        lineDrawn = lineDrawn || c == line;
      }
    }
    EXPECT_GE(colours.size(), 3u) << "the picture shows pieces of several colours";
    EXPECT_EQ(lineDrawn, page == 2);
  }
}

TEST(GuidePages, ProductPiecesStartOneAfterAnotherAndAMissingPieceAddsNoDelay) {
  struct Case {
    std::vector<long> tags;
    double lastStart;
  };
  // lastStart is when the last piece present begins. One piece starts at 0.25 s; with tags 1 and 3
  // the second starts 0.235 s later, with no wait for the absent tag 2. With eight pieces the
  // seven gaps average about 0.206 s, so they are not all equal.
  for (const auto& c : {Case{{1, 2, 3, 4, 5, 6, 7, 8}, 1.689}, Case{{1, 3}, 0.485}, Case{{1}, 0.25}}) {
    SCOPED_TRACE(c.tags.size());
    auto page = MZGuidProductView::make({0, 0, 320, 320}, c.tags);
    // Read before the page has a parent, while the piece still lies in its final place.
    const auto before = page->viewWithTag(c.tags.back())->frame();
    auto holder = std::make_shared<platform::View>(platform::Rect{0, 0, 320, 480});
    holder->addSubview(page);
    // Once the page has been added, delay holds the start of the last piece, so advancing by it
    // below reaches all of them.
    EXPECT_NEAR(page->delay, c.lastStart, 0.001);
    ui::advance(page->delay);  // each piece changes once its delay has passed
    for (long tag : c.tags) EXPECT_EQ(page->viewWithTag(tag)->alpha(), 1) << tag;
    EXPECT_EQ(page->viewWithTag(c.tags.back())->frame(), before) << "slid back to its place";
  }
}

TEST(GuidePages, TheShowcasePopsEachIconOnceAndResetsWhenRemoved) {
  auto showcase = MZShowcaseView::make({0, 0, 320, 320});
  auto holder = std::make_shared<platform::View>(platform::Rect{0, 0, 320, 480});
  holder->addSubview(showcase);
  std::vector<long> tags;
  std::vector<double> delays;
  for (const auto& [tag, delay] : showcase->scheduled()) {
    tags.push_back(tag);
    delays.push_back(delay);
  }
  // Only the tags are sorted, to show that each of the nine is scheduled once whatever the order.
  // The delays keep the order of the schedule, because the checks below go by position.
  std::sort(tags.begin(), tags.end());
  EXPECT_EQ(tags, (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  ASSERT_EQ(delays.size(), 9u);
  EXPECT_NEAR(delays[1], 0.1, 0.001);
  // The gaps shrink slightly: 0.099 s up to here and 0.098 s to the next.
  EXPECT_NEAR(delays[2], 0.199, 0.001);
  EXPECT_NEAR(delays[3], 0.297, 0.001);
  ui::advance(*std::max_element(delays.begin(), delays.end()));  // each icon pops once its delay has passed
  EXPECT_EQ(showcase->viewWithTag(5)->alpha(), 1);
  showcase->removeFromSuperview();
  // Icon 5 was at alpha 1 just above, so the 0 found here comes from the removal.
  for (long tag = 1; tag <= 9; ++tag) EXPECT_EQ(showcase->viewWithTag(tag)->alpha(), 0) << tag;
}

TEST(GuidePages, ShareIconsPopOnlyAfterTheirLines) {
  ui::showInWindow(std::make_shared<platform::ViewController>());
  auto share = MZGuidShareView::make({0, 0, 320, 320});
  const auto iconFrame = share->viewWithTag(5)->frame();
  ui::keyWindow()->addSubview(share);
  EXPECT_EQ(share->goodImgView->alpha(), 1);
  // The goods fade takes 0.2 s; the first line then runs 0.25 + 0.5 s.
  ui::advance(0.2 + 0.74);
  EXPECT_EQ(share->viewWithTag(1)->alpha(), 0);
  ui::advance(0.02);
  EXPECT_EQ(share->viewWithTag(1)->alpha(), 1);
  ui::advance(1.2);
  EXPECT_EQ(share->viewWithTag(5)->alpha(), 1);
  EXPECT_EQ(share->viewWithTag(5)->frame(), iconFrame);
}

TEST(GuidePages, APictureScalesToTheScreenOnceKeepingItsCentre) {
  auto page = MZGuidProductView::make({10, 20, 100, 50}, {1});
  const auto piece = page->viewWithTag(1)->frame();
  // Set before the page is added, since the scaling happens at that moment.
  page->radio = 2;
  page->needKeepCenter = true;
  auto holder = std::make_shared<platform::View>(platform::Rect{0, 0, 320, 480});
  holder->addSubview(page);
  // The centre of {10, 20, 100, 50} is (60, 45). Doubled to 200 by 100 around it, the origin
  // becomes 60 - 100 = -40 and 45 - 50 = -5.
  EXPECT_EQ(page->frame(), (platform::Rect{-40, -5, 200, 100}));
  EXPECT_EQ(page->viewWithTag(1)->frame().size.width, piece.size.width * 2);
  // Adding the page a second time with radio still at 2 would give a width of 400 if the scaling
  // were repeated.
  page->removeFromSuperview();
  holder->addSubview(page);
  EXPECT_EQ(page->frame().size.width, 200) << "not scaled twice";
}
