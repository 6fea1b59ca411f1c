/*
 * Sends simulated taps and long presses to views and checks which ones reach a recogniser's
 * actions, and in which state. The actions write to local counters and lists, while the driver's
 * return value is compared with what they recorded. Each test keeps one recogniser throughout, so
 * its steps build on one another: the tap count runs on from 1 to 2, and settings are restored
 * before the next check.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "tests/support/ui/UIDriver.h"

using namespace platform;

namespace {
// Compares addresses, so a touch on a subview of the allowed view is refused even though it lies
// inside it.
struct OnlyOn : GestureRecognizerDelegate {
  std::shared_ptr<View> allowed;
  bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, View& touched) override { return &touched == allowed.get(); }
};
}  // namespace

TEST(GestureTest, TapsReachActionsThroughTheDelegatesQuestions) {
  auto window = std::make_shared<Window>();
  auto box = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto label = std::make_shared<Label>(Rect(0, 0, 50, 20));
  window->addSubview(box);
  box->addSubview(label);
  auto tap = std::make_shared<TapGestureRecognizer>();
  int taps = 0;
  tap->addAction([&](GestureRecognizer& g) {
    EXPECT_EQ(g.state(), GestureRecognizer::State::Ended);
    ++taps;
  });
  box->addGestureRecognizer(tap);
  EXPECT_EQ(tap->view(), box);
  // A tap on the label is seen by the recogniser of the box around it.
  EXPECT_TRUE(mztest::ui::tapView(*label));
  EXPECT_EQ(taps, 1);
  // The point is the middle of the 100 by 100 box; the middle of the 50 by 20 label would be {25,
  // 10}.
  EXPECT_EQ(tap->locationInView(box.get()), (Point{50, 50}));

  auto filter = std::make_shared<OnlyOn>();
  filter->allowed = box;
  tap->setDelegate(filter);
  // The touched view is now the label, not the box, so the filter refuses it and taps stays at 1.
  EXPECT_FALSE(mztest::ui::tapView(*label));
  EXPECT_TRUE(mztest::ui::tapView(*box));
  EXPECT_EQ(taps, 2);
  tap->setEnabled(false);
  EXPECT_FALSE(mztest::ui::tapView(*box));
  tap->setEnabled(true);
  box->setHidden(true);
  // A hidden target makes the driver record a test failure rather than just return false, so the
  // failure itself is expected here.
  EXPECT_NONFATAL_FAILURE(mztest::ui::tapView(*box), "it is hidden");
  box->setHidden(false);
  box->removeGestureRecognizer(*tap);
  EXPECT_FALSE(mztest::ui::tapView(*box));
}

TEST(GestureTest, LongPressReportsBeganThenEnded) {
  auto view = std::make_shared<View>(Rect(0, 0, 40, 40));
  auto press = std::make_shared<LongPressGestureRecognizer>();
  std::vector<GestureRecognizer::State> states;
  press->addAction([&](GestureRecognizer& g) { states.push_back(g.state()); });
  view->addGestureRecognizer(press);
  EXPECT_FALSE(mztest::ui::tapView(*view));
  EXPECT_TRUE(mztest::ui::longPress(*view));
  EXPECT_EQ(states, (std::vector<GestureRecognizer::State>{GestureRecognizer::State::Began, GestureRecognizer::State::Ended}));
  // Once the press has ended the recogniser is back in its starting state.
  EXPECT_EQ(press->state(), GestureRecognizer::State::Possible);
}
