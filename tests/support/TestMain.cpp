/*
 * Runs the test program and isolates its tests from one another. A listener builds a new world
 * before each test, then lets leftover work finish and looks for lost completions and missing
 * pictures after it. What it finds there goes into a flag that main() reads once all tests have
 * run, so the process can fail although every test passed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/MZAppIdentity.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Completion.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageCodec.h"
#include "tests/support/TestEnvironment.h"

namespace mztest::detail {
// Defined in TestEnvironment.cpp; the two signatures must stay the same or the program does not
// link.
void setEnvironment(std::filesystem::path home, std::shared_ptr<platform::ManualClock> clock);
}

namespace {

bool lostSomewhere = false;

std::vector<std::string> missingFromShippedBundle() {
  std::vector<std::string> out;
  for (const auto& name : platform::ImageCodec::missingNames()) {
    const std::filesystem::path given(name);
    const std::string stem = given.has_extension() ? given.stem().string() : name;
    const std::filesystem::path shipped(MZ_SHIPPED_IMAGES);
    std::error_code ec;
    if (std::filesystem::exists(shipped / (stem + "@2x.png"), ec) || std::filesystem::exists(shipped / (stem + ".png"), ec) ||
        std::filesystem::exists(shipped / name, ec)) {
      continue;
    }
    out.push_back(name);
  }
  return out;
}

class FreshWorld : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    std::random_device rd;
    // Two random numbers keep test processes running side by side out of each other's folders.
    home_ = std::filesystem::temp_directory_path() / ("mz-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(home_);
    platform::AppPaths::setHome(home_);
    auto clock = std::make_shared<platform::ManualClock>();
    platform::RunLoop::main().reset(clock);
    // The loop and TestEnvironment share one clock, so clock() shows the time the loop runs by.
    mztest::detail::setEnvironment(home_, clock);
    platform::UserDefaults::resetAll();
    platform::NotificationCenter::defaultCenter().removeAll();
    platform::resetAllSingletons();
    platform::resetLostCompletionCount();
  }

  void OnTestEnd(const testing::TestInfo& info) override {
    // Queued completions get their chance to run before they are counted as lost; the second
    // settle() does the same for work set off by the singletons' reset.
    mztest::settle();
    platform::resetAllSingletons();
    mztest::settle();
    platform::RunLoop::main().reset(std::make_shared<platform::ManualClock>());
    // Too late to fail the test itself here, so fail the whole run loudly instead.
    if (platform::lostCompletionCount() > 0) {
      std::fprintf(stderr, "FAILED: %s.%s lost %zu completion(s) without calling them\n", info.test_suite_name(),
                   info.name(), platform::lostCompletionCount());
      lostSomewhere = true;
    }
    // A screen that asks for a picture the bundle lacks draws nothing where it should show one.
    // Tests that point the bundle at a folder of their own are left out: only a picture the
    // shipped bundle lacks too is a fault.
    const auto missing = missingFromShippedBundle();
    // Forgotten after the read, so that the next test is not blamed for these names.
    platform::ImageCodec::forgetMissingNames();
    if (!missing.empty()) {
      std::string names;
      for (const auto& n : missing) names += " " + n;
      std::fprintf(stderr, "FAILED: %s.%s asked for bundle pictures the bundle lacks:%s\n", info.test_suite_name(),
                   info.name(), names.c_str());
      lostSomewhere = true;
    }
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }

  std::filesystem::path home_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  MZAppIdentity::apply();
  // The listener list takes ownership and deletes it.
  testing::UnitTest::GetInstance()->listeners().Append(new FreshWorld);
  int rc = RUN_ALL_TESTS();
  return lostSomewhere ? 1 : rc;
}
