#pragma once

#include <optional>
#include <string>
#include <string_view>

// Standard base64 with padding, for bytes kept inside JSON archives.
std::string encodeBase64(std::string_view bytes);
// Nothing for text that is not well-formed base64.
std::optional<std::string> decodeBase64(std::string_view text);
