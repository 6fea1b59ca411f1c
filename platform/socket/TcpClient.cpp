/*
 * Runs one line-based TCP connection across two threads. Calls on the client post work to an Asio
 * context run by the I/O thread, whose handlers post results back to the main run loop; state,
 * read queue and splitter are touched only there and need no lock. Received chunks enter through
 * onData(), serveReads() pairs the cut lines with queued reads, and the next chunk is requested
 * only when there is room. Every reported end goes through closeWith().
 */
#include "platform/socket/TcpClient.h"

#include <array>
#include <functional>

#include <asio.hpp>

#include "platform/foundation/Log.h"

namespace platform {

using asio::ip::tcp;

// The I/O thread's half. Its handlers capture `this`: the owner stops and joins the thread before
// the Io goes away, so no handler outlives it. Everything below runs on the I/O thread, except
// construction, start-up and destruction.
struct TcpClient::Io {
  struct PendingWrite {
    std::string bytes;
    std::int64_t tag;
  };

  explicit Io(std::weak_ptr<TcpClient> owner) : owner(std::move(owner)) {}

  ~Io() {
    // The work guard keeps run() from returning on its own, so stop() must come before join() or
    // the join would never finish.
    context.stop();
    if (thread.joinable()) thread.join();
  }

  // Hands fn to the main loop with a weak reference, so a report that arrives after the client is
  // gone is dropped.
  void report(std::function<void(TcpClient&)> fn) {
    RunLoop::main().post([owner = owner, fn = std::move(fn)] {
      if (auto client = owner.lock()) fn(*client);
    });
  }

  // Closes before reporting: handlers that complete later see closed and return, so a connection
  // reports onClosed() at most once.
  void fail(SocketErrorCode code, std::string message) {
    if (closed) return;
    closeNow();
    report([error = socketError(code, std::move(message))](TcpClient& c) { c.onClosed(error); });
  }

  // Resolves, then connects, each handler starting the next step. Both check closed first, since
  // closeNow() may have run while they were pending.
  void start(const std::string& host, std::uint16_t port) {
    resolver.async_resolve(
        host, std::to_string(port), tcp::resolver::numeric_service,
        [this, host, port](const asio::error_code& ec, const tcp::resolver::results_type& results) {
          if (closed) return;
          if (ec) {
            fail(SocketErrorCode::ConnectFailed, "Cannot find " + host + ": " + ec.message());
            return;
          }
          asio::async_connect(socket, results, [this, host, port](const asio::error_code& ec2, const tcp::endpoint&) {
            if (closed) return;
            if (ec2) {
              fail(SocketErrorCode::ConnectFailed,
                   "Cannot connect to " + host + ":" + std::to_string(port) + ": " + ec2.message());
              return;
            }
            // Must be set before writeNext(), which refuses to send until then; writes queued
            // during connecting start here.
            connected = true;
            asio::error_code ignored;
            // Lines are small and answered one by one; Nagle would only delay them.
            socket.set_option(tcp::no_delay(true), ignored);
            report([](TcpClient& c) { c.onConnected(); });
            writeNext();
            readSome();
          });
        });
  }

  void enqueueWrite(std::string bytes, std::int64_t tag) {
    if (closed) return;
    writes.push_back({std::move(bytes), tag});
    writeNext();
  }

  // Keeps one async_write in flight, as overlapping ones could mix their bytes on the wire. The
  // entry is popped only after completion because asio::buffer() points into its string without
  // copying it.
  void writeNext() {
    if (writing || writes.empty() || !connected || closed) return;
    writing = true;
    asio::async_write(socket, asio::buffer(writes.front().bytes), [this](const asio::error_code& ec, std::size_t) {
      writing = false;
      // Has to precede writes.front(): closeNow() has emptied the queue by then.
      if (closed) return;
      if (ec) {
        fail(SocketErrorCode::Failed, "Writing to the server failed: " + ec.message());
        return;
      }
      const std::int64_t tag = writes.front().tag;
      writes.pop_front();
      report([tag](TcpClient& c) { c.onWritten(tag); });
      writeNext();
    });
  }

  // One chunk at a time: the main loop asks for the next one once it has room (resume()).
  void readSome() {
    if (closed) return;
    socket.async_read_some(asio::buffer(buffer), [this](const asio::error_code& ec, std::size_t n) {
      if (closed) return;
      if (ec == asio::error::eof) {
        fail(SocketErrorCode::PeerClosed, "The server closed the connection.");
      } else if (ec) {
        fail(SocketErrorCode::Failed, "Reading from the server failed: " + ec.message());
      } else {
        report([bytes = std::string(buffer.data(), n)](TcpClient& c) mutable { c.onData(std::move(bytes)); });
      }
    });
  }

  // May run twice, from fail() and again from the task closeWith() posts, so errors from the
  // repeated calls are ignored.
  void closeNow() {
    closed = true;
    asio::error_code ignored;
    resolver.cancel();
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
    writes.clear();
  }

  std::weak_ptr<TcpClient> owner;
  asio::io_context context;
  // Keeps run() alive when no operation is pending, such as while reading is paused.
  asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
  tcp::resolver resolver{context};
  tcp::socket socket{context};
  std::deque<PendingWrite> writes;
  std::array<char, 16 * 1024> buffer{};
  bool connected = false;
  bool writing = false;
  bool closed = false;
  std::thread thread;
};

std::shared_ptr<TcpClient> TcpClient::create(std::weak_ptr<TcpClientDelegate> delegate, TcpClientOptions options) {
  auto client = std::make_shared<TcpClient>(Key{}, std::move(delegate), options);
  // Attached after construction because Io needs a weak reference to the client, which does not
  // exist until make_shared returns.
  client->io_ = std::make_unique<Io>(client);
  return client;
}

TcpClient::TcpClient(Key, std::weak_ptr<TcpClientDelegate> delegate, TcpClientOptions options)
    : delegate_(std::move(delegate)), options_(options), splitter_(options.maxLineBytes) {}

// Destroying an open client reports nothing: the weak references held by pending tasks no longer
// lock.
TcpClient::~TcpClient() {
  connectTimer_.invalidate();
  for (auto& read : reads_) read.timer.invalidate();
  io_.reset();  // stops and joins the I/O thread; the socket closes with it
}

Result<void> TcpClient::connect(const std::string& host, std::uint16_t port, Duration timeout) {
  if (state_ != State::Idle) {
    return socketError(SocketErrorCode::BadArgument, "This connection was already used; make a new one.");
  }
  if (host.empty()) return socketError(SocketErrorCode::BadArgument, "No host to connect to.");
  if (port == 0) return socketError(SocketErrorCode::BadArgument, "No port to connect to.");

  state_ = State::Connecting;
  host_ = host;
  port_ = port;
  Io* io = io_.get();
  // Posted before the thread exists; the context holds the task until run() starts. The raw
  // pointer is enough because the context that stores the task belongs to the Io.
  asio::post(io->context, [io, host, port] { io->start(host, port); });
  io->thread = std::thread([io] { io->context.run(); });

  if (timeout > Duration::zero()) {
    connectTimer_ = RunLoop::main().schedule(timeout, [weak = weak_from_this()] {
      auto self = weak.lock();
      if (self && self->state_ == State::Connecting) {
        self->closeWith(socketError(SocketErrorCode::ConnectTimedOut,
                                    "Connecting to " + self->host_ + ":" + std::to_string(self->port_) + " timed out."));
      }
    });
  }
  return success();
}

void TcpClient::write(std::string bytes, std::int64_t tag) {
  if (state_ == State::Closed) return;
  Io* io = io_.get();
  // A write made while Idle waits in the context until connect() starts the thread, then in the
  // Io's queue until the socket is up.
  asio::post(io->context, [io, bytes = std::move(bytes), tag]() mutable { io->enqueueWrite(std::move(bytes), tag); });
}

Result<void> TcpClient::writeLine(std::string_view line, std::int64_t tag) {
  if (line.find_first_of("\r\n") != std::string_view::npos) {
    return socketError(SocketErrorCode::BadArgument, "A line to send holds a line break.");
  }
  std::string bytes;
  bytes.reserve(line.size() + 2);
  bytes.append(line).append("\r\n");
  // write() drops the bytes silently once Closed, so success here does not mean the line was sent.
  write(std::move(bytes), tag);
  return success();
}

void TcpClient::readLine(Duration timeout, std::int64_t tag) {
  if (state_ == State::Closed) return;
  // The serial tells reads apart even when they share a tag; armHeadRead() relies on it.
  reads_.push_back(Read{timeout, tag, nextReadSerial_++, Timer{}, false});
  if (state_ != State::Connected) return;
  armHeadRead();
  // A buffered line is delivered by a later task, so didReadLine() never runs inside this call.
  if (splitter_.hasLine()) scheduleServe();
}

void TcpClient::disconnect() {
  if (state_ == State::Idle || state_ == State::Closed) return;
  closeWith(std::nullopt);
}

void TcpClient::onConnected() {
  // A time-out or disconnect() may have closed the client while this report was on its way.
  if (state_ != State::Connecting) return;
  state_ = State::Connected;
  connectTimer_.invalidate();
  if (auto delegate = delegate_.lock()) delegate->didConnect(*this, host_, port_);
  armHeadRead();
}

void TcpClient::onData(std::string bytes) {
  if (state_ != State::Connected) return;
  readingPaused_ = true;  // the I/O thread waits for resumeReadingIfRoom()
  auto fed = splitter_.feed(bytes);
  // Lines cut before an over-long one are still handed out first.
  serveReads();
  // A callback in serveReads() may have closed the client already; that close then stands and this
  // error is not reported.
  if (!fed.ok() && state_ == State::Connected) {
    logWarning("socket " + host_ + ":" + std::to_string(port_) + ": " + fed.error().message);
    closeWith(fed.error());
  }
}

void TcpClient::onWritten(std::int64_t tag) {
  if (state_ != State::Connected) return;
  if (auto delegate = delegate_.lock()) delegate->didWrite(*this, tag);
}

void TcpClient::onClosed(Error error) {
  if (state_ != State::Connecting && state_ != State::Connected) return;
  // Say what the close threw away, so a lost message never goes unnoticed in the logs.
  std::string dropped;
  // Counted before closeWith(), which clears the splitter. The text can read "dropped 2 unread
  // lines and 5 bytes of an unfinished line".
  if (splitter_.lineCount() > 0) dropped = std::to_string(splitter_.lineCount()) + " unread lines";
  if (splitter_.partialBytes() > 0) {
    if (!dropped.empty()) dropped += " and ";
    dropped += std::to_string(splitter_.partialBytes()) + " bytes of an unfinished line";
  }
  if (!dropped.empty()) {
    dropped = "dropped " + dropped;
    logWarning("socket " + host_ + ":" + std::to_string(port_) + ": " + error.message + " (" + dropped + ")");
    error.addContext(dropped);
  }
  closeWith(std::move(error));
}

// Matches lines to reads, oldest with oldest, until either runs out. The loop rechecks its
// conditions on each pass because a callback may close the client, queue more reads or release it;
// serving_ turns away a nested call.
void TcpClient::serveReads() {
  if (serving_) return;
  serving_ = true;
  // The running task holds one reference; when that is the last, the owner let go inside a callback.
  auto abandoned = [this] { return weak_from_this().use_count() <= 1; };
  while (state_ == State::Connected && !reads_.empty() && splitter_.hasLine() && !abandoned()) {
    // Taken off the queue before the callback, which may itself change reads_.
    Read read = std::move(reads_.front());
    reads_.pop_front();
    read.timer.invalidate();
    std::string line = *splitter_.nextLine();
    if (auto delegate = delegate_.lock()) delegate->didReadLine(*this, std::move(line), read.tag);
  }
  serving_ = false;
  // The next read is now the head, so its time-out starts here, not when it was queued.
  armHeadRead();
  resumeReadingIfRoom();
}

void TcpClient::scheduleServe() {
  if (servePosted_) return;
  servePosted_ = true;
  RunLoop::main().post([weak = weak_from_this()] {
    if (auto self = weak.lock()) {
      // Several readLine() calls share one posted task; clearing the flag before serving lets a
      // callback post another.
      self->servePosted_ = false;
      self->serveReads();
    }
  });
}

void TcpClient::armHeadRead() {
  if (state_ != State::Connected || reads_.empty()) return;
  Read& head = reads_.front();
  if (head.armed) return;
  // Set even without a time-out, so repeated calls never restart the head's clock.
  head.armed = true;
  if (head.timeout <= Duration::zero()) return;
  head.timer = RunLoop::main().schedule(head.timeout, [weak = weak_from_this(), serial = head.serial] {
    auto self = weak.lock();
    // If read 7 was served and read 8 is now the head, a late timer for 7 finds another serial and
    // does nothing.
    if (!self || self->state_ != State::Connected || self->reads_.empty() || self->reads_.front().serial != serial) return;
    self->closeWith(socketError(SocketErrorCode::ReadTimedOut, "No line from the server in time."));
  });
}

void TcpClient::resumeReadingIfRoom() {
  if (state_ != State::Connected || !readingPaused_ || splitter_.failed()) return;
  // Only whole lines count, so a long unfinished line cannot stall the reading it needs to
  // complete. The limit is soft: one byte below it, another chunk of up to 16384 bytes is still
  // requested.
  if (splitter_.completeBytes() >= options_.readAheadBytes) return;
  // Cleared before posting, so each pause leads to a single readSome().
  readingPaused_ = false;
  Io* io = io_.get();
  asio::post(io->context, [io] { io->readSome(); });
}

// Sets Closed first, so later reports from the I/O thread and a second close return early.
// didDisconnect() is posted rather than called, which keeps it out of the owner's own disconnect()
// call.
void TcpClient::closeWith(std::optional<Error> error) {
  if (state_ == State::Idle || state_ == State::Closed) return;
  state_ = State::Closed;
  connectTimer_.invalidate();
  for (auto& read : reads_) read.timer.invalidate();
  reads_.clear();
  splitter_.clear();
  Io* io = io_.get();
  asio::post(io->context, [io] { io->closeNow(); });
  RunLoop::main().post([weak = weak_from_this(), error = std::move(error)] {
    auto self = weak.lock();
    if (!self) return;
    if (auto delegate = self->delegate_.lock()) delegate->didDisconnect(*self, error);
  });
}

}  // namespace platform
