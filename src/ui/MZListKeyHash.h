#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// The hash a list keeps of an item's key. Whoever makes a list's items hashes their keys while it
// has them at hand (`MZListLoader::Page::keys`, `MZListLoader::setItems`), so the list need not read
// every item again to take them: on a long list those reads miss the caches, and cost more than the
// rest of the take.
inline std::uint32_t MZListKeyHash(std::string_view key) {
  const auto h = static_cast<std::uint64_t>(std::hash<std::string_view>{}(key));
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// `MZListKeyHash` of each item's key, in the items' order.
using MZListKeys = std::vector<std::uint32_t>;
