#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Result.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/StoreRecord.h"

// The statistics store's two entities: "Event" (a batched event record) and "Data" (a request
// record waiting for delivery). The archived dictionaries are kept as JSON text.
namespace quorvin_store {

inline constexpr const char* kEventEntity = "Event";
inline constexpr const char* kDataEntity = "Data";

struct EventRow {
  std::optional<std::string> key;
  double count = 0;
  double sum = 0;
  double timestamp = 0;
  std::string segmentation;  // the event record
  static const platform::StoreRecord<EventRow>& storeRecord();
};

struct DataRow {
  std::string post;  // the request record
  static const platform::StoreRecord<DataRow>& storeRecord();
};

platform::ManagedObjectModel model();

// The archived dictionaries of stored rows; a damaged row (a value of the wrong kind, or text that
// is not a dictionary) is an error naming the row.
platform::Result<nlohmann::json> eventRecord(const platform::ManagedObject& object);
platform::Result<nlohmann::json> requestRecord(const platform::ManagedObject& object);

}  // namespace quorvin_store
