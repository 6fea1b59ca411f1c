#include "chat/ChatAdmin.h"

#include "chat/MZChatStoreSupport.h"

platform::EntityDescription ChatAdmin::entityDescription() {
  using T = platform::AttributeType;
  return {kEntityName,
          {{"admin_id", T::Integer32, true, false, {}},
           {"nickname", T::String, true, false, {}},
           {"avatar", T::String, true, false, {}},
           {"online", T::Integer32, true, false, {}},
           {"reply_fans_count", T::Integer32, true, false, {}},
           {"team_id", T::Integer64, true, true, {}},
           {"index", T::Integer32, true, false, {}}},
          {}};
}

MZChatAdmin ChatAdmin::convertMZChatAdminModel(const platform::ManagedObject& row) {
  using namespace MZChatStoreSupport;
  MZChatAdmin admin;
  admin.admin_id = int32Of(row, "admin_id");
  admin.reply_fans_count = int32Of(row, "reply_fans_count");
  admin.online = int32Of(row, "online");
  admin.avatar = textOf(row, "avatar");
  admin.nickname = textOf(row, "nickname");
  return admin;
}
