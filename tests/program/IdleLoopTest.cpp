// The rest the program waits for before each command, on the system clock as the program runs:
// a screen is not at rest while a request is on its way (for a while) or while it shows nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <httplib.h>

#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpSession.h"
#include "program/MZIdleLoop.h"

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

}  // namespace
