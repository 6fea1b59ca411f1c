#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace platform {

// The one error type: a domain, a code, the text a user may see, and whether that text is the
// server's own. Context is added as the error climbs and shows only in describe().
struct Error {
  std::string domain;
  std::int64_t code = 0;
  std::string message;
  bool serverResponse = false;
  std::vector<std::string> context;

  static constexpr const char* kURLDomain = "NSURLErrorDomain";
  // Transport codes the HTTP session reports in kURLDomain.
  static constexpr std::int64_t kCancelled = -999;
  static constexpr std::int64_t kTimedOut = -1001;
  static constexpr std::int64_t kCannotConnect = -1004;
  static constexpr std::int64_t kNetworkConnectionLost = -1005;
  static constexpr std::int64_t kBadServerResponse = -1011;
  static constexpr std::int64_t kCannotDecodeContent = -1016;
  static constexpr std::int64_t kUnknown = -1;
  // A completion that was destroyed without being called (a programming fault, never silent).
  static constexpr const char* kLostDomain = "platform.lost";

  Error() = default;
  Error(std::string domain, std::int64_t code, std::string message, bool serverResponse = false)
      : domain(std::move(domain)), code(code), message(std::move(message)), serverResponse(serverResponse) {}

  Error& addContext(std::string what) {
    context.insert(context.begin(), std::move(what));
    return *this;
  }
  std::string describe() const;
  // Only the session's own cancel: -999 of another domain is an error like any other.
  bool isCancellation() const { return domain == kURLDomain && code == kCancelled; }

  friend bool operator==(const Error& a, const Error& b) {
    return a.domain == b.domain && a.code == b.code && a.message == b.message && a.serverResponse == b.serverResponse;
  }
};

std::ostream& operator<<(std::ostream& os, const Error& e);

}  // namespace platform
