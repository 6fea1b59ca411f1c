#include "chat/UserMessage.h"

#include "chat/MZChatStoreSupport.h"

using namespace MZChatStoreSupport;

platform::EntityDescription UserMessage::entityDescription() {
  using T = platform::AttributeType;
  return {kEntityName,
          {{"m_id", T::Integer64, true, false, {}},
           {"fans_id", T::Integer32, true, false, {}},
           {"uid", T::String, true, true, {}},
           {"external_id", T::Integer32, true, false, {}},
           {"buyer_id", T::Integer32, true, false, {}},
           {"fans_type", T::Integer32, true, false, {}},
           {"admin_id", T::Integer32, true, false, {}},
           {"message_unread_count", T::Integer32, true, false, {}},
           {"created_time", T::Integer32, true, false, {}},
           {"message_type", T::String, true, false, {}},
           {"comment", T::String, true, false, {}},
           {"nickname", T::String, true, false, {}},
           {"content", T::String, true, false, {}},
           {"avatar", T::String, true, false, {}},
           {"type", T::String, true, false, {}},
           {"status", T::Integer32, true, false, {}},
           {"team_id", T::Integer64, true, true, {}},
           {"is_new", T::Boolean, true, false, {}},
           {"menu_name", T::String, true, false, {}},
           {"register_type", T::String, true, false, {}},
           {"account", T::String, true, false, {}},
           {"weixin", T::String, true, false, {}}},
          {}};
}

std::shared_ptr<MZUserMessageModel> UserMessage::convertMZUserMessageModel(const platform::ManagedObject& row) {
  auto model = std::make_shared<MZUserMessageModel>();
  model->m_id = integerOf(row, "m_id");
  model->fans_id = int32Of(row, "fans_id");
  model->buyer_id = int32Of(row, "buyer_id");
  model->external_id = int32Of(row, "external_id");
  model->fans_type = int32Of(row, "fans_type");
  model->admin_id = int32Of(row, "admin_id");
  model->message_unread_count = int32Of(row, "message_unread_count");
  model->created_time = int32Of(row, "created_time");
  model->message_type = textOf(row, "message_type");
  model->comment = textOf(row, "comment");
  model->nickname = textOf(row, "nickname");
  model->content = textOf(row, "content");
  model->avatar = optionalTextOf(row, "avatar");
  model->type = textOf(row, "type");
  model->is_new = optionalBoolOf(row, "is_new");
  model->menu_name = optionalTextOf(row, "menu_name");
  model->register_type = optionalTextOf(row, "register_type");
  model->weixin = optionalTextOf(row, "weixin");
  model->account = optionalTextOf(row, "account");
  model->uid = textOf(row, "uid");
  return model;
}

platform::StoreDictionary UserMessage::valuesOf(const MZUserMessageModel& m) {
  auto text = [](const std::optional<std::string>& t) -> platform::StoreValue {
    if (t) return *t;
    return std::monostate{};
  };
  platform::StoreDictionary values = {
      {"m_id", m.m_id},
      {"fans_id", std::int64_t{m.fans_id}},
      {"uid", m.uid},
      {"external_id", std::int64_t{m.external_id}},
      {"buyer_id", std::int64_t{m.buyer_id}},
      {"fans_type", std::int64_t{m.fans_type}},
      {"admin_id", std::int64_t{m.admin_id}},
      {"message_unread_count", std::int64_t{m.message_unread_count}},
      {"created_time", std::int64_t{m.created_time}},
      {"message_type", m.message_type},
      {"comment", m.comment},
      {"nickname", m.nickname},
      {"content", m.content},
      {"avatar", text(m.avatar)},
      {"type", m.type},
      {"menu_name", text(m.menu_name)},
      {"register_type", text(m.register_type)},
      {"account", text(m.account)},
      {"weixin", text(m.weixin)},
  };
  if (m.is_new) values["is_new"] = *m.is_new;
  return values;
}
