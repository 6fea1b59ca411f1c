#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Result.h"

namespace platform {
class ManagedObject;
}

// A stored batched event in memory. Only `segmentation`, the event record, carries meaning.
struct QuorvinEvent {
  std::optional<std::string> key;
  nlohmann::json segmentation;
  std::int32_t count = 0;
  double sum = 0;
  double timestamp = 0;

  // A damaged row (its record is not a dictionary) is an error.
  static platform::Result<QuorvinEvent> objectWithManagedObject(const platform::ManagedObject& object);
  const nlohmann::json& serializedData() const { return segmentation; }
};
