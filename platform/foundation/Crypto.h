#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Digests on OpenSSL. The raw forms answer the digest bytes; the hex forms lower-case hexadecimal.
std::string md5(std::string_view bytes);
std::string sha1(std::string_view bytes);
std::string hmacSha1(std::string_view key, std::string_view bytes);

std::string toHex(std::string_view bytes);

// Bytes from the system's random generator; nothing when it fails.
std::optional<std::string> randomBytes(std::size_t count);

// AES-256-GCM. A sealed text is nonce (12 random bytes, fresh for each call) | ciphertext | tag (16
// bytes); `associated` is authenticated with it but not stored. `key` must be kAeadKeySize bytes.
// Sealing answers nothing when the key is of another size or the generator fails; opening answers
// nothing for a wrong key, a damaged or cut text, or other associated data.
inline constexpr std::size_t kAeadKeySize = 32;
std::optional<std::string> sealAead(std::string_view key, std::string_view plain, std::string_view associated);
std::optional<std::string> openAead(std::string_view key, std::string_view sealed, std::string_view associated);
inline std::string md5Hex(std::string_view bytes) { return toHex(md5(bytes)); }
inline std::string sha1Hex(std::string_view bytes) { return toHex(sha1(bytes)); }
inline std::string hmacSha1Hex(std::string_view key, std::string_view bytes) { return toHex(hmacSha1(key, bytes)); }

}  // namespace platform
