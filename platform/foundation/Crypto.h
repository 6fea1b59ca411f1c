#pragma once

#include <string>
#include <string_view>

namespace platform {

// Digests on OpenSSL. The raw forms answer the digest bytes; the hex forms lower-case hexadecimal.
std::string md5(std::string_view bytes);
std::string sha1(std::string_view bytes);
std::string hmacSha1(std::string_view key, std::string_view bytes);

std::string toHex(std::string_view bytes);
inline std::string md5Hex(std::string_view bytes) { return toHex(md5(bytes)); }
inline std::string sha1Hex(std::string_view bytes) { return toHex(sha1(bytes)); }
inline std::string hmacSha1Hex(std::string_view key, std::string_view bytes) { return toHex(hmacSha1(key, bytes)); }

}  // namespace platform
