#pragma once

#include "platform/store/ManagedObjectModel.h"

// One stored item of a news message, owned by its message.
class MZNews {
 public:
  static constexpr const char* kEntityName = "MZNews";
  static platform::EntityDescription entityDescription();
};
