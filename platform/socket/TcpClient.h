#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/RunLoop.h"
#include "platform/socket/LineSplitter.h"
#include "platform/socket/SocketError.h"
#include "platform/socket/TcpClientDelegate.h"

namespace platform {

struct TcpClientOptions {
  // The longest line accepted, CR LF included; a longer one closes the connection (LineTooLong).
  std::size_t maxLineBytes = LineSplitter::kDefaultMaxLineBytes;
  // Whole lines kept waiting for reads before the client stops taking bytes off the socket, so a
  // peer that floods lines nobody asked for is held back by TCP rather than by memory.
  std::size_t readAheadBytes = 256 * 1024;
};

// One TCP connection that carries CR LF lines, for the main run loop.
//
// The socket itself lives on an I/O thread of its own (standalone Asio); every call is made on the
// main loop and every report comes back there through the weakly held delegate. Time-outs are
// timers of the main loop, so they follow its clock (the manual clock in tests).
//
// Writes and reads are queues served in order. Writes made before the connection is up go out, in
// order, once it is. A read's time-out counts from when it reaches the head of the read queue on
// an open connection. Anything queued when the connection closes is dropped. A client carries one
// connection: to connect again, make a new one.
class TcpClient : public std::enable_shared_from_this<TcpClient> {
 public:
  enum class State { Idle, Connecting, Connected, Closed };

  static std::shared_ptr<TcpClient> create(std::weak_ptr<TcpClientDelegate> delegate, TcpClientOptions options = {});
  class Key {
    friend class TcpClient;
    Key() = default;
  };
  TcpClient(Key, std::weak_ptr<TcpClientDelegate> delegate, TcpClientOptions options);
  ~TcpClient();
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  // Starts connecting; a timeout of zero or less waits as long as the system does. Refused at once
  // (BadArgument, and nothing is reported later) without a host, with port 0, or when not Idle.
  Result<void> connect(const std::string& host, std::uint16_t port, Duration timeout);

  // Queues bytes as they are; writes have no time-out.
  void write(std::string bytes, std::int64_t tag = 0);
  // Queues `line` followed by CR LF. A line holding CR or LF would split on the wire: refused.
  Result<void> writeLine(std::string_view line, std::int64_t tag = 0);
  // Queues the read of one line; a timeout of zero or less waits for ever.
  void readLine(Duration timeout, std::int64_t tag = 0);
  // Closes the connection; didDisconnect follows with no error. Nothing happens when Idle or Closed.
  void disconnect();

  State state() const { return state_; }
  bool isConnected() const { return state_ == State::Connected; }
  std::size_t queuedReads() const { return reads_.size(); }
  // Whole lines, and bytes in all, received but not read yet.
  std::size_t bufferedLineCount() const { return splitter_.lineCount(); }
  std::size_t bufferedBytes() const { return splitter_.completeBytes() + splitter_.partialBytes(); }
  const std::string& host() const { return host_; }
  std::uint16_t port() const { return port_; }
  const TcpClientOptions& options() const { return options_; }

 private:
  struct Io;
  struct Read {
    Duration timeout;
    std::int64_t tag;
    std::uint64_t serial;
    Timer timer;
    bool armed;  // its time-out runs from when it reaches the head of the queue on an open connection
  };

  // Reports from the I/O thread, run on the main loop.
  void onConnected();
  void onData(std::string bytes);
  void onWritten(std::int64_t tag);
  void onClosed(Error error);

  void serveReads();
  void scheduleServe();
  void armHeadRead();
  void resumeReadingIfRoom();
  void closeWith(std::optional<Error> error);

  std::weak_ptr<TcpClientDelegate> delegate_;
  TcpClientOptions options_;
  State state_ = State::Idle;
  std::string host_;
  std::uint16_t port_ = 0;

  LineSplitter splitter_;
  std::deque<Read> reads_;
  std::uint64_t nextReadSerial_ = 1;
  bool serving_ = false;
  bool servePosted_ = false;
  bool readingPaused_ = false;
  Timer connectTimer_;

  // Declared last: the I/O thread is stopped and joined before anything above goes away.
  std::unique_ptr<Io> io_;
};

}  // namespace platform
