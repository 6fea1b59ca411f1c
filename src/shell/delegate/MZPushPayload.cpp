/*
 * Parses, checks and prints push payloads, refusing anything that is not an object.
 */
#include "shell/delegate/MZPushPayload.h"

#include "platform/foundation/JsonText.h"

namespace MZPushPayload {

std::optional<nlohmann::json> read(std::string_view text) {
  auto parsed = platform::parseJsonText(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return parsed;
}

bool acceptable(const nlohmann::json& payload) {
  return payload.is_object() && !platform::jsonNestsDeeperThan(payload);
}

std::string describe(const nlohmann::json& payload) {
  // Invalid UTF-8 is replaced instead of making dump throw. A 5000-byte text keeps 4096 bytes and
  // gains "... (5000 bytes in all)".
  auto text = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (const auto whole = text.size(); whole > kDescriptionLimit) {
    text.resize(kDescriptionLimit);
    text += "... (" + std::to_string(whole) + " bytes in all)";
  }
  return text;
}

}  // namespace MZPushPayload
