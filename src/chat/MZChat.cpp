#include "chat/MZChat.h"

#include <algorithm>

#include "chat/MZChatLine.h"
#include "chat/MZChatStoreSupport.h"
#include "platform/foundation/Log.h"

using namespace MZChatStoreSupport;

// Only the id is indexed: a conversation and a shop hold many messages, and an index on either
// would lead the store's look-ups of one message (and its newest-first pages) to scan them all.
platform::EntityDescription MZChat::entityDescription() {
  using T = platform::AttributeType;
  return {kEntityName,
          {{"avatar", T::String, true, false, {}},
           {"content", T::String, true, false, {}},
           {"created_time", T::Integer32, true, false, {}},
           {"fans_id", T::Integer64, true, false, {}},
           {"uid", T::String, true, false, {}},
           {"register_type", T::String, true, false, {}},
           {"is_autoreply", T::Integer32, true, false, {}},
           {"is_star", T::Integer32, true, false, {}},
           {"m_id", T::Integer64, true, true, {}},
           {"manager_id", T::Integer32, true, false, {}},
           {"manager_nickname", T::String, true, false, {}},
           {"memo", T::String, true, false, {}},
           {"message_type", T::String, true, false, {}},
           {"nickname", T::String, true, false, {}},
           {"resource_url", T::String, true, false, {}},
           {"transmit", T::String, true, false, {}},
           {"team_id", T::Integer64, true, false, {}},
           {"coherence", T::Integer32, true, false, {}},
           {"manager_avatar", T::String, true, false, {}},
           {"menu_name", T::String, true, false, {}}},
          {{"newslist", "MZNews", true, "chat", platform::DeleteRule::Cascade}}};
}

namespace {

platform::StoreValue textValue(const std::optional<std::string>& text) {
  if (text) return *text;
  return std::monostate{};
}

// A news item's number: a number or numeric text, as 32 bits; nothing otherwise.
platform::StoreValue int32Value(const nlohmann::json& item, const char* key) {
  auto it = item.find(key);
  if (it == item.end()) return std::monostate{};
  auto n = MZChatLine::messageIdOf(*it);
  if (!n) return std::monostate{};
  return static_cast<std::int64_t>(static_cast<std::int32_t>(*n));
}

platform::StoreValue textOfItem(const nlohmann::json& item, const char* key) {
  auto it = item.find(key);
  if (it == item.end() || it->is_null()) return std::monostate{};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

}  // namespace

platform::Result<std::shared_ptr<platform::ManagedObject>> MZChat::insert(platform::ManagedObjectContext& context,
                                                                          const MZSocketMessageModel& row, std::int64_t teamId,
                                                                          std::int32_t coherence) {
  MZ_TRY(auto object, context.insertNewObject(kEntityName));
  MZ_TRY_VOID(object->setValues({
      {"uid", row.uid},
      {"team_id", teamId},
      {"created_time", std::int64_t{row.created_time}},
      {"content", row.content},
      {"m_id", row.m_id},
      {"avatar", textValue(row.avatar)},
      {"is_autoreply", std::int64_t{row.is_autoreply}},
      {"is_star", std::int64_t{row.is_star}},
      {"manager_id", std::int64_t{row.manager_id}},
      {"manager_nickname", row.manager_nickname},
      {"manager_avatar", textValue(row.manager_avatar)},
      {"memo", row.memo},
      {"menu_name", textValue(row.menu_name)},
      {"message_type", row.message_type},
      {"nickname", row.nickname},
      {"resource_url", row.resource_url},
      {"transmit", row.transmit},
      {"coherence", std::int64_t{coherence}},
  }));
  if (row.message_type == "news") {
    for (const auto& item : row.news_list) {
      if (!item.is_object()) continue;
      MZ_TRY(auto news, context.insertNewObject(MZNews::kEntityName));
      MZ_TRY_VOID(news->setValues({
          {"title", textOfItem(item, "title")},
          {"url", textOfItem(item, "url")},
          {"cover_attachment_url", textOfItem(item, "cover_attachment_url")},
          {"digest", textOfItem(item, "digest")},
          {"data_type", textOfItem(item, "data_type")},
          {"id", int32Value(item, "id")},
          {"cover_attachment_id", int32Value(item, "cover_attachment_id")},
          {"data_id", int32Value(item, "data_id")},
          {"news_group_id", int32Value(item, "news_group_id")},
      }));
      MZ_TRY_VOID(news->setRelated("chat", object));
    }
  }
  return object;
}

std::shared_ptr<MZSocketMessageModel> MZChat::convertMZChat(platform::ManagedObjectContext& context,
                                                            const std::shared_ptr<platform::ManagedObject>& object) {
  const auto& row = *object;
  auto model = std::make_shared<MZSocketMessageModel>();
  model->created_time = int32Of(row, "created_time");
  model->m_id = integerOf(row, "m_id");
  model->transmit = textOf(row, "transmit");
  model->uid = textOf(row, "uid");
  model->register_type = textOf(row, "register_type");
  model->content = textOf(row, "content");
  model->message_type = textOf(row, "message_type");
  model->resource_url = textOf(row, "resource_url");
  model->manager_avatar = optionalTextOf(row, "manager_avatar");
  model->menu_name = optionalTextOf(row, "menu_name");
  model->avatar = optionalTextOf(row, "avatar");
  model->manager_id = int32Of(row, "manager_id");
  model->manager_nickname = textOf(row, "manager_nickname");

  auto items = context.relatedObjects(object, "newslist");
  if (!items) {
    platform::logError("chat store: news items unreadable: " + items.error().describe());
    return model;
  }
  std::vector<std::pair<std::int64_t, nlohmann::json>> news;
  for (const auto& item : *items) {
    nlohmann::json entry = nlohmann::json::object();
    for (const char* key : {"cover_attachment_id", "data_id", "news_group_id", "id"}) {
      if (!platform::isNull(item->value(key))) entry[key] = integerOf(*item, key);
    }
    for (const char* key : {"cover_attachment_url", "data_type", "digest", "url", "title"}) {
      if (auto text = optionalTextOf(*item, key)) entry[key] = *text;
    }
    news.emplace_back(integerOf(*item, "id"), std::move(entry));
  }
  std::stable_sort(news.begin(), news.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [id, entry] : news) model->news_list.push_back(std::move(entry));
  return model;
}
