/*
 * Describes, once per process, how an admin maps to a row of the shop's list, for both the store's
 * schema and the conversions.
 */
#include "chat/ChatAdmin.h"

const platform::StoreRecord<MZChatAdmin>& ChatAdmin::record() {
  using T = platform::AttributeType;
  // Columns given a member pointer are filled from the model; those given just a type have no
  // field there, so the writer must add them to the row.
  static const auto record = platform::StoreRecord<MZChatAdmin>(kEntityName)
                                 .attribute("admin_id", &MZChatAdmin::admin_id)
                                 .attribute("nickname", &MZChatAdmin::nickname)
                                 .attribute("avatar", &MZChatAdmin::avatar)
                                 .attribute("online", &MZChatAdmin::online)
                                 .attribute("reply_fans_count", &MZChatAdmin::reply_fans_count)
                                 .attribute("team_id", T::Integer64)
                                 .indexed()
                                 .attribute("index", T::Integer32);
  return record;
}
