/*
 * Drives the load-more control of a scroll view through drags, releases and direct triggers, and
 * counts how often its handler runs. Dragging past the edge moves the control from Stopped to
 * Triggered; the first offset change after the finger lifts moves it to Loading and calls the
 * handler; stopAnimating() brings it back to Stopped. Showing the control also adds its 40 points
 * to the list's inset, and several tests check that hiding gives back exactly what the list had.
 * The last test runs the whole cycle on a table filled page by page.
 */
#include <gtest/gtest.h>

#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/ArrayDataSource.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

using namespace platform;

namespace {

constexpr auto kTop = TrelInfiniteScrollingPositionTop;
constexpr auto kBottom = TrelInfiniteScrollingPositionBottom;

// A 600-point list of 1000 points of content, in a window.
struct LoadMoreFixture : ::testing::Test {
  std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
  std::shared_ptr<ScrollView> list = std::make_shared<ScrollView>(Rect(0, 0, 320, 600));
  int loads = 0;

  void SetUp() override {
    mztest::ui::showInWindow(screen);
    screen->view()->addSubview(list);
    // The bottom edge lies at offset 1000 - 600 = 400; the offsets in the tests are chosen around
    // that number.
    list->setContentSize({320, 1000});
  }
  // The handler counts into the fixture's loads, so a test that replaces list still adds to the
  // same counter.
  std::shared_ptr<TrelInfiniteScrollingView> add(TrelInfiniteScrollingPosition position, bool enable = true) {
    addInfiniteScrollingWithActionHandler(
        *list, [this] { ++loads; }, position);
    auto control = infiniteScrollingViewForPosition(*list, position);
    if (control) control->setEnabled(enable);
    return control;
  }
  // A finger drags the list through the given offsets and stays down.
  void dragThrough(std::initializer_list<double> offsets) {
    // A second call during the same drag goes on with it instead of starting a new one.
    if (!list->isDragging()) list->beginDragging();
    for (double y : offsets) list->dragTo({0, y});
  }
  // The finger lifts and the list coasts on to `settle`, as it does after a drag.
  void letGo(double settle) {
    list->endDragging();
    // This offset change is what starts the load. Lifting the finger alone leaves the control
    // Triggered.
    list->setContentOffset({0, settle});
  }
  // The loader has one shared indicator, and a view has one parent, so its parent tells which
  // control is showing it; null means it is not in use.
  static std::shared_ptr<View> loadingIndicatorParent() {
    return MZViewControllerLoader::sharedInstance().loadingIndicator()->superview();
  }
};

}  // namespace

TEST_F(LoadMoreFixture, ScrollingPastTheBottomAndLettingGoLoadsOnce) {
  auto control = add(kBottom);
  dragThrough({300, 401});
  EXPECT_EQ(control->state(), TrelInfiniteScrollingStateTriggered);
  // The finger is still down at 401, so the control is armed but nothing has been asked for yet.
  EXPECT_EQ(loads, 0);
  letGo(405);
  EXPECT_EQ(control->state(), TrelInfiniteScrollingStateLoading);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(loadingIndicatorParent(), control);
  EXPECT_EQ(MZViewControllerLoader::sharedInstance().loadingIndicator()->frame().y(), 4);

  // While loading, scrolling changes nothing.
  dragThrough({100, 450});
  letGo(420);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(control->state(), TrelInfiniteScrollingStateLoading);

  control->stopAnimating();
  EXPECT_EQ(control->state(), TrelInfiniteScrollingStateStopped);
  EXPECT_EQ(loadingIndicatorParent(), nullptr);
  // 430 is past the edge at 400, which arms the stopped control again for a second load.
  dragThrough({430});
  letGo(432);
  EXPECT_EQ(loads, 2);
}

// Both comparisons are strict. At the bottom 401 arms and 399 disarms, while exactly 400 keeps
// whatever state there was; at the top the same holds around 0 with the signs turned.
TEST_F(LoadMoreFixture, TheEdgeItselfNeitherTriggersNorStops) {
  struct Case {
    const char* name;
    TrelInfiniteScrollingPosition position;
    std::vector<double> path;
    TrelInfiniteScrollingState expected;
  };
  const std::vector<Case> cases{
      {"bottom: at the edge", kBottom, {400}, TrelInfiniteScrollingStateStopped},
      {"bottom: past it", kBottom, {401}, TrelInfiniteScrollingStateTriggered},
      {"bottom: past and back to the edge", kBottom, {401, 400}, TrelInfiniteScrollingStateTriggered},
      {"bottom: past and back above it", kBottom, {401, 399}, TrelInfiniteScrollingStateStopped},
      {"top: at the edge", kTop, {0}, TrelInfiniteScrollingStateStopped},
      {"top: pulled down", kTop, {-1}, TrelInfiniteScrollingStateTriggered},
      {"top: pulled down and back to 0", kTop, {-1, 0}, TrelInfiniteScrollingStateTriggered},
      {"top: pulled down and back into the content", kTop, {-1, 1}, TrelInfiniteScrollingStateStopped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new list, because adding a control to a list that has one keeps the old
    // control and its state.
    list = std::make_shared<ScrollView>(Rect(0, 0, 320, 600));
    screen->view()->addSubview(list);
    list->setContentSize({320, 1000});
    auto control = add(c.position);
    // Starts between the two edges, 0 and 400, so that the path alone decides the state.
    list->setContentOffset({0, 200});
    list->beginDragging();
    for (double y : c.path) list->dragTo({0, y});
    EXPECT_EQ(control->state(), c.expected);
    // No offset change follows the lift, so even the cases left Triggered do not load.
    list->endDragging();
    list->removeFromSuperview();
  }
  EXPECT_EQ(loads, 0);  // no finger ever lifted onto a moving list
}

TEST_F(LoadMoreFixture, ScrollingBackBeforeLettingGoLoadsNothing) {
  auto control = add(kBottom);
  dragThrough({401, 399});
  letGo(380);
  EXPECT_EQ(control->state(), TrelInfiniteScrollingStateStopped);
  EXPECT_EQ(loads, 0);
}

// Disabled means two things here: scrolling does not arm the control, and a direct trigger still
// shows the loading state but skips the handler.
TEST_F(LoadMoreFixture, ADisabledControlIgnoresScrollingAndATriggerLoadsWithoutTheHandler) {
  auto control = add(kBottom, false);
  dragThrough({500});
  letGo(450);
  EXPECT_EQ(control->state(), TrelInfiniteScrollingStateStopped);
  triggerInfiniteScrollingForPosition(*list, kBottom);
  EXPECT_EQ(control->state(), TrelInfiniteScrollingStateLoading);
  EXPECT_EQ(loadingIndicatorParent(), control);
  EXPECT_EQ(loads, 0);

  // Back to Stopped first, since a control that is already Loading would not start again.
  control->stopAnimating();
  control->setEnabled(true);
  triggerInfiniteScrollingForPosition(*list, kBottom);
  EXPECT_EQ(loads, 1);
}

// With 300 points of content in a 600-point list the bottom edge is at 300 - 600 = -300, so even
// offset 0 is past it. With no finger down, the first change arms the control and the second one
// loads.
TEST_F(LoadMoreFixture, ShortContentTriggersOnTheNextOffsetChange) {
  list->setContentSize({320, 300});
  auto control = add(kBottom);
  list->setContentOffset({0, 1});
  EXPECT_EQ(control->state(), TrelInfiniteScrollingStateTriggered);
  list->setContentOffset({0, 0});
  EXPECT_EQ(control->state(), TrelInfiniteScrollingStateLoading);
  EXPECT_EQ(loads, 1);
}

TEST_F(LoadMoreFixture, TheTopControlLoadsOlderPagesWhenPulledDown) {
  auto control = add(kTop);
  // The control sits just above the content, and the added inset makes room for it there.
  EXPECT_EQ(control->frame(), Rect(0, -40, 320, 40));
  EXPECT_EQ(list->contentInset().top, 40);
  list->setContentOffset({0, 100});
  // -5 is past the top edge at 0 and arms the control; the settling move to -2 then loads.
  dragThrough({-5});
  letGo(-2);
  EXPECT_EQ(loads, 1);
}

TEST_F(LoadMoreFixture, ShowingSetsInsetAndOffsetWithoutTriggeringAndHidingRestoresTheInset) {
  {
    SCOPED_TRACE("plain scroll view");
    list->setContentInset({0, 0, 10, 0});
    auto control = add(kBottom);
    // The list's own 10 plus the control's 40.
    EXPECT_EQ(list->contentInset().bottom, 50);
    EXPECT_EQ(list->contentOffset().y, 0);  // at its top: a list below the bar opens at its first row
    EXPECT_EQ(control->frame(), Rect(0, 1000, 320, 40));
    EXPECT_EQ(control->state(), TrelInfiniteScrollingStateStopped);
    EXPECT_TRUE(showsInfiniteScrollingForPosition(*list, kBottom));

    setShowsInfiniteScrolling(*list, false, kBottom);
    EXPECT_EQ(list->contentInset().bottom, 10);
    EXPECT_TRUE(control->isHidden());
    EXPECT_FALSE(control->isObserving());
    dragThrough({500});
    letGo(480);
    EXPECT_EQ(control->state(), TrelInfiniteScrollingStateStopped);  // hidden controls watch nothing
    // Hiding twice must not take the 40 off again: the inset stays 10 instead of falling to -30.
    setShowsInfiniteScrolling(*list, false, kBottom);
    EXPECT_EQ(list->contentInset().bottom, 10);
  }
  {
    SCOPED_TRACE("table with a header");
    auto table = std::make_shared<TableView>(Rect(0, 0, 320, 600));
    screen->view()->addSubview(table);
    table->setTableHeaderView(std::make_shared<View>(Rect(0, 0, 320, 44)));
    table->setContentSize({320, 300});  // short content: any offset change past the edge would trigger
    addInfiniteScrollingWithActionHandler(
        *table, [this] { ++loads; }, kBottom);
    auto control = infiniteScrollingViewForPosition(*table, kBottom);
    control->setEnabled(true);
    // Hiding and showing again sets inset and offset anew. On this short table such a change could
    // arm the control, so the state is checked afterwards.
    setShowsInfiniteScrolling(*table, false, kBottom);
    setShowsInfiniteScrolling(*table, true, kBottom);
    EXPECT_EQ(table->contentOffset().y, 0);  // the header in view, not scrolled a bar's height off
    EXPECT_EQ(control->state(), TrelInfiniteScrollingStateStopped);
  }
  EXPECT_EQ(loads, 0);
}

// Shown, a list rests at its top whatever lies over it: under the bars it starts below the
// navigation bar, and a control at the top waits above that edge until pulled.
TEST_F(LoadMoreFixture, AShownListRestsAtItsTop) {
  struct Case {
    const char* name;
    TrelInfiniteScrollingPosition position;
    EdgeInsets bars;
    double restingOffset;
  };
  // The resting offset is minus the top bar inset alone. For a top control under the bars that is
  // -64 and not -(64 + 40) = -104, which would bring the control into view.
  for (const auto& c : std::vector<Case>{{"bottom, no bars", kBottom, {}, 0},
                                         {"bottom, under the bars", kBottom, {64, 0, 49, 0}, -64},
                                         {"top, no bars", kTop, {}, 0},
                                         {"top, under the bars", kTop, {64, 0, 49, 0}, -64}}) {
    SCOPED_TRACE(c.name);
    auto table = std::make_shared<TableView>(Rect(0, 0, 320, 600));
    screen->view()->addSubview(table);
    table->setBarInsets(c.bars);
    table->setContentSize({320, 1000});
    // Starts well away from the top, so the test sees that adding the control moves the list.
    table->setContentOffset({0, 300});
    addInfiniteScrollingWithActionHandler(*table, [] {}, c.position);
    EXPECT_EQ(table->contentOffset().y, c.restingOffset);
  }
}

// The bars over a list change its inset before or after the control saves the list's own; hiding
// the control gives back the list's own inset with what the bars now add.
TEST_F(LoadMoreFixture, HidingRestoresTheListsOwnInsetWhateverTheBarsAddedBeforeOrAfter) {
  struct Case {
    const char* name;
    TrelInfiniteScrollingPosition position;
    bool barsFirst;
  };
  for (const auto& c : std::vector<Case>{{"bottom, bars after", kBottom, false},
                                         {"bottom, bars before", kBottom, true},
                                         {"top, bars after", kTop, false},
                                         {"top, bars before", kTop, true}}) {
    SCOPED_TRACE(c.name);
    auto table = std::make_shared<TableView>(Rect(0, 0, 320, 600));
    screen->view()->addSubview(table);
    table->setContentInset({5, 0, 10, 0});
    const EdgeInsets bars{64, 0, 49, 0};
    if (c.barsFirst) table->setBarInsets(bars);
    addInfiniteScrollingWithActionHandler(*table, [] {}, c.position);
    if (!c.barsFirst) table->setBarInsets(bars);
    const bool top = c.position == kTop;
    // Three parts add up: the list's own 5 and 10, the bars' 64 and 49, and the control's 40 on
    // its own side. A top control gives 109 and 59, a bottom one 69 and 99.
    EXPECT_EQ(table->contentInset(), (EdgeInsets{69.0 + (top ? 40 : 0), 0, 59.0 + (top ? 0 : 40), 0}));
    setShowsInfiniteScrolling(*table, false, c.position);
    EXPECT_EQ(table->contentInset(), (EdgeInsets{69, 0, 59, 0}));
    // The bars go (a hidden navigation bar): the list keeps its own inset.
    table->setBarInsets({});
    // Showing and hiding once more without the bars proves that the saved inset holds no share of
    // them: 5 and 10 come back, not 69 and 59.
    setShowsInfiniteScrolling(*table, true, c.position);
    setShowsInfiniteScrolling(*table, false, c.position);
    EXPECT_EQ(table->contentInset(), (EdgeInsets{5, 0, 10, 0}));
    table->removeFromSuperview();
  }
}

// Later adds are ignored as a whole, handler included, even for a position outside the enum.
// Looking up such a position finds the bottom control that is already there.
TEST_F(LoadMoreFixture, ASecondAddKeepsTheFirstControlAndHandler) {
  auto first = add(kBottom);
  int other = 0;
  addInfiniteScrollingWithActionHandler(
      *list, [&] { ++other; }, kBottom);
  addInfiniteScrollingWithActionHandler(
      *list, [&] { ++other; }, static_cast<TrelInfiniteScrollingPosition>(7));
  EXPECT_EQ(infiniteScrollingViewForPosition(*list, kBottom), first);
  EXPECT_EQ(infiniteScrollingViewForPosition(*list, static_cast<TrelInfiniteScrollingPosition>(7)), first);
  EXPECT_EQ(findViews<TrelInfiniteScrollingView>(list).size(), 1u);
  // Three adds, yet the inset grew once: 40, not 80 or 120.
  EXPECT_EQ(list->contentInset().bottom, 40);
  triggerInfiniteScrollingForPosition(*list, kBottom);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(other, 0);
}

// startAnimating() enters Loading without asking for data, for callers that load by themselves;
// triggerRefresh() is the one that runs the handler. Repeated starts and stops change nothing.
TEST_F(LoadMoreFixture, StatesChangeOnlyOnceAndStartingFromStoppedCallsNothing) {
  auto control = add(kBottom);
  control->startAnimating();
  EXPECT_EQ(control->state(), TrelInfiniteScrollingStateLoading);
  EXPECT_EQ(loadingIndicatorParent(), control);
  control->startAnimating();
  control->stopAnimating();
  control->stopAnimating();
  EXPECT_EQ(loads, 0);
  control->triggerRefresh();
  EXPECT_EQ(loads, 1);
}

TEST_F(LoadMoreFixture, TheBottomControlFollowsTheContentHeight) {
  auto control = add(kBottom);
  list->setContentSize({320, 1500});
  EXPECT_EQ(control->frame(), Rect(0, 1500, 320, 40));
  EXPECT_EQ(control->activityIndicatorView()->center(), (Point{160, 20}));
  // The edge moved with the content to 1500 - 600 = 900, so 901 is the first whole offset past it.
  dragThrough({901});
  letGo(903);
  EXPECT_EQ(loads, 1);
}

TEST_F(LoadMoreFixture, CustomViewsShowFromTheNextStateAndThePlaceholderUsesTheBuiltInIndicator) {
  auto control = add(kBottom);
  auto arrow = std::make_shared<View>(Rect(0, 0, 21, 11));
  // Setting a view does not show it at once: it appears with the next change of state.
  control->setCustomView(arrow, TrelInfiniteScrollingStateAll);
  EXPECT_EQ(arrow->superview(), nullptr);
  // Takes the custom view away for Loading alone; the other states keep the arrow.
  control->setCustomView(nullptr, TrelInfiniteScrollingStateLoading);

  dragThrough({401});
  EXPECT_EQ(arrow->superview(), control);
  // The height rounds the same way: (40 - 11) / 2 = 14.5 becomes 15.
  EXPECT_EQ(arrow->frame(), Rect(150, 15, 21, 11));  // (320 - 21) / 2 = 149.5 rounds away from zero
  letGo(402);
  EXPECT_EQ(arrow->superview(), nullptr);
  // With its custom view taken away, Loading spins the control's own indicator and leaves the
  // loader's shared one alone.
  EXPECT_TRUE(control->activityIndicatorView()->isAnimating());
  EXPECT_FALSE(control->activityIndicatorView()->isHidden());
  EXPECT_EQ(loadingIndicatorParent(), nullptr);
  control->stopAnimating();
  EXPECT_FALSE(control->activityIndicatorView()->isAnimating());
  // Stopped still has the arrow, so it returns as soon as the loading ends.
  EXPECT_EQ(arrow->superview(), control);

  mztest::LogCapture log;
  // A value that is no state is reported in the log.
  control->setCustomView(arrow, static_cast<TrelInfiniteScrollingState>(5));
  EXPECT_TRUE(log.contains("no state 5"));
}

TEST_F(LoadMoreFixture, AControlTakenOffItsListStopsWatching) {
  auto control = add(kBottom);
  control->removeFromSuperview();
  EXPECT_FALSE(control->isObserving());
  dragThrough({500});
  letGo(480);
  EXPECT_EQ(control->state(), TrelInfiniteScrollingStateStopped);

  // A list that goes away with its control leaves nothing watching.
  auto other = std::make_shared<ScrollView>(Rect(0, 0, 320, 600));
  addInfiniteScrollingWithActionHandler(
      *other, [] {}, kBottom);
  // A weak pointer does not keep the control alive, so it expires only if nothing else, such as a
  // cycle between list and control, still holds it.
  std::weak_ptr<TrelInfiniteScrollingView> weak = infiniteScrollingViewForPosition(*other, kBottom);
  other.reset();
  EXPECT_TRUE(weak.expired());
}

TEST_F(LoadMoreFixture, APagedListLoadsPageAfterPageUntilTheLast) {
  using Rows = ArrayDataSource<std::string>;
  auto table = std::make_shared<TableView>(Rect(0, 0, 320, 440));
  screen->view()->addSubview(table);
  table->registerCell("row", CellStyle::Default);
  auto rows = Rows::initWithItems(
      {}, "row", [](TableViewCell& cell, const std::string& text) { cell.textLabel()->setText(text); });
  table->setDataSource(rows);

  // The server's pages: 20, 20, then 5 rows.
  const std::vector<int> pages{20, 20, 5};
  std::size_t served = 0;
  // The table's control keeps the handler. A strong pointer in it would make the table hold
  // itself, and it would never be freed.
  std::weak_ptr<TableView> weakTable = table;
  auto loadPage = [&, weakTable] {
    // A local copy of the rows, which hides the fixture's scroll view of the same name.
    auto list = rows->getListItems();
    for (int i = 0; i < pages[served]; ++i) list.push_back("第" + std::to_string(list.size() + 1) + "行");
    // Counts the page just served and asks whether another is left. After the third, 3 < 3 is
    // false and the control is switched off, which also keeps pages[served] in range.
    const bool more = ++served < pages.size();
    rows->setListItems(list);
    auto t = weakTable.lock();
    t->reloadData();
    auto control = infiniteScrollingViewForPosition(*t, kBottom);
    // The rows are reloaded before the control stops, so it is ready for the next pull with the
    // new content height already in place.
    control->stopAnimating();
    control->setEnabled(more);
  };
  addInfiniteScrollingWithActionHandler(*table, loadPage, kBottom);
  // The first page is loaded by a direct call, not by a pull; loadPage switches the control on
  // once it knows that more pages follow.
  infiniteScrollingViewForPosition(*table, kBottom)->setEnabled(false);
  loadPage();

  // Works out the edge afresh on each pull, as the content grows. After 20 rows of 44 points it is
  // 880 - 440 = 440, so pull(1) drags to 441 and settles at 443, the change that loads.
  auto pull = [&](double beyondBottom) {
    const double bottom = table->contentSize().height - table->bounds().height();
    table->beginDragging();
    table->dragTo({0, bottom + beyondBottom});
    table->endDragging();
    table->setContentOffset({0, bottom + beyondBottom + 2});
  };
  pull(1);
  EXPECT_EQ(rows->getListItemsCount(), 40);
  EXPECT_EQ(infiniteScrollingViewForPosition(*table, kBottom)->frame().y(), 40 * 44);
  pull(1);
  EXPECT_EQ(rows->getListItemsCount(), 45);
  pull(30);  // the last page has come: nothing more is asked
  EXPECT_EQ(served, 3u);
  EXPECT_EQ(rows->getListItemsCount(), 45);
  EXPECT_EQ(infiniteScrollingViewForPosition(*table, kBottom)->state(), TrelInfiniteScrollingStateStopped);
}
