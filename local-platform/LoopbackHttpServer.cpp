#include "local-platform/LoopbackHttpServer.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

namespace localplatform {

ServerRequest requestFrom(const httplib::Request& req) {
  ServerRequest seen;
  seen.method = req.method;
  seen.path = req.path;
  seen.body = req.body;
  for (const auto& [k, v] : req.params) seen.params.emplace(k, v);
  for (const auto& [k, v] : req.headers) seen.headers[k] = v;
  for (const auto& [k, f] : req.files) seen.files.push_back({f.name, f.filename, f.content_type, f.content});
  return seen;
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : server_(std::make_unique<httplib::Server>()) {
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Delete(".*", handler);
  // One request per connection, and a new connection may take its time to send it. The server's
  // keep-alive wait also guards the first request, so a short one drops a slow client unanswered
  // ("Empty reply from server" on a busy machine); a single request per connection means no idle
  // connection is ever left for stopping the server to wait on.
  server_->set_keep_alive_max_count(1);
  server_->set_keep_alive_timeout(5);
  // Replies go out at once rather than waiting for the client's delayed acknowledgement.
  server_->set_tcp_nodelay(true);
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the loopback server cannot bind a port");
  // The socket already listens, so clients may connect before the accept loop runs.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // A stop before the accept loop runs is lost and the loop never ends, so a server that is made
  // and dropped without a request would hang its destructor: wait for the loop to run.
  while (!server_->is_running()) std::this_thread::yield();
}

LoopbackHttpServer::~LoopbackHttpServer() { stop(); }

std::string LoopbackHttpServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LoopbackHttpServer::stop() {
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}

}  // namespace localplatform
