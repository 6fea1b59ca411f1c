#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "local-platform/LoopbackHttpServer.h"
#include "local-platform/StatisticsWire.h"

namespace mztest {

using localplatform::decodeStatisticsBody;
using localplatform::StatisticsRequest;

// The statistics server on 127.0.0.1 with a free port. It answers 200 to a request whose body and
// verify code check out and 400 to one that does not; scripted statuses replace the 200 in order.
class TestStatisticsServer {
 public:
  TestStatisticsServer();
  ~TestStatisticsServer();
  TestStatisticsServer(const TestStatisticsServer&) = delete;
  TestStatisticsServer& operator=(const TestStatisticsServer&) = delete;

  // The address the library posts to (".../app/active").
  std::string url() const;
  // The next requests get these statuses, one each, then 200 again.
  void answerNext(std::vector<int> statuses);
  // Held requests get no answer until release(); shows what is in flight.
  void hold();
  void release();

  std::vector<StatisticsRequest> requests() const;
  // The most requests that were ever open at the same time.
  int mostAtOnce() const;
  bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stopped_ = false;
  bool holding_ = false;
  int open_ = 0;
  int mostAtOnce_ = 0;
  std::deque<int> statuses_;
  std::vector<StatisticsRequest> requests_;
  localplatform::LoopbackHttpServer server_;  // last: its handler reads what is above
};

}  // namespace mztest
