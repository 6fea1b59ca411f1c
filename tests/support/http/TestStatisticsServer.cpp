/*
 * Decodes and records each statistics post on a loopback server, then answers with a status and
 * the decoder's problem text. The handler and the test share the counters, the scripted statuses
 * and the record under mutex_. Requests are recorded before they are held, so waitForRequests()
 * can see them while hold() is in force; release() or the destructor wakes them through changed_.
 */
#include "tests/support/http/TestStatisticsServer.h"

#include <httplib.h>

#include <algorithm>

#include "platform/foundation/RunLoop.h"

namespace mztest {

TestStatisticsServer::TestStatisticsServer()
    : server_([this](const httplib::Request& req, httplib::Response& res) {
        auto seen = decodeStatisticsBody(req.body);
        seen.path = req.path;
        int status = seen.verified ? 200 : 400;
        {
          std::unique_lock lock(mutex_);
          ++open_;
          mostAtOnce_ = std::max(mostAtOnce_, open_);
          requests_.push_back(seen);
          // Only verified requests use up a scripted status. After answerNext({500, 503}), a good,
          // a bad and two more good requests get 500, 400, 503 and 200.
          if (seen.verified && !statuses_.empty()) {
            status = statuses_.front();
            statuses_.pop_front();
          }
          // Only this wait gives up mutex_ between the two changes of open_, so mostAtOnce_ can
          // pass 1 only while requests are held.
          changed_.wait(lock, [this] { return !holding_ || stopped_; });
          --open_;
        }
        res.status = status;
        res.set_content(seen.problem, "text/plain");
      }) {}

TestStatisticsServer::~TestStatisticsServer() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
  server_.stop();
}

std::string TestStatisticsServer::url() const { return server_.baseUrl() + "/app/active"; }

void TestStatisticsServer::answerNext(std::vector<int> statuses) {
  std::lock_guard lock(mutex_);
  // Drops statuses left from an earlier call instead of adding to them.
  statuses_.assign(statuses.begin(), statuses.end());
}

void TestStatisticsServer::hold() {
  std::lock_guard lock(mutex_);
  holding_ = true;
}

void TestStatisticsServer::release() {
  {
    std::lock_guard lock(mutex_);
    holding_ = false;
  }
  changed_.notify_all();
}

std::vector<StatisticsRequest> TestStatisticsServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int TestStatisticsServer::mostAtOnce() const {
  std::lock_guard lock(mutex_);
  return mostAtOnce_;
}

bool TestStatisticsServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto enough = [&] { return requests().size() >= count; };
  while (!enough()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    platform::RunLoop::main().runUntil(enough, std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace mztest
