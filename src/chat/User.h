#pragma once

#include <memory>

#include "chat/MZUserModel.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectModel.h"

// One stored customer of a shop.
class User {
 public:
  static constexpr const char* kEntityName = "User";
  static platform::EntityDescription entityDescription();
  static std::shared_ptr<MZUserModel> convertMZUserModel(const platform::ManagedObject& row);
};
