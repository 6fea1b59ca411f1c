/*
 * Measures nesting with a counter or a heap-held stack, so deep input cannot exhaust the call
 * stack, and parses only text that passed.
 */
#include "platform/foundation/JsonText.h"

#include <utility>
#include <vector>

namespace platform {

bool jsonTextNestsDeeperThan(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // The byte after a backslash is skipped so an escaped quote does not end the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A stray closer at depth 0 is ignored, since the unsigned count would wrap.
      --depth;
    }
  }
  return false;
}

bool jsonNestsDeeperThan(const nlohmann::json& value, std::size_t limit) {
  std::vector<std::pair<const nlohmann::json*, std::size_t>> stack{{&value, 0}};
  while (!stack.empty()) {
    auto [v, depth] = stack.back();
    stack.pop_back();
    if (!v->is_structured()) continue;
    // `depth` counts the containers around `v`: with limit 1, [[]] fails at the inner array, as 1
    // + 1 > 1.
    if (depth + 1 > limit) return true;
    for (const auto& child : *v) stack.emplace_back(&child, depth + 1);
  }
  return false;
}

std::optional<nlohmann::json> parseJsonText(std::string_view text, std::size_t limit) {
  if (jsonTextNestsDeeperThan(text, limit)) return std::nullopt;
  auto value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace platform
