#include "chat/UserMessage.h"

const platform::StoreRecord<MZUserMessageModel>& UserMessage::record() {
  using M = MZUserMessageModel;
  using T = platform::AttributeType;
  static const auto record = platform::StoreRecord<M>(kEntityName)
                                 .attribute("m_id", &M::m_id)
                                 .attribute("fans_id", &M::fans_id)
                                 .attribute("uid", &M::uid)
                                 .unique()
                                 .attribute("external_id", &M::external_id)
                                 .attribute("buyer_id", &M::buyer_id)
                                 .attribute("fans_type", &M::fans_type)
                                 .attribute("admin_id", &M::admin_id)
                                 .attribute("message_unread_count", &M::message_unread_count)
                                 .attribute("created_time", &M::created_time)
                                 .attribute("message_type", &M::message_type)
                                 .attribute("comment", &M::comment)
                                 .attribute("nickname", &M::nickname)
                                 .attribute("content", &M::content)
                                 .attribute("avatar", &M::avatar)
                                 .attribute("type", &M::type)
                                 .attribute("status", T::Integer32)
                                 .attribute("team_id", T::Integer64)
                                 .indexed()
                                 .attribute("is_new", &M::is_new)
                                 .attribute("menu_name", &M::menu_name)
                                 .attribute("register_type", &M::register_type)
                                 .attribute("account", &M::account)
                                 .attribute("weixin", &M::weixin)
                                 .attribute(kCounted, T::Binary);
  return record;
}

platform::Result<std::shared_ptr<MZUserMessageModel>> UserMessage::convertMZUserMessageModel(
    const platform::ManagedObject& row) {
  MZ_TRY(auto model, record().fromRow(row));
  return std::make_shared<MZUserMessageModel>(std::move(model));
}

platform::StoreDictionary UserMessage::valuesOf(const MZUserMessageModel& model) {
  auto values = record().toRow(model);
  if (!model.is_new) values.erase("is_new");
  return values;
}
