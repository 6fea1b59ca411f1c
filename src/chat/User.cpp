#include "chat/User.h"

#include "chat/MZChatStoreSupport.h"

using namespace MZChatStoreSupport;

platform::EntityDescription User::entityDescription() {
  using T = platform::AttributeType;
  return {kEntityName,
          {{"fans_id", T::Integer32, true, false, {}},
           {"uid", T::String, true, true, {}},
           {"external_id", T::Integer32, true, false, {}},
           {"buyer_id", T::Integer32, true, false, {}},
           {"fans_type", T::Integer32, true, false, {}},
           {"admin_id", T::Integer32, true, false, {}},
           {"comment", T::String, true, false, {}},
           {"nickname", T::String, true, false, {}},
           {"avatar", T::String, true, false, {}},
           {"type", T::String, true, false, {}},
           {"follow_time", T::Integer32, true, false, {}},
           {"team_id", T::Integer64, true, true, {}},
           {"account", T::String, true, false, {}},
           {"weixin", T::String, true, false, {}},
           {"register_type", T::String, true, false, {}}},
          {}};
}

std::shared_ptr<MZUserModel> User::convertMZUserModel(const platform::ManagedObject& row) {
  auto user = std::make_shared<MZUserModel>();
  user->fans_id = int32Of(row, "fans_id");
  user->external_id = int32Of(row, "external_id");
  user->fans_type = int32Of(row, "fans_type");
  user->buyer_id = int32Of(row, "buyer_id");
  user->admin_id = int32Of(row, "admin_id");
  user->follow_time = int32Of(row, "follow_time");
  user->uid = textOf(row, "uid");
  user->comment = textOf(row, "comment");
  user->nickname = textOf(row, "nickname");
  user->avatar = optionalTextOf(row, "avatar");
  user->type = textOf(row, "type");
  user->account = optionalTextOf(row, "account");
  user->weixin = optionalTextOf(row, "weixin");
  user->register_type = optionalTextOf(row, "register_type");
  return user;
}
