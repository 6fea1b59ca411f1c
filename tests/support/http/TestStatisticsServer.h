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

namespace httplib {
class Server;
}

namespace mztest {

// One statistics request as the server read it.
struct StatisticsRequest {
  std::string path;
  bool gzipped = false;
  bool verified = false;       // the verify code matched the fields it is made from
  std::string problem;         // why it was refused, when it was
  std::map<std::string, std::string> fields;  // the decoded form pairs
  nlohmann::json data;         // an event batch's record ("data"), null for a verification request
  bool isVerification() const { return fields.count("param_method") && fields.at("param_method") == "verify"; }
  // The `event` names of an event batch, in order.
  std::vector<std::string> eventNames() const;
};

// Reads a statistics body as the server does: gzip when it starts with the gzip magic, form pairs,
// the batch's JSON, and the upper-case MD5 verify code over device_id$$time$$client_id.
StatisticsRequest decodeStatisticsBody(const std::string& body);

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
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stopped_ = false;
  bool holding_ = false;
  int open_ = 0;
  int mostAtOnce_ = 0;
  std::deque<int> statuses_;
  std::vector<StatisticsRequest> requests_;
};

}  // namespace mztest
