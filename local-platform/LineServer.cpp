#include "local-platform/LineServer.h"

#include <array>
#include <deque>
#include <future>
#include <thread>

#include <asio.hpp>

#include "platform/foundation/Log.h"
#include "platform/socket/LineSplitter.h"

namespace localplatform {

using asio::ip::tcp;

namespace {

// Lets the socket that holds the port while nobody listens be bound beside the listener.
using ReusePort = asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>;

struct Peer {
  Peer(tcp::socket s, std::size_t cap) : socket(std::move(s)), splitter(cap) {}
  tcp::socket socket;
  platform::LineSplitter splitter;
  std::array<char, 16 * 1024> buffer{};
  // Shared: a large send is written from the sender's buffer without a copy.
  std::deque<std::shared_ptr<const std::string>> writes;
  std::size_t index = 0;
  bool writing = false;
  bool closeAfterFlush = false;
  bool closed = false;
};

}  // namespace

struct LineServer::Impl {
  Impl(Events e, std::size_t cap) : events(std::move(e)), lineCap(cap) {
    listenOn(bound());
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

  // A socket bound to the server's port (a free one the first time) that does not listen yet.
  tcp::acceptor bound() {
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    tcp::acceptor socket(context);
    socket.open(endpoint.protocol());
    // Not reuse_address: on Linux that would let another such socket bind beside one not listening.
    socket.set_option(ReusePort(true));
    socket.bind(endpoint);
    return socket;
  }

  void listenOn(tcp::acceptor socket) {
    acceptor = std::move(socket);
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
      auto p = std::make_shared<Peer>(std::move(socket), lineCap);
      if (peer) closePeer(peer);
      peer = p;
      p->index = connections++;
      if (events.connected) events.connected(p->index);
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
        if (events.line) {
          for (auto& out : events.line(p->index, *line)) sendTo(p, std::make_shared<const std::string>(std::move(out)));
        }
        if (p->closed) return;
      }
      if (!fed) {
        platform::logWarning("line server: " + fed.error().message);
        closePeer(p);
        return;
      }
      readFrom(p);
    });
  }

  void sendTo(const std::shared_ptr<Peer>& p, std::shared_ptr<const std::string> bytes) {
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
    asio::async_write(p->socket, asio::buffer(*p->writes.front()), [this, p](const asio::error_code& ec, std::size_t) {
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

  // By value: `p` may be `peer` itself, which is reset below.
  void closePeer(std::shared_ptr<Peer> p, bool abortive = false) {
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
      if (events.disconnected) events.disconnected(p->index);
    }
  }

  Events events;
  std::size_t lineCap;
  asio::io_context context;
  asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
  tcp::acceptor acceptor{context};
  // While not listening: bound, so connects are refused and no other program is given the port.
  tcp::acceptor held{context};
  std::uint16_t port = 0;
  // Server thread only.
  std::shared_ptr<Peer> peer;
  std::size_t connections = 0;

  std::thread thread;  // last: started once everything above exists
};

LineServer::LineServer(Events events, std::size_t lineCap) : impl_(std::make_unique<Impl>(std::move(events), lineCap)) {}
LineServer::~LineServer() = default;

std::uint16_t LineServer::port() const { return impl_->port; }

void LineServer::send(std::string bytes) { send(std::make_shared<const std::string>(std::move(bytes))); }

void LineServer::send(std::shared_ptr<const std::string> bytes) {
  Impl* impl = impl_.get();
  asio::post(impl->context, [impl, bytes = std::move(bytes)]() mutable {
    if (!impl->peer) {
      platform::logWarning("line server: no client to send to");
      return;
    }
    impl->sendTo(impl->peer, std::move(bytes));
  });
}

void LineServer::drop() {
  Impl* impl = impl_.get();
  asio::post(impl->context, [impl] {
    if (!impl->peer) return;
    impl->peer->closeAfterFlush = true;
    impl->writeNext(impl->peer);
  });
}

void LineServer::reset() {
  Impl* impl = impl_.get();
  asio::post(impl->context, [impl] {
    if (impl->peer) impl->closePeer(impl->peer, true);
  });
}

void LineServer::stopListening() {
  impl_->runOnServer([impl = impl_.get()] {
    if (!impl->acceptor.is_open()) return;
    impl->held = impl->bound();  // before the close: the port is never free
    asio::error_code ignored;
    impl->acceptor.close(ignored);
  });
}

void LineServer::startListening() {
  impl_->runOnServer([impl = impl_.get()] {
    if (impl->acceptor.is_open()) return;
    impl->listenOn(std::move(impl->held));
  });
}

}  // namespace localplatform
