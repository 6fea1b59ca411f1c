#include "chat/ChatFanAdmin.h"

#include "chat/ChatAdmin.h"

platform::EntityDescription ChatFanAdmin::entityDescription() {
  using T = platform::AttributeType;
  return {kEntityName,
          {{"team_id", T::Integer64, true, true, {}},
           {"fans_id", T::Integer64, true, false, {}},
           {"uid", T::String, true, true, {}},
           {"index", T::Integer32, true, false, {}},
           {"admin_id", T::Integer32, true, false, {}},
           {"online", T::Integer32, true, false, {}},
           {"reply_fans_count", T::Integer32, true, false, {}},
           {"avatar", T::String, true, false, {}},
           {"nickname", T::String, true, false, {}}},
          {}};
}

MZChatAdmin ChatFanAdmin::convertMZChatAdminModel(const platform::ManagedObject& row) {
  // A conversation's admin row holds the same admin columns as the shop's list.
  return ChatAdmin::convertMZChatAdminModel(row);
}
