#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonText.h"

namespace localplatform {

// JSON a client sent, read with the client's own depth bound: anything that does not parse or nests
// deeper is the discarded value, which every reader here refuses like text that is not JSON. The
// values read are journaled and printed, which recurses once per level.
inline nlohmann::json readJson(std::string_view text) {
  auto parsed = platform::parseJsonText(text);
  return parsed ? std::move(*parsed) : nlohmann::json(nlohmann::json::value_t::discarded);
}

}  // namespace localplatform
