#include "local-platform/LoopbackHttpServer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "platform/foundation/Gzip.h"

namespace localplatform {

namespace {

// A thread for each connection, up to kMaxConnections at once; past that, connections wait their
// turn. A fixed pool of a few workers, each held for the whole keep-alive wait by a connection that
// sends nothing, let a few hundred idle connections starve the server: here an idle connection holds
// only its own thread, until the keep-alive time-out closes it.
class ConnectionThreads : public httplib::TaskQueue {
 public:
  static constexpr std::size_t kMaxConnections = 512;

  void enqueue(std::function<void()> fn) override {
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(fn));
    startLocked();
  }

  void shutdown() override {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return running_ == 0 && waiting_.empty(); });
  }

 private:
  void startLocked() {
    while (running_ < kMaxConnections && !waiting_.empty()) {
      auto fn = std::move(waiting_.front());
      waiting_.pop_front();
      ++running_;
      std::thread([this, fn = std::move(fn)]() mutable {
        fn();
        fn = nullptr;
        std::lock_guard lock(mutex_);
        --running_;
        startLocked();
        // Under the lock: shutdown() returns, and the queue goes, only once this thread let go of it.
        done_.notify_all();
      }).detach();
    }
  }

  std::mutex mutex_;
  std::condition_variable done_;
  std::deque<std::function<void()>> waiting_;
  std::size_t running_ = 0;
};

}  // namespace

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
  // A JSON reply goes out gzipped to a client that takes gzip, compressed here: left to the
  // library, a client that also takes brotli gets brotli at its slowest setting, which made a
  // goods list of a few megabytes wait tens of seconds. The reply's type then names its charset,
  // which the library does not compress again.
  auto serve = [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
    handler(req, res);
    // A reply the handler streams (a provider of its own: a slow or broken server in the tests) goes
    // out as the handler made it.
    if (res.content_provider_ || res.body.empty()) return;
    if (res.get_header_value("Content-Type") != "application/json" || res.has_header("Content-Encoding")) return;
    if (req.get_header_value("Accept-Encoding").find("gzip") == std::string::npos) return;
    auto packed = platform::gzipCompress(res.body);
    if (!packed) return;
    res.set_content(std::move(*packed), "application/json; charset=utf-8");
    res.set_header("Content-Encoding", "gzip");
  };
  server_->Get(".*", serve);
  server_->Post(".*", serve);
  server_->Put(".*", serve);
  server_->Delete(".*", serve);
  // Connections are kept for the next request (a new connection per request cost the tests more
  // than the request itself). A new connection may take its time to send its first request: the
  // keep-alive wait also guards it, so a short one drops a slow client unanswered. An idle
  // connection is closed after that wait, or at once when the server stops (stop()).
  server_->new_task_queue = [] { return new ConnectionThreads; };
  server_->set_keep_alive_max_count(kRequestsPerConnection);
  server_->set_keep_alive_timeout(5);
  // Replies go out at once rather than waiting for the client's delayed acknowledgement.
  server_->set_tcp_nodelay(true);
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the loopback server cannot bind a port");
  widenBacklog();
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
  endIdleConnections();
  thread_.join();
}

// The library listens with a backlog of five: a burst of connections past that (a client opening
// many at once) has its connects dropped and retried a second or more later. Listening again on the
// same socket widens the backlog; the socket is the one of this port that has no peer.
void LoopbackHttpServer::widenBacklog() const {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    int fd = -1;
    const std::string name = entry.path().filename().string();
    if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc()) continue;
    sockaddr_in local{}, peer{};
    socklen_t length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET ||
        ntohs(local.sin_port) != port_) {
      continue;
    }
    length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0) continue;
    ::listen(fd, SOMAXCONN);
  }
}

// The server's workers wait up to the keep-alive time on a connection with no request; the server
// cannot reach them, so its connections are found among the process's sockets (those whose own end
// is this server's port and that have a peer) and shut down, which ends each wait at once.
void LoopbackHttpServer::endIdleConnections() const {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    int fd = -1;
    const std::string name = entry.path().filename().string();
    if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc()) continue;
    sockaddr_in local{}, peer{};
    socklen_t length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET ||
        ntohs(local.sin_port) != port_) {
      continue;
    }
    length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) continue;
    ::shutdown(fd, SHUT_RDWR);
  }
}

}  // namespace localplatform
