#pragma once

#include "chat/MZChatAdmin.h"
#include "platform/store/StoreRecord.h"

// One stored admin of the shop, at its place in the list (`index`, from 1).
class ChatAdmin {
 public:
  static constexpr const char* kEntityName = "ChatAdmin";
  // The shop ("team_id") and the place ("index") are the caller's.
  static const platform::StoreRecord<MZChatAdmin>& record();
  static platform::EntityDescription entityDescription() { return record().entityDescription(); }
};
