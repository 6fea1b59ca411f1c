/*
 * Describes, once per process, how an admin maps to a row of a conversation's list, for both the
 * store's schema and the conversions.
 */
#include "chat/ChatFanAdmin.h"

const platform::StoreRecord<MZChatAdmin>& ChatFanAdmin::record() {
  using T = platform::AttributeType;
  // The admin columns must keep the names ChatAdmin uses, because CoreDataManagerChatAdmin builds
  // the rows of both entities with ChatAdmin's record. The conversation's "uid" is added by the
  // writer, as are the shop and the place.
  static const auto record = platform::StoreRecord<MZChatAdmin>(kEntityName)
                                 .attribute("team_id", T::Integer64)
                                 .indexed()
                                 .attribute("fans_id", T::Integer64)
                                 .attribute("uid", T::String)
                                 .indexed()
                                 .attribute("index", T::Integer32)
                                 .attribute("admin_id", &MZChatAdmin::admin_id)
                                 .attribute("online", &MZChatAdmin::online)
                                 .attribute("reply_fans_count", &MZChatAdmin::reply_fans_count)
                                 .attribute("avatar", &MZChatAdmin::avatar)
                                 .attribute("nickname", &MZChatAdmin::nickname);
  return record;
}
