#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "local-platform/LoopbackHttpServer.h"

namespace mztest {

using ServerRequest = localplatform::ServerRequest;

// The platform's servers on 127.0.0.1 with a free port, for tests that take the real libcurl road:
// the gateway's token entry (/gw/oauthentry/...), its signed entry (/gw/entry/...) and the chat back
// end (/mobile/api/...). Unscripted paths get canned replies: the token entry refuses a request
// without "access_token" with 40009, the signed entry one without "sign" with 40001, and otherwise
// each echoes the parameters it received.
class TestPlatformServer {
 public:
  TestPlatformServer();
  ~TestPlatformServer();
  TestPlatformServer(const TestPlatformServer&) = delete;
  TestPlatformServer& operator=(const TestPlatformServer&) = delete;

  int port() const { return server_.port(); }
  std::string baseUrl() const;

  void replyJson(const std::string& path, nlohmann::json body, int status = 200);
  void replyRaw(const std::string& path, int status, std::string contentType, std::string body);
  // The same in chunks of 64 KB, with no length announced.
  void replyChunked(const std::string& path, std::string contentType, std::string body);
  // Never answers; the request hangs until the client gives up or the server stops.
  void stall(const std::string& path);
  // Sends the head of a reply announcing `body` and its first `sentBytes` bytes, then waits until
  // the server stops (a download cut off midway). Range requests get the rest at once.
  void trickle(const std::string& path, std::string contentType, std::string body, std::size_t sentBytes);
  // Sends a whole reply one byte every `every`, never going quiet for long (a hostile server).
  void drip(const std::string& path, std::string contentType, std::string body, std::chrono::milliseconds every);
  // Sends a body without end, as fast as the client takes it, until the client goes away or the
  // server stops; with `announced`, under a Content-Length of that many bytes, else chunked.
  void endless(const std::string& path, std::string contentType, std::optional<std::size_t> announced = std::nullopt);
  // Answers with a redirect to `location` (another path, or another server's URL).
  void redirect(const std::string& path, int status, std::string location);
  // Sends the head of a reply, then drops the connection.
  void closeConnection(const std::string& path);

  std::vector<ServerRequest> requests() const;
  // Runs the main loop until the server has received `count` requests (bounded real time).
  bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  struct Script {
    enum Kind { Reply, Chunked, Stall, Close, Trickle, Drip, Redirect, Endless } kind = Reply;
    int status = 200;
    std::string contentType, body;
    std::size_t sentBytes = 0;
    std::chrono::milliseconds every{0};
    std::optional<std::size_t> announced = std::nullopt;
  };
  void handle(const void* request, void* response);

  mutable std::mutex mutex_;
  std::condition_variable stopping_;
  bool stopped_ = false;
  std::map<std::string, Script> scripts_;
  std::vector<ServerRequest> requests_;
  localplatform::LoopbackHttpServer server_;  // last: its handler reads what is above
};

}  // namespace mztest
