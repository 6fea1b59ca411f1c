#pragma once

#include <cstddef>
#include <mutex>

#include <nlohmann/json.hpp>

// The batched event records, kept in the statistics store until the recorder flushes them.
class QuorvinEventQueue {
 public:
  void recordEvent(const nlohmann::json& record);
  std::size_t count();
  // Every stored record in stored order, removed from the store as it is handed over. A damaged
  // row is dropped (logged), so it cannot hold back the ones after it.
  nlohmann::json eventArray();

 private:
  std::mutex mutex_;
};
