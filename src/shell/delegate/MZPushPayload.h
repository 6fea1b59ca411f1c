#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Push payloads come from outside the application: they are read, checked and described for the
// log with the same depth bound as server replies, before anything copies or prints them.
namespace MZPushPayload {

// The payload text as a JSON object; nothing when it does not parse, is no object or nests too deep.
std::optional<nlohmann::json> read(std::string_view text);
// Whether an already built payload may be handled: an object no deeper than the bound.
bool acceptable(const nlohmann::json& payload);
// The payload for a log line, cut after kDescriptionLimit bytes. Only for acceptable payloads.
inline constexpr std::size_t kDescriptionLimit = 4096;
std::string describe(const nlohmann::json& payload);

}  // namespace MZPushPayload
