#include "tests/support/chat/ChatTestServer.h"

#include <algorithm>
#include <array>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include <asio.hpp>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/socket/LineSplitter.h"
#include "tests/support/chat/ChatLines.h"

namespace mztest {

using asio::ip::tcp;

namespace {

// Client lines are small; a large cap only keeps a broken client from growing the buffer for ever.
constexpr std::size_t kServerLineCap = 1024 * 1024;

struct Peer {
  explicit Peer(tcp::socket s) : socket(std::move(s)) {}
  tcp::socket socket;
  platform::LineSplitter splitter{kServerLineCap};
  std::array<char, 16 * 1024> buffer{};
  std::deque<std::string> writes;
  std::size_t index = 0;
  bool writing = false;
  bool closeAfterFlush = false;
  bool closed = false;
};

}  // namespace

struct ChatTestServer::Impl {
  Impl() {
    open();
    thread = std::thread([this] { context.run(); });
  }

  ~Impl() {
    context.stop();
    if (thread.joinable()) thread.join();
  }

  // Runs fn on the server's thread and waits for it; what it throws is thrown here.
  void runOnServer(std::function<void()> fn) {
    std::promise<void> done;
    asio::post(context, [&] {
      try {
        fn();
        done.set_value();
      } catch (...) {
        done.set_exception(std::current_exception());
      }
    });
    done.get_future().get();
  }

  void open() {
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(tcp::acceptor::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen();
    port = acceptor.local_endpoint().port();
    accept();
  }

  void accept() {
    acceptor.async_accept([this](const asio::error_code& ec, tcp::socket socket) {
      if (ec) {
        if (acceptor.is_open()) accept();
        return;
      }
      asio::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      auto p = std::make_shared<Peer>(std::move(socket));
      if (peer) closePeer(peer);
      peer = p;
      {
        std::lock_guard lock(mutex);
        p->index = connections++;
        connected = true;
      }
      wakeTest();
      readFrom(p);
      accept();
    });
  }

  void readFrom(const std::shared_ptr<Peer>& p) {
    p->socket.async_read_some(asio::buffer(p->buffer), [this, p](const asio::error_code& ec, std::size_t n) {
      if (p->closed) return;
      if (ec) {
        closePeer(p);
        return;
      }
      auto fed = p->splitter.feed(std::string_view(p->buffer.data(), n));
      while (auto line = p->splitter.nextLine()) {
        handleLine(p, *line);
        if (p->closed) return;
      }
      if (!fed) {
        platform::logWarning("chat test server: " + fed.error().message);
        closePeer(p);
        return;
      }
      readFrom(p);
    });
  }

  // A line is recorded once its answer is queued, so a test that saw the request recorded knows
  // the answer was already made from what the server held at that time.
  void handleLine(const std::shared_ptr<Peer>& p, const std::string& line) {
    auto json = nlohmann::json::parse(line, nullptr, false);
    if (json.is_discarded()) json = nullptr;
    Responder responder;
    {
      std::lock_guard lock(mutex);
      if (!stalled && json.is_object()) {
        const auto typeIt = json.find("reqType");
        const int type = typeIt != json.end() && typeIt->is_number_integer() ? typeIt->get<int>() : 0;
        if (auto it = onceAnswers.find(type); it != onceAnswers.end() && !it->second.empty()) {
          responder = std::move(it->second.front());
          it->second.pop_front();
        } else if (auto standing = answers.find(type); standing != answers.end()) {
          responder = standing->second;
        } else {
          responder = [this, type](const nlohmann::json& request) { return builtInAnswer(type, request); };
        }
      }
    }
    // Outside the lock: a responder may read the server.
    if (responder) {
      for (auto& out : responder(json)) sendTo(p, std::move(out));
    }
    {
      std::lock_guard lock(mutex);
      received.push_back({p->index, line, std::move(json)});
    }
    wakeTest();
  }

  std::vector<std::string> builtInAnswer(int type, const nlohmann::json& request) {
    const auto idIt = request.find("reqId");
    const std::string reqId = idIt != request.end() && idIt->is_string() ? idIt->get<std::string>() : "";
    std::lock_guard lock(mutex);
    switch (type) {
      case 7:
        return {chatline::accessReply(0, reqId)};
      case 1:
        return {chatline::heartbeatReply(0, newestLocked())};
      case 5: {
        std::vector<std::string> out;
        auto body = chatline::bodyOf(request);
        if (!body.is_object() || !body.contains("missing_msgs") || !body["missing_msgs"].is_array()) return out;
        for (const auto& id : body["missing_msgs"]) {
          if (!id.is_number_integer()) continue;
          auto it = messages.find(id.get<std::int64_t>());
          if (it != messages.end()) out.push_back(chatline::resend(reqId, it->first, it->second));
        }
        return out;
      }
      default:
        return {};
    }
  }

  std::int64_t newestLocked() const { return messages.empty() ? 0 : messages.rbegin()->first; }

  void sendTo(const std::shared_ptr<Peer>& p, std::string bytes) {
    if (p->closed) return;
    p->writes.push_back(std::move(bytes));
    writeNext(p);
  }

  void writeNext(const std::shared_ptr<Peer>& p) {
    if (p->writing || p->closed) return;
    if (p->writes.empty()) {
      if (p->closeAfterFlush) closePeer(p);
      return;
    }
    p->writing = true;
    asio::async_write(p->socket, asio::buffer(p->writes.front()), [this, p](const asio::error_code& ec, std::size_t) {
      p->writing = false;
      if (p->closed) return;
      if (ec) {
        closePeer(p);
        return;
      }
      p->writes.pop_front();
      writeNext(p);
    });
  }

  void closePeer(const std::shared_ptr<Peer>& p, bool abortive = false) {
    if (p->closed) return;
    p->closed = true;
    asio::error_code ignored;
    if (abortive) {
      p->socket.set_option(asio::socket_base::linger(true, 0), ignored);
    } else {
      p->socket.shutdown(tcp::socket::shutdown_both, ignored);
    }
    p->socket.close(ignored);
    if (peer == p) {
      peer.reset();
      {
        std::lock_guard lock(mutex);
        connected = false;
      }
      wakeTest();
    }
  }

  // A test waiting in runUntil() sleeps until the main loop gets work; what the server saw is
  // news for it too.
  static void wakeTest() { platform::RunLoop::main().post([] {}); }

  asio::io_context context;
  asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
  tcp::acceptor acceptor{context};
  std::uint16_t port = 0;
  std::shared_ptr<Peer> peer;  // server thread only

  mutable std::mutex mutex;  // guards what follows
  std::map<int, Responder> answers;
  std::map<int, std::deque<Responder>> onceAnswers;
  bool stalled = false;
  std::map<std::int64_t, nlohmann::json> messages;
  std::vector<Received> received;
  std::size_t connections = 0;
  bool connected = false;

  std::thread thread;  // last: started once everything above exists
};

ChatTestServer::ChatTestServer() : impl_(std::make_unique<Impl>()) {}
ChatTestServer::~ChatTestServer() = default;

std::uint16_t ChatTestServer::port() const { return impl_->port; }

void ChatTestServer::on(int reqType, Responder responder) {
  std::lock_guard lock(impl_->mutex);
  impl_->answers[reqType] = std::move(responder);
}

void ChatTestServer::once(int reqType, Responder responder) {
  std::lock_guard lock(impl_->mutex);
  impl_->onceAnswers[reqType].push_back(std::move(responder));
}

void ChatTestServer::silence(int reqType) {
  on(reqType, [](const nlohmann::json&) { return std::vector<std::string>{}; });
}

void ChatTestServer::stall(bool stalled) {
  std::lock_guard lock(impl_->mutex);
  impl_->stalled = stalled;
}

void ChatTestServer::storeMessage(std::int64_t userMid, nlohmann::json body) {
  std::lock_guard lock(impl_->mutex);
  impl_->messages[userMid] = std::move(body);
}

void ChatTestServer::push(std::int64_t userMid, nlohmann::json body) {
  storeMessage(userMid, body);
  send(chatline::push(userMid, body));
}

std::int64_t ChatTestServer::newestMid() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->newestLocked();
}

void ChatTestServer::send(std::string bytes) {
  Impl* impl = impl_.get();
  asio::post(impl->context, [impl, bytes = std::move(bytes)]() mutable {
    if (!impl->peer) {
      platform::logWarning("chat test server: no client to send to");
      return;
    }
    impl->sendTo(impl->peer, std::move(bytes));
  });
}

void ChatTestServer::sendSplit(const std::string& bytes, std::vector<std::size_t> cuts) {
  std::sort(cuts.begin(), cuts.end());
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    cut = std::min(cut, bytes.size());
    if (cut > from) send(bytes.substr(from, cut - from));
    from = std::max(from, cut);
  }
  if (from < bytes.size()) send(bytes.substr(from));
}

void ChatTestServer::drop() {
  Impl* impl = impl_.get();
  asio::post(impl->context, [impl] {
    if (!impl->peer) return;
    impl->peer->closeAfterFlush = true;
    impl->writeNext(impl->peer);
  });
}

void ChatTestServer::reset() {
  Impl* impl = impl_.get();
  asio::post(impl->context, [impl] {
    if (impl->peer) impl->closePeer(impl->peer, true);
  });
}

void ChatTestServer::stopListening() {
  impl_->runOnServer([impl = impl_.get()] {
    asio::error_code ignored;
    impl->acceptor.close(ignored);
  });
}

void ChatTestServer::startListening() {
  impl_->runOnServer([impl = impl_.get()] {
    if (!impl->acceptor.is_open()) impl->open();
  });
}

std::vector<ChatTestServer::Received> ChatTestServer::received() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received;
}

std::size_t ChatTestServer::receivedCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received.size();
}

std::vector<nlohmann::json> ChatTestServer::requests(int reqType) const {
  std::lock_guard lock(impl_->mutex);
  std::vector<nlohmann::json> out;
  for (const auto& r : impl_->received) {
    if (r.json.is_object() && r.json.value("reqType", nlohmann::json()) == reqType) out.push_back(r.json);
  }
  return out;
}

std::size_t ChatTestServer::connectionCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->connections;
}

bool ChatTestServer::clientConnected() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->connected;
}

}  // namespace mztest
