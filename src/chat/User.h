#pragma once

#include <memory>

#include "chat/MZUserModel.h"
#include "platform/store/StoreRecord.h"

// One stored customer of a shop.
class User {
 public:
  static constexpr const char* kEntityName = "User";
  // The shop ("team_id") is the caller's.
  static const platform::StoreRecord<MZUserModel>& record();
  static platform::EntityDescription entityDescription() { return record().entityDescription(); }
  static platform::Result<std::shared_ptr<MZUserModel>> convertMZUserModel(const platform::ManagedObject& row);
};
