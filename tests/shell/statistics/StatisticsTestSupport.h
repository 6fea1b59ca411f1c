/*
 * Gives the statistics tests a loopback server, points the library at it before each test, and
 * offers short ways to wait for deliveries and to look at requests and store.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/UserDefaults.h"
#include "shell/statistics/PLHarrowenStatistics.h"
#include "shell/statistics/Quorvin.h"
#include "shell/statistics/QuorvinConnectionQueue.h"
#include "shell/statistics/QuorvinDB.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/http/TestStatisticsServer.h"

namespace statstest {

// The statistics library posting to a loopback statistics server.
class StatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<mztest::TestStatisticsServer>();
    PLHarrowenStatistics::setHostUrl(server->url());
  }

  // Waits until `count` requests have arrived and nothing is in flight any more.
  bool deliveredCount(std::size_t count) {
    if (!server->waitForRequests(count)) return false;
    return mztest::runUntil([] { return !QuorvinConnectionQueue::sharedInstance().isSending(); });
  }

  std::vector<mztest::StatisticsRequest> requests() const { return server->requests(); }
  // Counts batches kept for delivery; single events waiting for a batch are not among them.
  std::size_t stored() const { return QuorvinDB::sharedInstance().getQueueCount(); }
  Quorvin& recorder() { return Quorvin::sharedInstance(); }

  // Tests may replace or destroy it. A new server needs setHostUrl again, and after a reset
  // deliveredCount and requests must not be called.
  std::unique_ptr<mztest::TestStatisticsServer> server;
};

inline nlohmann::json record(const std::string& name, std::int64_t time = 1) {
  return {{"event", name}, {"event_time", time}};
}

}  // namespace statstest
