#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

// No reply, chat line or stored file of ours nests anywhere near this deep. Deeper values are
// refused where outside text is read: copying, printing or mapping them recurses once per level.
inline constexpr std::size_t kMaximumJsonDepth = 512;

// Whether the text's arrays and objects nest deeper than `limit`, by one pass over the bytes
// (strings skipped); the text need not be valid JSON.
bool jsonTextNestsDeeperThan(std::string_view text, std::size_t limit = kMaximumJsonDepth);
// The same for a value already built, without recursion.
bool jsonNestsDeeperThan(const nlohmann::json& value, std::size_t limit = kMaximumJsonDepth);

// Outside text as JSON: nothing when it does not parse or nests deeper than `limit`.
std::optional<nlohmann::json> parseJsonText(std::string_view text, std::size_t limit = kMaximumJsonDepth);

}  // namespace platform
