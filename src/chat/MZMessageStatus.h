#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The cursor of one conversation's stored history, held by the chat screen between reads and saves.
struct MZMessageStatus {
  // What the last read or save ended at.
  static constexpr std::int32_t kMoreStored = 0;   // older stored messages follow without a gap
  static constexpr std::int32_t kBoundary = 2;     // older messages must come from the back end
  static constexpr std::int32_t kNothingOlder = 3; // the store holds nothing older

  std::int64_t m_id = 0;
  std::optional<std::string> uid;
  std::int32_t coherence = 0;
};
