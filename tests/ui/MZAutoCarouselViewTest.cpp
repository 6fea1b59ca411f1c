/*
 * Checks a banner that pages through pictures: its layout, its timed moves, its taps and where its
 * pictures come from. Setting the list builds the picture views and page dots, and starting the
 * timer makes the banner advance one page per interval. The two may come in either order, since
 * the banner remembers being started and keeps a run loop timer only while it has more than one
 * picture. The fixture replaces the image loader with a fake that records requests, and the clock
 * is moved by hand, so the tests read offsets, timer counts and recorded pages directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/FakeImageLoader.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZAutoCarouselView.h"

using namespace platform;

namespace {

const std::vector<std::string> kThree = {"https://img.example.com/a.jpg", "https://img.example.com/b.jpg",
                                         "https://img.example.com/c.jpg"};

struct Clicks : MZAutoCarouselViewDelegate {
  std::vector<unsigned long> pages;
  void autoCarouselView(MZAutoCarouselView&, unsigned long page) override { pages.push_back(page); }
};

struct CarouselFixture : ::testing::Test {
  // Members are built in declaration order, so the fake loader is in place before the banner
  // exists.
  std::shared_ptr<mztest::FakeImageLoader> loader = mztest::FakeImageLoader::install();
  std::shared_ptr<MZAutoCarouselView> banner = MZAutoCarouselView::initWithFrame(Rect(0, 0, 300, 150), 10);
  double offset() const { return banner->scrollView()->contentOffset().x; }
  // Searched afresh on every call, because a changed list replaces the image views.
  std::vector<std::shared_ptr<ImageView>> pictures() const { return findViews<ImageView>(banner->scrollView()); }
};

}  // namespace

TEST_F(CarouselFixture, PartsAndPages) {
  // The second argument of initWithFrame adds a strip below the pictures: 150 + 10 = 160. The
  // scroll view keeps the 150, and the two hairlines bound the picture area, one ending at 150 and
  // one at the top. With 0 there are no hairlines.
  EXPECT_EQ(banner->frame(), Rect(0, 0, 300, 160));
  ASSERT_EQ(banner->layer().sublayers().size(), 2u);
  EXPECT_EQ(banner->layer().sublayers()[0]->frame(), Rect(0, 149.5, 300, 0.5));
  EXPECT_EQ(banner->layer().sublayers()[1]->frame(), Rect(0, 0, 300, 0.5));
  EXPECT_TRUE(MZAutoCarouselView::initWithFrame(Rect(0, 0, 300, 150), 0)->layer().sublayers().empty());
  // The dots take the lowest 15 points of the picture area, 150 - 15 = 135, and stay hidden until
  // there are several pictures.
  EXPECT_EQ(banner->pageControl()->frame(), Rect(0, 135, 300, 15));
  EXPECT_TRUE(banner->pageControl()->isHidden());

  banner->setImageArr(kThree);
  EXPECT_EQ(banner->scrollView()->frame(), Rect(0, 0, 300, 150));
  // Pages lie side by side at the banner's width: 3 * 300 = 900, with the third picture starting
  // at 2 * 300 = 600.
  EXPECT_EQ(banner->scrollView()->contentSize(), (Size{900, 150}));
  EXPECT_FALSE(banner->pageControl()->isHidden());
  EXPECT_EQ(banner->pageControl()->numberOfPages(), 3);
  ASSERT_EQ(pictures().size(), 3u);
  EXPECT_EQ(pictures()[2]->frame(), Rect(600, 0, 300, 150));
  EXPECT_EQ(pictures()[2]->contentMode(), ContentMode::ScaleAspectFill);

  banner->setImageArr({kThree[0]});
  EXPECT_TRUE(banner->pageControl()->isHidden()) << "one picture has no dots";
  EXPECT_EQ(pictures().size(), 1u);
}

TEST_F(CarouselFixture, EveryFiveSecondsOnePageOnAndBackToTheFirstAfterTheLast) {
  banner->setImageArr(kThree);
  banner->startTimer();
  std::vector<double> seen;
  for (int i = 0; i < 4; ++i) {
    mztest::ui::advance(MZAutoCarouselView::kInterval);
    seen.push_back(offset());
  }
  EXPECT_EQ(seen, (std::vector<double>{300, 600, 0, 300}));
  EXPECT_EQ(banner->pageControl()->currentPage(), 1);

  // A person left the banner half-way between the second and third picture.
  banner->scrollView()->setContentOffset({450, 0});
  // 450 is one and a half pages. The next move has to end on a page edge, so it goes to 600 and
  // neither to 750 nor round to 0.
  mztest::ui::advance(MZAutoCarouselView::kInterval);
  EXPECT_EQ(offset(), 600);

  banner->stopTimer();
  mztest::ui::advance(3 * MZAutoCarouselView::kInterval);
  EXPECT_EQ(offset(), 600);
}

TEST_F(CarouselFixture, OneOrNoPictureNeverMovesNorKeepsATimer) {
  for (const auto& list : {std::vector<std::string>{kThree[0]}, std::vector<std::string>{}}) {
    SCOPED_TRACE(list.size());
    banner->setImageArr(list);
    banner->startTimer();
    // isTimerRunning tells that the banner was started, not that a timer is pending; the count on
    // the next line shows the difference.
    EXPECT_TRUE(banner->isTimerRunning());
    EXPECT_EQ(RunLoop::main().pendingTimerCount(), 0u) << "nothing to show next wakes nobody";
    mztest::ui::advance(2 * MZAutoCarouselView::kInterval);
    EXPECT_EQ(offset(), 0);
    banner->stopTimer();
  }
}

TEST_F(CarouselFixture, AStartedBannerMovesOnceItsListGrowsAndRestsWhenItShrinks) {
  // The count covers the whole main run loop, not just this banner, so the checks rely on nothing
  // else having a timer pending.
  const auto timers = [] { return RunLoop::main().pendingTimerCount(); };
  // The overview starts its banners before their pictures come.
  banner->startTimer();
  EXPECT_EQ(timers(), 0u);
  banner->setImageArr(kThree);
  EXPECT_EQ(timers(), 1u);
  mztest::ui::advance(MZAutoCarouselView::kInterval + 1);  // the move's animation ended too
  EXPECT_EQ(offset(), 300);

  banner->setImageArr({kThree[1]});
  EXPECT_EQ(timers(), 0u);
  banner->setImageArr(kThree);
  EXPECT_EQ(timers(), 1u) << "still started: the grown list moves again";

  banner->stopTimer();
  EXPECT_FALSE(banner->isTimerRunning());
  banner->setImageArr({kThree[2], kThree[0]});
  EXPECT_EQ(timers(), 0u) << "a stopped banner stays still whatever it is given";
}

TEST_F(CarouselFixture, TheSameListKeepsPageAndTimerAnotherOrderRebuilds) {
  banner->setImageArr(kThree);
  banner->startTimer();
  mztest::ui::advance(MZAutoCarouselView::kInterval);
  // Holding the old views also keeps them alive, so a rebuilt view cannot land on the same address
  // and pass for the old one.
  const auto before = pictures();
  // A copy is passed, so the lists must be compared by content. Equal content leaves views, offset
  // and timer alone.
  banner->setImageArr(std::vector<std::string>(kThree));
  EXPECT_EQ(pictures(), before);
  EXPECT_EQ(offset(), 300);
  EXPECT_TRUE(banner->isTimerRunning());

  // The same three addresses in reverse order count as a new list.
  banner->setImageArr({kThree[2], kThree[1], kThree[0]});
  EXPECT_NE(pictures()[0], before[0]);
  EXPECT_EQ(banner->pageControl()->currentPage(), 1) << "the page is not reset by a rebuild";
}

TEST_F(CarouselFixture, ATapReportsThePictureUnderIt) {
  auto clicks = std::make_shared<Clicks>();
  banner->setDelegate(clicks);
  banner->setImageArr(kThree);
  banner->scrollView()->setContentOffset({600, 0});
  EXPECT_TRUE(mztest::ui::tapView(*banner->scrollView()));
  banner->scrollView()->setContentOffset({0, 0});
  EXPECT_TRUE(mztest::ui::tapView(*banner->scrollView()));
  // The page follows from the offset at the time of the tap: 600 / 300 = 2, then 0.
  EXPECT_EQ(clicks->pages, (std::vector<unsigned long>{2, 0}));
}

TEST_F(CarouselFixture, WebAddressesLoadRemotelyAndOtherTextsAreFiles) {
  const auto file = AppPaths::home() / "banner.png";
  auto png = ImageCodec::encodePNG(Image(4, 2, 1, Color::redColor()));
  ASSERT_TRUE(png.ok());
  ASSERT_TRUE(writeFileAtomically(file, *png).ok());
  const auto damaged = AppPaths::home() / "damaged.png";
  // The first half of a valid PNG: the file exists and starts correctly but cannot be decoded in
  // full.
  ASSERT_TRUE(writeFileAtomically(damaged, png->substr(0, png->size() / 2)).ok());
  banner->setImageArr({"http://img.example.com/a.jpg", "https://img.example.com/b.jpg", file.string(),
                       (AppPaths::home() / "missing.png").string(), "httpx-not-a-file", damaged.string()});
  // The text "httpx-not-a-file" goes to the loader although it is no web address, because its
  // beginning decides. The three paths never reach the loader.
  EXPECT_EQ(loader->requests(), (std::vector<std::string>{"http://img.example.com/a.jpg", "https://img.example.com/b.jpg",
                                                          "httpx-not-a-file"}));
  auto pics = pictures();
  // Every entry gets its image view, even when its picture cannot be read, so page numbers keep
  // matching the list.
  ASSERT_EQ(pics.size(), 6u);
  ASSERT_TRUE(pics[2]->image());
  EXPECT_EQ(pics[2]->image()->pixelWidth(), 4);
  EXPECT_FALSE(pics[3]->image()) << "a missing file shows nothing";
  EXPECT_FALSE(pics[5]->image()) << "nor does a damaged one";
}

TEST_F(CarouselFixture, ADroppedBannerStopsMoving) {
  banner->setImageArr(kThree);
  banner->startTimer();
  std::weak_ptr<MZAutoCarouselView> weak = banner;
  // This must release the last reference: a timer holding the banner strongly would keep it alive,
  // and moving, for good.
  banner.reset();
  EXPECT_TRUE(weak.expired());
  mztest::ui::advance(2 * MZAutoCarouselView::kInterval);
  EXPECT_EQ(RunLoop::main().pendingTimerCount(), 0u);
}

TEST_F(CarouselFixture, OnlyThePictureInViewIsDrawnTheOthersStayInsideTheBanner) {
  // The overview lays its head banner 10 points in from the row's edges: the pictures beside the
  // one in view must not show in that margin.
  auto row = std::make_shared<View>(Rect(0, 0, 320, 170));
  row->setBackgroundColor(Color::whiteColor());
  auto inset = MZAutoCarouselView::initWithFrame(Rect(10, 10, 300, 150), 0);
  row->addSubview(inset);
  inset->setImageArr(kThree);
  const auto pics = findViews<ImageView>(inset->scrollView());
  ASSERT_EQ(pics.size(), 3u);
  for (const auto& p : pics) {
    p->setImage(nullptr);  // not loaded yet: each shows its fill
    p->setBackgroundColor(Color::redColor());
  }
  pics[1]->setBackgroundColor(Color::rgb(0, 0, 1));
  // Picture 1 now covers x from 10 to 310 in the row. Without clipping, picture 0 would fill the
  // margin up to 10 and picture 2 the one from 310, which is where x = 3 and x = 316 are sampled.
  inset->scrollView()->setContentOffset({300, 0});

  auto image = row->renderImage(1);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixel(160, 80), Color::rgb(0, 0, 1)) << "the picture in view";
  for (int x : {3, 316}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(image->pixel(x, 80), Color::whiteColor()) << "the margin beside the banner";
  }
}
