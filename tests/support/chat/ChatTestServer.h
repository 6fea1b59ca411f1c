#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mztest {

// A chat server on 127.0.0.1 at a free port, on a thread of its own, that speaks the chat line
// protocol with one client at a time (a new connection replaces the previous one).
//
// Out of the box it accepts every access request (reqType 7), answers every heartbeat (reqType 1)
// with the newest message id it knows, and answers a lost-message request (reqType 5) by sending
// each stored message asked for again (reqType 11, unknown ids skipped). Tests change the answers
// per reqType, push events, send raw or broken bytes, stall, drop or reset the connection, refuse
// new connections, and read every line that arrived.
//
// Every member may be called from the test's thread. Responders run on the server's thread; they may
// read the request, store messages and read the server, but must not call the members that wait
// (the listening switches).
class ChatTestServer {
 public:
  struct Received {
    std::size_t connection = 0;  // 0 for the first connection accepted, then 1, 2...
    std::string line;            // as it came, without CR LF
    nlohmann::json json;         // null when the line is not JSON
  };
  // Given the parsed client line, answers the lines to send (each with its CR LF, see ChatLines.h).
  // To push in answer to a request, return chatline::push lines, and storeMessage() them when a later
  // lost-message request should find them.
  using Responder = std::function<std::vector<std::string>(const nlohmann::json& request)>;

  ChatTestServer();
  ~ChatTestServer();
  ChatTestServer(const ChatTestServer&) = delete;
  ChatTestServer& operator=(const ChatTestServer&) = delete;

  std::string host() const { return "127.0.0.1"; }
  std::uint16_t port() const;

  // The answer to every later request of that reqType, in place of the built-in one.
  void on(int reqType, Responder responder);
  // The answer to the next request of that reqType only, ahead of any standing answer. Several
  // are used in the order given.
  void once(int reqType, Responder responder);
  // Answers nothing to that reqType from now on.
  void silence(int reqType);
  // While stalled, lines are still read and recorded but nothing is answered.
  void stall(bool stalled);

  // A message the server knows without having pushed it: a message the client missed.
  void storeMessage(std::int64_t userMid, nlohmann::json body);
  // Stores the message and pushes it (reqType 5).
  void push(std::int64_t userMid, nlohmann::json body);
  std::int64_t newestMid() const;

  // Bytes to the connected client exactly as given (broken lines, half lines...). Sends made one
  // after another go out in that order. Without a client they are dropped.
  void send(std::string bytes);
  // The same from a buffer the caller keeps too (a burst of lines), written without a copy.
  void send(std::shared_ptr<const std::string> bytes);
  // The bytes cut at the given offsets, each chunk handed to the socket with a write of its own.
  void sendSplit(const std::string& bytes, std::vector<std::size_t> cuts);
  // Closes the connection once what was queued is out: the client reads to the end, then EOF.
  void drop();
  // Closes the connection at once with a reset (no orderly end).
  void reset();
  // Closes or reopens the listening socket (same port); while closed, connects are refused.
  // Both wait until the change is made; a port taken meanwhile throws std::system_error.
  void stopListening();
  void startListening();

  std::vector<Received> received() const;
  std::size_t receivedCount() const;
  // The parsed client lines of one reqType, in arrival order.
  std::vector<nlohmann::json> requests(int reqType) const;
  std::size_t connectionCount() const;
  bool clientConnected() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mztest
