#pragma once

#include "chat/MZChatAdmin.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectModel.h"

// One stored admin taking part in one conversation (`uid`), at its place in that list.
class ChatFanAdmin {
 public:
  static constexpr const char* kEntityName = "ChatFanAdmin";
  static platform::EntityDescription entityDescription();
  static MZChatAdmin convertMZChatAdminModel(const platform::ManagedObject& row);
};
