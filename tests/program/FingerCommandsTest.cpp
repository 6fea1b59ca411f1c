// A finger held on a control from the command line: pressed, slid off and back, lifted inside or
// outside; a touch the control ended itself takes the release without effect; return in a text box.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/ui/Button.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchTracking.h"
#include "program/MZCommandInterpreter.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"

namespace {

namespace ui = mztest::ui;

// Runs touch commands through one interpreter against a real button and text box, then compares
// what those controls heard. The fixture's button appends a word to a shared list for each touch
// event, and whole lists are compared, so the sequence counts as well as the events. A finger put
// down by one line stays held for the next, which makes the order of lines matter. Box stands as
// the text box's delegate, noting each proposed text and turning down a line break.
struct Box : platform::TextViewDelegate {
  std::vector<std::string> asked;
  bool textViewShouldChangeText(platform::TextView&, platform::TextRange, const std::string& text) override {
    asked.push_back(text);
    return text != "\n";
  }
};

class FingerCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::make_shared<platform::ViewController>();
    window = ui::showInWindow(root);
    talk = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(20, 100, 90, 40));
    talk->setTitle(std::string("按住说话"));
    const std::pair<std::uint32_t, const char*> events[] = {{platform::kTouchDown, "down"},
                                                            {platform::kTouchDragExit, "off"},
                                                            {platform::kTouchDragEnter, "back"},
                                                            {platform::kTouchUpInside, "up-inside"},
                                                            {platform::kTouchUpOutside, "up-outside"}};
    for (const auto& [event, name] : events) {
      // The name is copied into the closure, which stays with the button after the array and the
      // loop variables are gone.
      talk->addAction(event, [this, name = std::string(name)](platform::Control&) { heard.push_back(name); });
    }
    root->view()->addSubview(talk);
  }
  platform::Result<MZCommandInterpreter::Outcome> run(const std::string& line) { return interpreter.run(line); }

  std::shared_ptr<platform::ViewController> root;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::Button> talk;
  std::vector<std::string> heard;
  std::ostringstream out;
  // Must stay declared after out, which it is constructed with: members are built in declaration
  // order.
  MZCommandInterpreter interpreter{out};
};

TEST_F(FingerCommands, AHeldFingerSlidesOffAndBackAndLiftsWhereItLies) {
  for (const auto* line : {"touchdown 按住说话", "dragoff", "dragoff", "dragback", "release"}) ASSERT_TRUE(run(line)) << line;
  // Five lines give four events: the second dragoff finds the finger already outside and adds
  // nothing.
  EXPECT_EQ(heard, (std::vector<std::string>{"down", "off", "back", "up-inside"}));
  heard.clear();
  for (const auto* line : {"touchdown 按住说话", "dragoff 按住说话", "release 按住说话"}) ASSERT_TRUE(run(line)) << line;
  EXPECT_EQ(heard, (std::vector<std::string>{"down", "off", "up-outside"}));
  EXPECT_FALSE(talk->isHighlighted());
}

TEST_F(FingerCommands, ATouchTheControlEndedTakesTheReleaseWithoutEffect) {
  ASSERT_TRUE(run("touchdown 按住说话"));
  // Ended directly on the control, not through a command, so the interpreter still accepts the
  // next two lines while the button hears neither.
  platform::TouchTracking::endTracking(*talk);
  ASSERT_TRUE(run("dragoff"));
  ASSERT_TRUE(run("release"));
  EXPECT_EQ(heard, (std::vector<std::string>{"down"}));
}

TEST_F(FingerCommands, MovesWithoutAHeldFingerAreRefused) {
  // The first two lines have no held finger to act on; the last names no target.
  for (const auto* line : {"release", "dragoff 按住说话", "touchdown"}) {
    auto ran = run(line);
    ASSERT_FALSE(ran) << line;
    EXPECT_FALSE(ran.error().message.empty());
  }
  EXPECT_TRUE(heard.empty());
}

TEST_F(FingerCommands, ReturnInATextBoxGoesThroughItsDelegate) {
  auto box = std::make_shared<platform::TextView>(platform::Rect(20, 200, 200, 36));
  auto delegate = std::make_shared<Box>();
  // The box is handed a weak pointer, so the local delegate has to live until the checks are done.
  box->setDelegate(std::weak_ptr<platform::TextViewDelegate>(delegate));
  root->view()->addSubview(box);
  ASSERT_TRUE(box->becomeFirstResponder());
  ASSERT_TRUE(run("return"));
  EXPECT_EQ(delegate->asked, (std::vector<std::string>{"\n"}));
  EXPECT_EQ(box->text(), "");
}

}  // namespace
