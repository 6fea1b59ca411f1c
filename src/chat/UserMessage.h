#pragma once

#include <memory>

#include "chat/MZUserMessageModel.h"
#include "platform/store/StoreRecord.h"

// One stored conversation of the inbox, keyed by `uid`: one row per conversation, whoever writes it
// (a write that finds the conversation's row merges into it).
class UserMessage {
 public:
  static constexpr const char* kEntityName = "UserMessage";
  // Which message lines the row has counted (MZCountedLines), written by the dispatcher alone.
  static constexpr const char* kCounted = "counted";
  // The shop ("team_id") and list number ("status") are the caller's.
  static const platform::StoreRecord<MZUserMessageModel>& record();
  static platform::EntityDescription entityDescription() { return record().entityDescription(); }
  static platform::Result<std::shared_ptr<MZUserMessageModel>> convertMZUserMessageModel(const platform::ManagedObject& row);
  // The model's values for writing into a stored row; an unknown "is_new" leaves the row's own.
  static platform::StoreDictionary valuesOf(const MZUserMessageModel& model);
  // The model's values that are present, by attribute place, to update a row with.
  static platform::ManagedObject::PlacedValues presentValuesOf(const MZUserMessageModel& model) {
    return record().presentValues(model);
  }
};
