#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace platform {

class TcpClient;

// What a TcpClient reports: always on the main run loop, never from inside a call to the client.
class TcpClientDelegate {
 public:
  virtual ~TcpClientDelegate() = default;
  virtual void didConnect(TcpClient& /*socket*/, const std::string& /*host*/, std::uint16_t /*port*/) {}
  // One line without its CR LF; the bytes are passed on as they came, not checked as text.
  virtual void didReadLine(TcpClient& /*socket*/, std::string /*line*/, std::int64_t /*tag*/) {}
  virtual void didWrite(TcpClient& /*socket*/, std::int64_t /*tag*/) {}
  // Once per connect() that was accepted, unless the client is destroyed first. No error means the
  // owner asked for the close.
  virtual void didDisconnect(TcpClient& /*socket*/, const std::optional<Error>& /*error*/) {}
};

}  // namespace platform
