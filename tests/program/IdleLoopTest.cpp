// The rest the program waits for before each command, on the system clock as the program runs:
// a screen is not at rest while a request is on its way (for a while) or while it shows nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <httplib.h>

#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpSession.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "program/MZCommandInterpreter.h"
#include "program/MZIdleLoop.h"
#include "program/MZProgram.h"
#include "tests/support/ui/UIDriver.h"

namespace {

using namespace std::chrono_literals;

// Longer than the quiet time, inside the wait for a request.
constexpr auto kLate = 800ms;

TEST(IdleLoop, TheScreenRestsOnlyOnceItsRequestsAreAnsweredAndItShowsSomething) {
  platform::RunLoop::main().reset(std::make_shared<platform::SystemClock>());
  httplib::Server server;
  server.Get("/late", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(kLate);
    res.set_content("{}", "application/json");
  });
  server.Get("/held", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(MZIdleLoop::kRequestWait + 2s);
    res.set_content("{}", "application/json");
  });
  server.set_keep_alive_max_count(1);
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { server.listen_after_bind(); });

  struct Case {
    const char* name;
    bool request;      // a request answered late, the screen unchanged meanwhile
    bool emptyAtFirst; // nothing on screen until late
  };
  for (const auto& c : {Case{"a request on its way", true, false}, Case{"nothing shown yet", false, true}}) {
    SCOPED_TRACE(c.name);
    bool answered = !c.request;
    std::shared_ptr<platform::HttpTask> task;
    if (c.request) {
      platform::HttpRequest request;
      request.url = "http://127.0.0.1:" + std::to_string(port) + "/late";
      task = platform::HttpSession::shared().dataTaskWithRequest(
          request, [&](const std::shared_ptr<platform::HttpTask>&, platform::HttpTaskResult&) { answered = true; });
      task->resume();
    }
    std::string shown = c.emptyAtFirst ? "" : "[1 登录]";
    platform::RunLoop::main().schedule(kLate, [&] { shown = "[1 登录]"; });
    const auto start = std::chrono::steady_clock::now();
    MZIdleLoop::settle([&] { return shown; });
    EXPECT_TRUE(answered);
    EXPECT_EQ(shown, "[1 登录]");
    EXPECT_LT(std::chrono::steady_clock::now() - start, MZIdleLoop::kSettleLimit);
  }

  // A reply held longer is what a person waits for while acting on the screen (a form's button
  // off while its application is on its way): the screen rests before it comes.
  bool heldAnswered = false;
  platform::HttpRequest request;
  request.url = "http://127.0.0.1:" + std::to_string(port) + "/held";
  auto held = platform::HttpSession::shared().dataTaskWithRequest(
      request, [&](const std::shared_ptr<platform::HttpTask>&, platform::HttpTaskResult&) { heldAnswered = true; });
  held->resume();
  MZIdleLoop::settle([] { return std::string("[1 确认提现 (disabled)]"); });
  EXPECT_FALSE(heldAnswered);
  EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return heldAnswered; }, std::chrono::seconds(10)));
  server.stop();
  serving.join();
}

// Between commands the program sleeps until it has work: a line wakes it once; a timer that
// leaves the screen as it was costs one look and no print; work that changes the screen ends the
// wait, to be shown. Counted in the loop's sleeps: a loop that looked again on its own would sleep
// many times while the other thread waits.
TEST(IdleLoop, BetweenCommandsTheProgramSleepsUntilALineOrAChangeComes) {
  auto& loop = platform::RunLoop::main();
  loop.reset(std::make_shared<platform::SystemClock>());
  auto root = std::make_shared<platform::ViewController>();
  auto label = std::make_shared<platform::Label>(platform::Rect(20, 100, 200, 30));
  label->setText("店铺");
  root->view()->addSubview(label);
  const auto window = mztest::ui::showInWindow(root);

  struct Case {
    const char* name;
    bool quietTimer;   // a timer that changes nothing fires first (a heartbeat)
    bool change;       // the other thread posts a change of the screen, else it types a line
    bool shownAgain;   // what the wait answers
    std::size_t sleeps;
  };
  for (const auto& c : {Case{"a line", false, false, false, 1}, Case{"a quiet timer, then a line", true, false, false, 2},
                        Case{"a change of the screen", false, true, true, 1}}) {
    SCOPED_TRACE(c.name);
    MZProgram::InputLines input;
    const std::size_t before = loop.idleCounts().sleeps;
    if (c.quietTimer) loop.schedule(20ms, [] {});
    std::atomic<bool> returned{false};
    std::thread other([&] {
      const auto giveUp = std::chrono::steady_clock::now() + 10s;
      while (loop.idleCounts().sleeps < before + c.sleeps && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
      std::this_thread::sleep_for(50ms);
      if (c.change) {
        loop.post([&] { label->setText("客户"); });
        // A change the wait did not see fails the case instead of hanging it.
        const auto noticed = std::chrono::steady_clock::now() + 5s;
        while (!returned && std::chrono::steady_clock::now() < noticed) std::this_thread::sleep_for(10ms);
        if (!returned) input.push("tap 1");
      } else {
        input.push("tap 1");
      }
    });
    EXPECT_EQ(MZProgram::awaitLineOrChange(input), c.shownAgain);
    returned = true;
    other.join();
    EXPECT_EQ(loop.idleCounts().sleeps - before, c.sleeps);
    EXPECT_EQ(input.ready(), !c.change);
  }
}

// A banner turning through its pictures changes the views without changing the words: each place
// it shows is read once, and a place it comes back to costs a walk of the views and no reading.
TEST(IdleLoop, AStateTheViewsComeBackToIsNotReadAgain) {
  auto& loop = platform::RunLoop::main();
  loop.reset(std::make_shared<platform::SystemClock>());
  auto root = std::make_shared<platform::ViewController>();
  auto label = std::make_shared<platform::Label>(platform::Rect(20, 100, 200, 30));
  label->setText("店铺");
  auto slide = std::make_shared<platform::View>(platform::Rect(0, 200, 40, 40));
  root->view()->addSubview(label);
  root->view()->addSubview(slide);
  const auto window = mztest::ui::showInWindow(root);

  constexpr int kTurns = 12;
  struct Case {
    const char* name;
    int places;            // the places the slide turns through, back to the first
    std::size_t readings;  // the screen read when shown, then once a new place
  };
  for (const auto& c : {Case{"back and forth between two places", 2, 2}, Case{"round three places", 3, 3},
                        Case{"a new place every turn", kTurns + 1, kTurns + 1}}) {
    SCOPED_TRACE(c.name);
    MZProgram::InputLines input;
    slide->setFrame(platform::Rect(0, 200, 40, 40));
    const std::size_t before = MZProgram::screenReadings();
    int turn = 0;
    std::function<void()> next = [&] {
      ++turn;
      slide->setFrame(platform::Rect(10.0 * (turn % c.places), 200, 40, 40));
      if (turn < kTurns) {
        loop.schedule(std::chrono::milliseconds(2), next);
      } else {
        loop.post([&] { input.push("tap 1"); });
      }
    };
    loop.schedule(std::chrono::milliseconds(2), next);
    EXPECT_FALSE(MZProgram::awaitLineOrChange(input));
    EXPECT_EQ(turn, kTurns);
    EXPECT_EQ(MZProgram::screenReadings() - before, c.readings);
  }
}

// What the rest waits on at launch: the blank cover says nothing, so the program waits; a picture
// over the whole window (the launch advertisement) is something shown, so a script's first step
// meets it while it lasts; a picture under the cover or smaller than the window is not that.
TEST(IdleLoop, APictureOverTheWholeWindowIsSomethingShownWithoutWords) {
  auto root = std::make_shared<platform::ViewController>();
  const auto whole = platform::Screen::main().bounds();
  auto cover = std::make_shared<platform::View>(whole);
  cover->setBackgroundColor(platform::Color::whiteColor());
  root->view()->addSubview(cover);
  const auto window = mztest::ui::showInWindow(root);
  auto picture = std::make_shared<platform::ImageView>(whole);
  picture->setImage(platform::Image::withColor(platform::Color::redColor(), {2, 2}));
  EXPECT_EQ(MZCommandInterpreter::look(), "") << "the blank cover alone";

  struct Case {
    const char* name;
    platform::Rect frame;
    bool onTop;
    const char* seen;
  };
  for (const auto& c : {Case{"over the whole window", whole, true, "(picture)"},
                        Case{"a page picture beneath the cover", platform::Rect(0, 80, whole.width(), 300), false, ""},
                        Case{"a picture smaller than the window", platform::Rect(0, 80, whole.width(), 300), true, ""}}) {
    SCOPED_TRACE(c.name);
    picture->setFrame(c.frame);
    if (c.onTop) root->view()->addSubview(picture);
    else root->view()->insertSubview(picture, 0);
    EXPECT_EQ(MZCommandInterpreter::look(), c.seen);
    picture->removeFromSuperview();
  }
  picture->setFrame(whole);
  picture->setAlpha(0);
  root->view()->addSubview(picture);
  EXPECT_EQ(MZCommandInterpreter::look(), "") << "not yet faded in";
  auto label = std::make_shared<platform::Label>(platform::Rect(20, 100, 200, 30));
  label->setText("注册");
  root->view()->addSubview(label);
  EXPECT_NE(MZCommandInterpreter::look().find("注册"), std::string::npos) << "words are what is shown";
}

}  // namespace
