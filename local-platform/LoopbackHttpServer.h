#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "local-platform/ServerRequest.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace localplatform {

ServerRequest requestFrom(const httplib::Request& request);

// cpp-httplib on 127.0.0.1 at a free port, on a thread of its own, answering every method and path
// through one handler. It listens when the constructor returns and stops in stop() or the destructor.
class LoopbackHttpServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  explicit LoopbackHttpServer(Handler handler);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int port() const { return port_; }
  std::string baseUrl() const;
  // Waits for the handlers that run; safe to call twice. An owner whose handler reads its members
  // stops the server before those members go.
  void stop();

 private:
  static constexpr int kRequestsPerConnection = 1000;
  void endIdleConnections() const;
  void widenBacklog() const;

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace localplatform
