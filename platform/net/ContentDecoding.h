#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"

namespace platform {

// The codings a reply may come in that the transport decodes itself, as the request announces them.
inline constexpr const char* kDecodedContentCodings = "gzip, deflate";

// A reply's body decoded as its Content-Encoding names (`encoding`, the header's value; a list is
// undone from its last coding to its first): gzip (one member or several one after another),
// deflate (with zlib's wrapper, or raw as some servers send it), identity or nothing as it stands.
// Any other coding, and damaged or truncated data, is a -1016 error (the reply cannot be decoded);
// a body that decodes past `maximum` bytes is refused with the -1103 error, so that a small hostile
// body cannot fill the memory.
Result<std::string> decodeContent(std::string_view encoding, std::string body, std::int64_t maximum);

}  // namespace platform
