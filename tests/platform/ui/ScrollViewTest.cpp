/*
 * Drives a scroll view with simulated drags and a simulated clock, then checks the resulting
 * offsets and who was told of them. A recording delegate turns each callback into a word in a log,
 * so one comparison covers both which reports came and their order. Observers and the refresh
 * control's action are counted beside it. Steps within a test share one scroll view, so each
 * starts from the offset and state the step before left.
 */
#include <gtest/gtest.h>

#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScrollView.h"
#include "tests/support/ui/UIDriver.h"

using namespace platform;

namespace {
// Logs only the vertical offset, cut to a whole number, so sideways paging shows up as "scroll 0"
// and its test looks at the offset itself.
struct Recorder : ScrollViewDelegate {
  std::vector<std::string> log;
  void scrollViewDidScroll(ScrollView& s) override { log.push_back("scroll " + std::to_string(int(s.contentOffset().y))); }
  void scrollViewWillBeginDragging(ScrollView&) override { log.push_back("begin"); }
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override { log.push_back(decelerate ? "end+" : "end"); }
  void scrollViewDidEndDecelerating(ScrollView&) override { log.push_back("stop"); }
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { log.push_back("animated"); }
};
}  // namespace

TEST(ScrollViewTest, DraggingReportsToTheDelegateAndObservers) {
  auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 320, 600));
  auto rec = std::make_shared<Recorder>();
  scroll->setScrollDelegate(rec);
  std::vector<ScrollView::Property> seen;
  const auto id = scroll->addObserver([&](ScrollView&, ScrollView::Property p) { seen.push_back(p); });
  scroll->setContentSize({320, 1000});
  scroll->beginDragging();
  EXPECT_TRUE(scroll->isDragging());
  // One point past the end: the content springs back when the finger lifts, and observers see it.
  scroll->dragTo({0, 401});
  scroll->endDragging();
  // The last offset is 1000 - 600 = 400. The spring back is reported after the drag's end, and
  // that end announces no deceleration.
  EXPECT_EQ(rec->log, (std::vector<std::string>{"begin", "scroll 401", "end", "scroll 400"}));
  EXPECT_EQ(seen, (std::vector<ScrollView::Property>{ScrollView::Property::ContentSize, ScrollView::Property::ContentOffset,
                                                     ScrollView::Property::ContentOffset}));
  EXPECT_EQ(scroll->contentOffset().y, 400);
  scroll->removeObserver(id);
  scroll->setContentInset({0, 0, 40, 0});
  // The inset changed after the observer was removed, so the three entries must stand.
  EXPECT_EQ(seen.size(), 3u);
  rec->log.clear();
  scroll->setContentOffset({0, 0}, true);
  // The end of the animation is reported once its whole duration has passed.
  mztest::ui::advance(ScrollView::kScrollAnimationDuration);
  EXPECT_EQ(rec->log, (std::vector<std::string>{"scroll 0", "animated"}));
  scroll->setScrollEnabled(false);
  scroll->drag({0, 100});
  EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST(ScrollViewTest, PagingSnapsToTheNearestWholePage) {
  auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 320, 200));
  auto rec = std::make_shared<Recorder>();
  scroll->setScrollDelegate(rec);
  scroll->setPagingEnabled(true);
  scroll->setContentSize({960, 200});
  struct Case {
    double dragTo, page;
  };
  // Pages are 320 wide: 100 is under half a page and falls back to 0, 170 is over half and goes on
  // to 320. 900 lies past the last offset, 960 - 320 = 640, and -50 before the first, so both stop
  // at the ends.
  for (const auto& c : std::vector<Case>{{100, 0}, {170, 320}, {900, 640}, {-50, 0}}) {
    SCOPED_TRACE(c.dragTo);
    scroll->drag({c.dragTo, 0});
    EXPECT_EQ(scroll->contentOffset().x, c.page);
  }
  EXPECT_EQ(rec->log.back(), "stop");
}

TEST(ScrollViewTest, PullingPastTheDistanceStartsARefreshOnce) {
  auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 320, 500));
  auto refresh = std::make_shared<RefreshControl>();
  scroll->setRefreshControl(refresh);
  EXPECT_EQ(refresh->superview(), scroll);
  int pulls = 0;
  refresh->addAction(kValueChanged, [&](Control&) { ++pulls; });
  scroll->drag({0, -50});
  EXPECT_EQ(pulls, 0);
  scroll->drag({0, -64});
  EXPECT_EQ(pulls, 1);
  EXPECT_TRUE(refresh->isRefreshing());
  // The refresh from the 64-point pull is still running, so even a longer pull must not report
  // again.
  scroll->drag({0, -100});
  EXPECT_EQ(pulls, 1);
  refresh->endRefreshing();
  refresh->beginRefreshing();  // the program's own start reports nothing
  EXPECT_EQ(pulls, 1);
}
