#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace localplatform {

// A TCP server of CR LF lines on 127.0.0.1 at a free port, on a thread of its own, with one client
// at a time: a new connection replaces the previous one, which is closed.
//
// The events run on the server's thread. Members may be called from any thread; those that change
// the listening socket wait until the change is made and must not be called from an event.
class LineServer {
 public:
  struct Events {
    // A connection was accepted; connections are numbered from 0 in the order they came.
    std::function<void(std::size_t connection)> connected;
    // A whole line (without its CR LF) from that connection; answers the bytes to send back to it,
    // queued before anything sent later.
    std::function<std::vector<std::string>(std::size_t connection, const std::string& line)> line;
    // The current connection closed (by either side, or replaced by a newer one).
    std::function<void(std::size_t connection)> disconnected;
  };

  // Lines longer than `lineCap` bytes close the connection.
  explicit LineServer(Events events, std::size_t lineCap = 1024 * 1024);
  ~LineServer();
  LineServer(const LineServer&) = delete;
  LineServer& operator=(const LineServer&) = delete;

  std::uint16_t port() const;

  // Bytes to the connected client exactly as given; sends go out in the order made. Without a
  // client they are dropped (and logged).
  void send(std::string bytes);
  // The same, written from the caller's buffer without a copy; it is kept until written.
  void send(std::shared_ptr<const std::string> bytes);
  // Closes the connection once what was queued is out: the client reads to the end, then EOF.
  void drop();
  // Closes the connection at once with a reset (no orderly end).
  void reset();
  // Closes or reopens the listening socket. The port stays the server's throughout, so connects in
  // between are refused and never reach another program that was given the port meanwhile.
  void stopListening();
  void startListening();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace localplatform
