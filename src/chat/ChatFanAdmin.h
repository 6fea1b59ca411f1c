#pragma once

#include "chat/MZChatAdmin.h"
#include "platform/store/StoreRecord.h"

// One stored admin taking part in one conversation (`uid`), at its place in that list.
class ChatFanAdmin {
 public:
  static constexpr const char* kEntityName = "ChatFanAdmin";
  // The shop ("team_id"), the conversation ("uid") and the place ("index") are the caller's.
  static const platform::StoreRecord<MZChatAdmin>& record();
  static platform::EntityDescription entityDescription() { return record().entityDescription(); }
};
