/*
 * Moves chat messages between their model and their stored rows. One attribute table, built by
 * record(), serves both directions, so a column and its model field stay paired. insert writes the
 * message and then a linked row for each news item, and leaves saving to its caller. The two
 * converters start from an object or from fetched values and share readNewsItems for the items.
 */
#include "chat/MZChat.h"

#include <algorithm>

#include "chat/MZChatLine.h"
#include "chat/MZChatStoreSupport.h"

using namespace MZChatStoreSupport;

// A conversation's pages and the look-up of one of its messages use (team_id, uid, m_id): equality on
// the first two and the id's order, so their cost does not grow with the store. A single-column index
// on uid or team_id would let SQLite pick it for those look-ups and scan the whole conversation.
const platform::StoreRecord<MZSocketMessageModel>& MZChat::record() {
  using M = MZSocketMessageModel;
  using T = platform::AttributeType;
  // Built once, on the first call. The attributes given only a type (fans_id, team_id, coherence)
  // have no model field, so a model read back does not carry them. The cascade rule removes a
  // message's news items together with the message.
  static const auto record = platform::StoreRecord<M>(kEntityName)
                                 .attribute("avatar", &M::avatar)
                                 .attribute("content", &M::content)
                                 .attribute("created_time", &M::created_time)
                                 .attribute("fans_id", T::Integer64)
                                 .attribute("uid", &M::uid)
                                 .attribute("register_type", &M::register_type)
                                 .attribute("is_autoreply", &M::is_autoreply)
                                 .attribute("is_star", &M::is_star)
                                 .attribute("m_id", &M::m_id)
                                 .indexed()
                                 .attribute("manager_id", &M::manager_id)
                                 .attribute("manager_nickname", &M::manager_nickname)
                                 .attribute("memo", &M::memo)
                                 .attribute("message_type", &M::message_type)
                                 .attribute("nickname", &M::nickname)
                                 .attribute("resource_url", &M::resource_url)
                                 .attribute("transmit", &M::transmit)
                                 .attribute("team_id", T::Integer64)
                                 .attribute("coherence", T::Integer32)
                                 .attribute("manager_avatar", &M::manager_avatar)
                                 .attribute("menu_name", &M::menu_name)
                                 .relationship({"newslist", "MZNews", true, "chat", platform::DeleteRule::Cascade})
                                 .index({"team_id", "uid", "m_id"});
  return record;
}

namespace {

// A news item's number: a number or numeric text, as 32 bits; nothing otherwise.
platform::StoreValue int32Value(const nlohmann::json& item, const char* key) {
  auto it = item.find(key);
  if (it == item.end()) return std::monostate{};
  // 42, 42.9 and "42" all give 42; "abc" and true give null.
  auto n = MZChatLine::messageIdOf(*it);
  if (!n) return std::monostate{};
  // Only the low 32 bits are kept, so 4294967297 becomes 1; the result is widened again because
  // integers are stored as 64 bits.
  return static_cast<std::int64_t>(static_cast<std::int32_t>(*n));
}

// Text of an item's member. An absent or null member stays null, and other types are kept as JSON
// text: 7 becomes "7", true becomes "true".
platform::StoreValue textOfItem(const nlohmann::json& item, const char* key) {
  auto it = item.find(key);
  if (it == item.end() || it->is_null()) return std::monostate{};
  // Strings are taken directly, since dump would store them with their quotes and escapes.
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

}  // namespace

// Adds the message without looking for one already stored, so the caller has to check first. An
// error partway leaves the objects added so far in the context; the caller must then not save
// them.
platform::Result<std::shared_ptr<platform::ManagedObject>> MZChat::insert(platform::ManagedObjectContext& context,
                                                                          const MZSocketMessageModel& row, std::int64_t teamId,
                                                                          std::int32_t coherence) {
  MZ_TRY(auto object, context.insertNewObject(kEntityName));
  auto values = record().toRow(row);
  // Shop and run mark are not in the model, so they join its values here and are set in the same
  // call.
  values["team_id"] = teamId;
  values["coherence"] = std::int64_t{coherence};
  MZ_TRY_VOID(object->setValues(values));
  // A news_list on a message of another kind is not stored.
  if (row.message_type == "news") {
    for (const auto& item : row.news_list) {
      // An item that is not an object has no members and would become a row of nulls.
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
      // Linking from the item's side is enough: "chat" is the inverse of "newslist" in the table,
      // through which readNewsItems finds the item.
      MZ_TRY_VOID(news->setRelated("chat", object));
    }
  }
  return object;
}

namespace {

// A news message's items, sorted by id, into its model.
platform::Result<void> readNewsItems(platform::ManagedObjectContext& context, const std::shared_ptr<platform::ManagedObject>& object,
                                     MZSocketMessageModel& model) {
  auto items = context.relatedObjects(object, "newslist");
  if (!items) return platform::Error(items.error()).addContext("news items of a stored message");
  std::vector<std::pair<std::int64_t, nlohmann::json>> news;
  for (const auto& item : *items) {
    nlohmann::json entry = nlohmann::json::object();
    for (const char* key : {"cover_attachment_id", "data_id", "news_group_id", "id"}) {
      // A null number is left out rather than given as 0, so a reader can tell absent from zero.
      if (!platform::isNull(item->value(key))) entry[key] = integerOf(*item, key);
    }
    for (const char* key : {"cover_attachment_url", "data_type", "digest", "url", "title"}) {
      if (auto text = optionalTextOf(*item, key)) entry[key] = *text;
    }
    // The id goes beside the entry as its sort key, as the entry may lack one.
    news.emplace_back(integerOf(*item, "id"), std::move(entry));
  }
  // The order the items had in the message is not stored, so ids decide: 3, 1, 2 come back as 1,
  // 2, 3. Items with equal ids keep the order they were fetched in.
  std::stable_sort(news.begin(), news.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [id, entry] : news) model.news_list.push_back(std::move(entry));
  return platform::success();
}

}  // namespace

platform::Result<std::shared_ptr<MZSocketMessageModel>> MZChat::convertMZChat(
    platform::ManagedObjectContext& context, const std::shared_ptr<platform::ManagedObject>& object) {
  // Values that do not fit the table end the conversion with an error instead of a half-filled
  // model.
  MZ_TRY(auto read, record().fromRow(*object));
  auto model = std::make_shared<MZSocketMessageModel>(std::move(read));
  // Only a news message has items (insert adds them to no other), so no other asks the store.
  if (model->message_type == "news") MZ_TRY_VOID(readNewsItems(context, object, *model));
  return model;
}

platform::Result<std::shared_ptr<MZSocketMessageModel>> MZChat::convertStored(platform::ManagedObjectContext& context,
                                                                               const platform::PersistentStoreCoordinator::Row& row) {
  // The entity description is needed to read the bare values, which come without an object to
  // describe them.
  const auto* entity = context.persistentStoreCoordinator()->managedObjectModel().entity(kEntityName);
  if (!entity) return platform::Error(platform::kStoreErrorDomain, 7, std::string("no entity \"") + kEntityName + "\" in the model");
  MZ_TRY(auto read, record().fromStoredValues(*entity, row.values));
  auto model = std::make_shared<MZSocketMessageModel>(std::move(read));
  if (model->message_type == "news") {
    // Only a news message pays for loading its object, found by the row's primary key, because the
    // relationship cannot be followed from values alone.
    MZ_TRY(auto object, context.existingObject({kEntityName, row.pk}));
    MZ_TRY_VOID(readNewsItems(context, object, *model));
  }
  return model;
}
