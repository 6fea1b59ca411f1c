/*
 * Checks how an order state bar spreads a list of states over its four label slots, which state
 * counts as current, and what the delegate hears. The tests load the bar through reloadWithStates,
 * then tap slots or select by name, and compare the slot texts, the red colour and the current
 * state with what the recorder noted. Bar and recorder are new for each test, so the recorded taps
 * cover one test alone.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "orders/screens/MZOrderStateBar.h"
#include "platform/graphics/FontMetrics.h"
#include "tests/support/ui/UIDriver.h"

namespace {

namespace ui = mztest::ui;

// Numbers start at 1 while the vector starts at 0: states(7)[5] is s6, 状态6.
std::vector<MZOrderStatus> states(int n) {
  std::vector<MZOrderStatus> out;
  for (int i = 1; i <= n; ++i) out.push_back({"s" + std::to_string(i), "状态" + std::to_string(i)});
  return out;
}

struct Recorder : MZOrderStateBarDelegate {
  std::vector<std::string> taps;
  int more = 0;
  void orderStateBarStateLabelTap(MZOrderStateBar&, const MZOrderStatus& state) override { taps.push_back(state.code); }
  void orderStateBarMoreButtonClick(MZOrderStateBar&, platform::Button&) override { ++more; }
};

class OrderStateBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bar = MZOrderStateBar::make();
    bar->delegate = recorder;
  }
  // A hidden slot reads "-" whatever text it still holds, so words left from an earlier reload
  // cannot upset the comparison.
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (const auto& l : bar->statesLBArray) out.push_back(l->isHidden() ? "-" : l->text());
    return out;
  }
  bool red(std::size_t slot) const { return bar->statesLBArray[slot]->textColor() == platform::Color::rgb255(255, 80, 80); }
  void tap(std::size_t slot) { ui::tapView(*bar->statesLBArray[slot]); }
  std::shared_ptr<MZOrderStateBar> bar;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(OrderStateBarTest, SlotsFollowTheNumberOfStates) {
  struct Case {
    int n;
    std::vector<std::string> slots;
    bool more;
  };
  const std::vector<Case> cases = {
      {3, {"状态1", "状态2", "状态3", "-"}, false},
      {4, {"状态1", "状态2", "状态3", "状态4"}, false},
      {7, {"状态1", "状态2", "状态3", "更多状态"}, true},
      {2, {"状态1", "状态2", "-", "-"}, false},  // reloaded from more: the other slots hide
  };
  // The same bar goes through the cases in order, so each reload also has to undo the one before
  // and make the first state current again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    bar->reloadWithStates(states(c.n));
    EXPECT_EQ(shown(), c.slots);
    EXPECT_EQ(!bar->moreButton->isHidden(), c.more);
    ASSERT_TRUE(bar->getCurrentState());
    EXPECT_EQ(bar->getCurrentState()->code, "s1");
    EXPECT_TRUE(red(0));
  }
  ui::advance(1);
  // The line is as wide as the words, not the label, and centred under them: words 40 wide in a
  // label 80 wide put it 20 in from the label's left edge.
  const double w = platform::FontMetrics::width("状态1", platform::Font::system(13));
  const auto label = bar->statesLBArray[0]->frame();
  EXPECT_DOUBLE_EQ(bar->bottomLineV->frame().x(), label.x() + (label.width() - w) / 2);
  EXPECT_DOUBLE_EQ(bar->bottomLineV->frame().width(), w);
}

TEST_F(OrderStateBarTest, TapsTellTheDelegateOnlyOfAnotherState) {
  bar->reloadWithStates(states(4));
  tap(0);  // the current one
  EXPECT_TRUE(recorder->taps.empty());
  tap(3);
  tap(1);
  EXPECT_EQ(recorder->taps, (std::vector<std::string>{"s4", "s2"}));
  EXPECT_EQ(bar->statesLBArray[3]->text(), "状态4");
  EXPECT_TRUE(red(1));
  EXPECT_FALSE(red(3));
}

TEST_F(OrderStateBarTest, TheMoreSlotShowsAStateFromTheMenu) {
  bar->reloadWithStates(states(7));
  // The more slot's words take no touch of their own: only the more button answers there.
  EXPECT_NONFATAL_FAILURE(ui::tapView(*bar->statesLBArray[3]), "taking no touches");
  EXPECT_TRUE(recorder->taps.empty());
  ASSERT_TRUE(ui::tap(*bar->moreButton));
  EXPECT_EQ(recorder->more, 1);
  bar->updateCurrentStateInMoreButton(states(7)[5]);
  EXPECT_EQ(bar->statesLBArray[3]->text(), "状态6");
  EXPECT_TRUE(red(3));
  EXPECT_FALSE(red(0));
  // Leaving the menu's state for another slot gives the last slot its 更多状态 back.
  tap(0);
  EXPECT_EQ(recorder->taps, std::vector<std::string>{"s1"});
  EXPECT_EQ(bar->statesLBArray[3]->text(), "更多状态");

  // A name that is not in the list changes nothing: s1 stays current.
  bar->setNeedShowStateName("没有这个");
  EXPECT_EQ(bar->getCurrentState()->code, "s1");
  // With seven states the first three have slots of their own, so s5 falls to the last slot. That
  // slot becomes current but keeps 更多状态, unlike after updateCurrentStateInMoreButton, which puts
  // the state's name there.
  bar->setNeedShowStateName("状态5");
  EXPECT_EQ(bar->getCurrentState()->code, "s5");
  EXPECT_EQ(bar->currentStateLabel, bar->statesLBArray[3]);
  EXPECT_EQ(bar->statesLBArray[3]->text(), "更多状态");
  EXPECT_EQ(recorder->taps.size(), 1u);  // selecting by name tells nobody
}

}  // namespace
