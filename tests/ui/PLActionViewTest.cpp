/*
 * Shows an overlay with a grid or a sheet in a window, ends it in different ways and compares what
 * the delegate and the completion block were told. The fixture owns the window, the overlay and
 * both records, and the tests move the clock by hand to step through delayed choices and the slide
 * out. A tap is reported at once, whereas the panel leaves the window when the animation time is
 * over. In between the overlay still receives taps but must not report them. Further tests read
 * the animations given to the layers, compare rendered pixels, and look at the cancel button and
 * corner mask of a bare panel.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/PLActionGridView.h"
#include "ui/PLActionSheet.h"
#include "ui/PLActionView.h"

using namespace platform;

namespace {

// Clicks and cancels go into one list as text, so a single comparison covers the kind, the index,
// the order and the number of reports.
struct Recorder : PLActionViewDelegate {
  std::vector<std::string> events;
  void actionView(PLActionView&, long index) override { events.push_back("clicked " + std::to_string(index)); }
  void didCancelActionView(PLActionView&) override { events.push_back("cancel"); }
};

// The members are set up before SetUp runs, so the window and the recorder already exist when the
// overlay is made. Each test gets a fresh fixture and so starts with empty records.
struct ActionViewFixture : ::testing::Test {
  std::shared_ptr<Window> window = mztest::ui::showInWindow(std::make_shared<ViewController>());
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::vector<std::pair<bool, long>> completions;
  std::shared_ptr<PLActionView> overlay;

  void SetUp() override {
    overlay = PLActionView::initWithDelegate(recorder);
    // The block keeps a pointer to the fixture and appends to its list, so a second completion
    // would show up as a second entry.
    overlay->setCompletionBlock([this](bool cancelled, long index) { completions.emplace_back(cancelled, index); });
  }
  std::vector<std::shared_ptr<Image>> icons(int n) {
    return std::vector<std::shared_ptr<Image>>(n, Image::withColor(Color::black(), {44, 44}));
  }
  // The position in the title list is the index reported: 微信 is 0, QQ is 2 and 微博 is 3.
  void showGrid() { overlay->showGridViewWithTitle("", {"微信", "朋友圈", "QQ", "微博"}, icons(4)); }
  bool onScreen() const { return overlay->superview() == window; }
  // A tap on the dimmed overlay at a point of its own.
  bool tapOverlayAt(Point p) { return overlay->tapGesture()->perform(p); }
};

}  // namespace

TEST_F(ActionViewFixture, EachRoadEndsWithOneReportToTheDelegateAndTheCompletion) {
  struct Case {
    const char* name;
    // Returns whether the tap was accepted, so a button that is not found fails the case by
    // itself.
    std::function<bool(ActionViewFixture&)> act;
    std::vector<std::string> events;
    std::pair<bool, long> completion;
  };
  // A cancel reaches the completion as {true, -1}, an item as {false, index}.
  const std::vector<Case> cases = {
      {"cancel button", [](ActionViewFixture&) { return mztest::ui::tapButton(PLActionContentView::kCancelTitle); },
       {"cancel"}, {true, -1}},
      {"tap on the dimmed area", [](ActionViewFixture& f) { return f.tapOverlayAt({160, 20}); }, {"cancel"}, {true, -1}},
      {"first item", [](ActionViewFixture&) { return mztest::ui::tapButton("微信"); }, {"clicked 0"}, {false, 0}},
      {"third item", [](ActionViewFixture&) { return mztest::ui::tapButton("QQ"); }, {"clicked 2"}, {false, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one overlay and one recorder, so the records of the case before are dropped
    // first.
    recorder->events.clear();
    completions.clear();
    showGrid();
    ASSERT_TRUE(onScreen());
    EXPECT_TRUE(c.act(*this));
    // The clock has not moved since the tap, so both reports must arrive before the slide out is
    // over.
    EXPECT_EQ(recorder->events, c.events);
    EXPECT_EQ(completions, (std::vector<std::pair<bool, long>>{c.completion}));
    mztest::ui::advance(PLActionView::kAnimationDuration);
    EXPECT_FALSE(onScreen());
  }
}

TEST_F(ActionViewFixture, TapsDuringTheDismissalAreNotReportedAgain) {
  showGrid();
  EXPECT_TRUE(mztest::ui::tapButton("微信"));
  // The panel is still on screen for the slide; a second tap lands on it or on the overlay.
  EXPECT_TRUE(mztest::ui::tapButton("QQ"));
  // The result is left unread, because the point here is that no second report follows, whether or
  // not the gesture fires.
  tapOverlayAt({160, 20});
  // The direct call bypasses buttons and gestures, so the overlay itself has to remember that it
  // has already reported.
  overlay->clickedItemAtIndex(-1);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"clicked 0"}));
  EXPECT_EQ(completions.size(), 1u);
  mztest::ui::advance(PLActionView::kAnimationDuration);
  EXPECT_FALSE(onScreen());

  // The overlay may be shown again with a new panel and reports again.
  showGrid();
  EXPECT_TRUE(mztest::ui::tapButton("微博"));
  EXPECT_EQ(recorder->events.back(), "clicked 3");
}

TEST_F(ActionViewFixture, ATapInsideThePanelButBetweenButtonsNeitherDismissesNorReports) {
  showGrid();
  // The point 2 points in from the panel's corner is left of the first item, since the grid keeps
  // a side margin of 10 or 12 points.
  const Rect panel = overlay->contentView()->frame();
  EXPECT_EQ(panel.maxY(), Screen::main().bounds().height()) << "bottom-aligned";
  EXPECT_FALSE(tapOverlayAt({panel.x() + 2, panel.y() + 2}));
  overlay->tapAction(*overlay->tapGesture());  // even if the recogniser fired there
  EXPECT_TRUE(recorder->events.empty());
  EXPECT_TRUE(onScreen());
}

TEST_F(ActionViewFixture, TheSlideAndTheDimmingAreHandedToTheLayers) {
  // Both rounds use the same overlay, so the second also shows that nothing of the first show and
  // dismissal is left over.
  for (bool scale : {false, true}) {
    SCOPED_TRACE(scale ? "with scale" : "slide only");
    overlay->setUseScaleAnimation(scale);
    showGrid();
    auto panel = overlay->contentView();
    // The panel travels its own height: it starts h points below its place and ends at 0, and the
    // way out swaps the two values.
    const double h = panel->bounds().height();
    EXPECT_EQ(PLActionView::animations(overlay->layer(), PLActionView::kDimingKey),
              (PLLayerAnimationGroup{{"backgroundColor", 0, 0.4}}));
    PLLayerAnimationGroup show{{"transform.translation.y", static_cast<float>(h), 0}};
    PLLayerAnimationGroup hide{{"transform.translation.y", 0, static_cast<float>(h)}};
    // The scale is appended after the translation because the groups are compared entry by entry.
    if (scale) {
      show.push_back({"transform.scale", 0.9, 1.0});
      hide.push_back({"transform.scale", 1.0, 0.9});
    }
    EXPECT_EQ(PLActionView::animations(panel->layer(), PLActionView::kShowContentKey), show);
    EXPECT_FALSE(overlay->backgroundColor().has_value()) << "dimming lives in the animation only";

    overlay->dismissWithAnimation(true);
    EXPECT_EQ(PLActionView::animations(overlay->layer(), PLActionView::kLightingKey),
              (PLLayerAnimationGroup{{"backgroundColor", 0.4, 0}}));
    EXPECT_EQ(PLActionView::animations(panel->layer(), PLActionView::kDismissContentKey), hide);
    // Stops 0.01 s short of the end, where the overlay and its panel must still be in place; the
    // next step completes the duration and both go.
    mztest::ui::advance(PLActionView::kAnimationDuration - 0.01);
    EXPECT_TRUE(onScreen());
    EXPECT_EQ(overlay->contentView(), panel);
    mztest::ui::advance(0.01);
    EXPECT_FALSE(onScreen());
    EXPECT_FALSE(panel->superview());
    // The overlay lets go of the panel at the end, which is why the test keeps its own pointer to
    // ask for the panel's superview.
    EXPECT_FALSE(overlay->contentView());
  }
}

// What a person sees above the panel: the screen dimmed by black at 0.4 once shown with animation
// (the dimming is held at its end), the screen as it is when shown without, and again once the
// overlay goes away.
TEST_F(ActionViewFixture, AboveThePanelTheScreenShowsDimmedOnlyWhileShownWithAnimation) {
  // Full red makes the dimming easy to compute: black at 0.4 leaves 1 x (1 - 0.4) = 0.6 of the
  // red, while green and blue stay 0.
  window->rootViewController()->view()->setBackgroundColor(Color::redColor());
  const Point above(160, 20);
  // Each call renders the window anew. At scale 1 one point is one pixel, so the coordinates of
  // the point serve as pixel indices.
  auto seen = [&] { return window->renderImage(1)->pixel(static_cast<int>(above.x), static_cast<int>(above.y)); };
  const Color red = seen();
  ASSERT_EQ(red, Color::redColor());
  showGrid();
  // Were the sample point under the panel, the pixel would say nothing about the dimming.
  ASSERT_LT(above.y, overlay->contentView()->frame().minY());
  const Color dimmed = seen();
  EXPECT_NEAR(dimmed.red, 0.6, 0.01);
  EXPECT_NEAR(dimmed.green, 0, 0.01);
  EXPECT_NEAR(dimmed.blue, 0, 0.01);
  overlay->dismissWithAnimation(true);
  mztest::ui::advance(PLActionView::kAnimationDuration);
  EXPECT_EQ(seen(), red);
  // The dismissal cleared the content view, so a new panel has to be set before the overlay is
  // shown again.
  overlay->setContentView(PLActionGridView::initWithTitle("", {"微信"}, icons(1)));
  overlay->showWithAnimation(false);
  EXPECT_EQ(seen(), red) << "shown without animation it does not dim";
}

TEST_F(ActionViewFixture, ShownWithoutAnimationItDoesNotDimAndDismissingWhatIsNotShownDoesNothing) {
  // Nothing has been shown yet and there is no content view; both kinds of dismissal must cope
  // with that.
  overlay->dismissWithAnimation(true);
  overlay->dismissWithAnimation(false);
  EXPECT_FALSE(onScreen());
  overlay->setContentView(PLActionGridView::initWithTitle("", {"微信"}, icons(1)));
  overlay->showWithAnimation(false);
  EXPECT_TRUE(onScreen());
  EXPECT_TRUE(PLActionView::animations(overlay->layer(), PLActionView::kDimingKey).empty());
  overlay->dismissWithAnimation(false);
  // The clock is not moved here: without animation the overlay is gone and the panel released when
  // the call returns.
  EXPECT_FALSE(onScreen());
  EXPECT_FALSE(overlay->contentView());
  // A dismissal made by code is not a cancel by the user, so the delegate hears nothing.
  EXPECT_TRUE(recorder->events.empty());
}

TEST_F(ActionViewFixture, TheSheetGetsTheOverlaysSettingsInOrder) {
  // The settings are made on the overlay before the sheet exists, and showing the sheet passes
  // them on to it.
  overlay->setAllowsSelection(true);
  overlay->setSelectedItemIndex(1);
  overlay->setShowCancelButton(true);
  overlay->setAccessoryType(CellAccessory::DisclosureIndicator);
  overlay->setSelectedBackgroundColor(Color::redColor());
  overlay->setRoundedTopCorner(true);
  overlay->showSheetWithTitle("排序", {"默认", "价格", "销量"}, {}, {});
  // The overlay holds its panel as the general content view, so the cast also proves that a sheet
  // was made.
  auto sheet = std::dynamic_pointer_cast<PLActionSheet>(overlay->contentView());
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->allowsSelection());
  EXPECT_EQ(sheet->selectedItemIndex(), 1);
  EXPECT_TRUE(sheet->showCancelButton());
  EXPECT_EQ(sheet->accessoryType(), CellAccessory::DisclosureIndicator);
  EXPECT_EQ(sheet->selectedBackgroundColor(), Color::redColor());
  EXPECT_TRUE(sheet->roundedTopCorner());

  EXPECT_TRUE(mztest::ui::selectRow(*sheet->tableView(), {0, 2}));
  EXPECT_TRUE(recorder->events.empty()) << "a choice is reported 0.15 s later";
  mztest::ui::advance(PLActionSheet::kChoiceDelay);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"clicked 2"}));
}

TEST_F(ActionViewFixture, ATapOutsideBeforeADelayedChoiceArrivesLeavesOnlyTheCancel) {
  overlay->setAllowsSelection(true);
  overlay->showSheetWithTitle("", {"默认", "价格"}, {}, {});
  auto sheet = std::dynamic_pointer_cast<PLActionSheet>(overlay->contentView());
  EXPECT_TRUE(mztest::ui::selectRow(*sheet->tableView(), {0, 1}));
  // The row tap is still waiting for its delay when this tap cancels the overlay.
  EXPECT_TRUE(tapOverlayAt({160, 20}));
  // Lets the time of the pending choice pass; if it came through, there would be a second event
  // and a second completion.
  mztest::ui::advance(PLActionSheet::kChoiceDelay);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"cancel"}));
  EXPECT_EQ(completions, (std::vector<std::pair<bool, long>>{{true, -1}}));
}

TEST(PLActionContentViewTest, TheCancelButtonAndTheRoundedTopCorners) {
  auto panel = std::make_shared<PLActionContentView>(Rect(0, 0, 320, 200));
  auto cancel = panel->cancelButton();
  EXPECT_EQ(cancel->currentTitle(), "取    消");
  // The same -1 that stands for a cancel in the reports.
  EXPECT_EQ(cancel->tag(), -1);
  EXPECT_EQ(cancel->currentTitleColor(), Color::rgb255(127, 131, 133));
  EXPECT_EQ(panel->cancelButton(), cancel) << "made once";
  // 0.6 x the panel height of 200 is 120.
  EXPECT_DOUBLE_EQ(panel->maxContentScrollViewHeight(), 120);

  panel->setRoundedTopCorner(true);
  auto mask = panel->layer().mask();
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->cornerRadius(), 8);
  EXPECT_EQ(mask->frame(), Rect(0, 0, 320, 200));
  EXPECT_EQ(mask->maskedCorners(), kCornerTopLeft | kCornerTopRight);
  auto image = panel->renderImage(1);
  panel->setBackgroundColor(Color::whiteColor());
  image = panel->renderImage(1);
  // With a radius of 8 the corner pixel lies outside the arc and is cut away. The bottom corners
  // are not masked, so pixel (0, 199) keeps the opaque white.
  EXPECT_EQ(image->pixel(0, 0).alpha8(), 0);
  EXPECT_EQ(image->pixel(0, 199).alpha8(), 255);
  panel->setRoundedTopCorner(false);
  EXPECT_FALSE(panel->layer().mask());
}
