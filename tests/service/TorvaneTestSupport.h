#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "service/MZServiceEnvironment.h"
#include "service/PLTorvaneService.h"

namespace mztest {

// The session as the service bases see it, with every token error it was told about.
class FakeSession : public MZSessionReader {
 public:
  std::string tokenValue = "tok";
  std::string user = "u";
  std::optional<std::string> team = "7";
  int tokenErrorReports = 0;

  std::string token() const override { return tokenValue; }
  std::string userName() const override { return user; }
  std::optional<std::string> teamId() const override { return team; }
  void setAndCheckTokenError(bool isTokenError) override {
    if (isTokenError) ++tokenErrorReports;
  }
};

// Every call of a service completion, in order.
struct Delivery {
  std::shared_ptr<platform::HttpTask> task;
  PLServiceResponse response;
  std::optional<platform::Error> error;
  bool onLoopThread = false;
};

struct Deliveries {
  std::vector<Delivery> calls;
  PLServiceCompletion completion() {
    return [this](const std::shared_ptr<platform::HttpTask>& task, const PLServiceResponse& response,
                  const std::optional<platform::Error>& error) {
      calls.push_back({task, response, error, platform::RunLoop::main().isLoopThread()});
    };
  }
  const Delivery& last() const { return calls.back(); }
};

}  // namespace mztest
