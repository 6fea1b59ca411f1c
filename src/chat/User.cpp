#include "chat/User.h"

const platform::StoreRecord<MZUserModel>& User::record() {
  using M = MZUserModel;
  using T = platform::AttributeType;
  static const auto record = platform::StoreRecord<M>(kEntityName)
                                 .attribute("fans_id", &M::fans_id)
                                 .attribute("uid", &M::uid)
                                 .indexed()
                                 .attribute("external_id", &M::external_id)
                                 .attribute("buyer_id", &M::buyer_id)
                                 .attribute("fans_type", &M::fans_type)
                                 .attribute("admin_id", &M::admin_id)
                                 .attribute("comment", &M::comment)
                                 .attribute("nickname", &M::nickname)
                                 .attribute("avatar", &M::avatar)
                                 .attribute("type", &M::type)
                                 .attribute("follow_time", &M::follow_time)
                                 .attribute("team_id", T::Integer64)
                                 .indexed()
                                 .attribute("account", &M::account)
                                 .attribute("weixin", &M::weixin)
                                 .attribute("register_type", &M::register_type);
  return record;
}

platform::Result<std::shared_ptr<MZUserModel>> User::convertMZUserModel(const platform::ManagedObject& row) {
  MZ_TRY(auto user, record().fromRow(row));
  return std::make_shared<MZUserModel>(std::move(user));
}
