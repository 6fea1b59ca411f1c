#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/http/TestPlatformServer.h"

namespace httplib {
class Server;
}

namespace mediatest {

// The cloud store's upload host on 127.0.0.1: a POST to "/" must carry the form field `token`
// equal to the one it issued and a file part named `file`; the n-th accepted upload (from 1) is
// answered {"data": {attachment_id n, the part's name, type and size}} unless scripted otherwise.
class UploadServer {
 public:
  explicit UploadServer(std::string token);
  ~UploadServer();
  UploadServer(const UploadServer&) = delete;
  UploadServer& operator=(const UploadServer&) = delete;

  std::string baseUrl() const;
  // The n-th upload gets this reply instead.
  void replyTo(int upload, int status, nlohmann::json body);
  std::vector<mztest::ServerRequest> uploads() const;

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::string token_;
  mutable std::mutex mutex_;
  std::map<int, std::pair<int, nlohmann::json>> scripted_;
  std::vector<mztest::ServerRequest> uploads_;
};

}  // namespace mediatest
