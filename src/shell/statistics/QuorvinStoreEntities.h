#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Result.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectModel.h"

// The statistics store's two entities and their rows, declared in one place: "Event" (a batched
// event record) and "Data" (a request record waiting for delivery). The archived dictionaries are
// kept as JSON text.
namespace quorvin_store {

inline constexpr const char* kEventEntity = "Event";
inline constexpr const char* kDataEntity = "Data";

struct EventRow {
  std::optional<std::string> key;
  double count = 0;
  double sum = 0;
  double timestamp = 0;
  nlohmann::json segmentation;  // the event record
};

struct DataRow {
  nlohmann::json post;  // the request record
};

platform::ManagedObjectModel model();

platform::StoreDictionary toValues(const EventRow& row);
platform::StoreDictionary toValues(const DataRow& row);
// A stored row read back; a damaged one (not a dictionary where one belongs) is an error.
platform::Result<EventRow> eventRow(const platform::ManagedObject& object);
platform::Result<DataRow> dataRow(const platform::ManagedObject& object);

}  // namespace quorvin_store
