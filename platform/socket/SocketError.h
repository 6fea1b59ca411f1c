#pragma once

#include <cstdint>

#include "platform/foundation/Error.h"

namespace platform {

inline constexpr const char* kSocketErrorDomain = "platform.socket";

// Why a TCP connection ended (or never began), as the code of an Error in kSocketErrorDomain.
// A close that the owner asked for carries no error at all.
enum class SocketErrorCode : std::int64_t {
  BadArgument = 1,     // connect() refused at once: no host, port 0, or the client was used before
  ConnectFailed = 2,   // name lookup or connection refused
  ConnectTimedOut = 3,
  PeerClosed = 4,      // the other side closed (an unfinished line is dropped)
  ReadTimedOut = 5,    // no whole line within the read's time-out
  LineTooLong = 6,     // more than the line cap without CR LF
  Failed = 7,          // any other transport error (reset, broken pipe...)
};

inline Error socketError(SocketErrorCode code, std::string message) {
  return Error(kSocketErrorDomain, static_cast<std::int64_t>(code), std::move(message));
}

inline bool isSocketError(const Error& error, SocketErrorCode code) {
  return error.domain == kSocketErrorDomain && error.code == static_cast<std::int64_t>(code);
}

}  // namespace platform
