#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"

namespace platform {

inline constexpr const char* kGzipErrorDomain = "platform.gzip";

// gzip (RFC 1952) on zlib.
Result<std::string> gzipCompress(std::string_view bytes);
// Refuses damaged or truncated streams, and output beyond `maxOutput` bytes so that a tiny hostile
// stream cannot fill the memory.
Result<std::string> gzipDecompress(std::string_view bytes, std::size_t maxOutput = 64u << 20);

}  // namespace platform
