#pragma once

#include <memory>

#include "chat/MZUserMessageModel.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/StoreValue.h"

// One stored conversation of the inbox, keyed by `uid`.
class UserMessage {
 public:
  static constexpr const char* kEntityName = "UserMessage";
  static platform::EntityDescription entityDescription();
  static std::shared_ptr<MZUserMessageModel> convertMZUserMessageModel(const platform::ManagedObject& row);
  // The attributes a conversation model writes (the shop and list number are the caller's).
  static platform::StoreDictionary valuesOf(const MZUserMessageModel& model);
};
