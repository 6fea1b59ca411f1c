#include "chat/ChatFanAdmin.h"

#include "chat/MZChatStoreSupport.h"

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
  using namespace MZChatStoreSupport;
  MZChatAdmin admin;
  admin.admin_id = int32Of(row, "admin_id");
  admin.reply_fans_count = int32Of(row, "reply_fans_count");
  admin.online = int32Of(row, "online");
  admin.avatar = textOf(row, "avatar");
  admin.nickname = textOf(row, "nickname");
  return admin;
}
