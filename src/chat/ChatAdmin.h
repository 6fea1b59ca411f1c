#pragma once

#include <memory>

#include "chat/MZChatAdmin.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectModel.h"

// One stored admin of the shop, at its place in the list (`index`, from 1).
class ChatAdmin {
 public:
  static constexpr const char* kEntityName = "ChatAdmin";
  static platform::EntityDescription entityDescription();
  static MZChatAdmin convertMZChatAdminModel(const platform::ManagedObject& row);
};
