#include "chat/CoreDataManagerChatAdmin.h"

#include "chat/ChatAdmin.h"
#include "chat/ChatFanAdmin.h"
#include "chat/MZChatStoreSupport.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/FetchRequest.h"

using namespace MZChatStoreSupport;
using platform::Predicate;

namespace {

platform::StoreDictionary adminValues(const MZChatAdmin& admin, std::int64_t team, std::int64_t index) {
  return {{"team_id", team},
          {"admin_id", std::int64_t{admin.admin_id}},
          {"online", std::int64_t{admin.online}},
          {"reply_fans_count", std::int64_t{admin.reply_fans_count}},
          {"nickname", admin.nickname},
          {"avatar", admin.avatar},
          {"index", index}};
}

void insertAdmin(platform::ManagedObjectContext& context, const char* entity, platform::StoreDictionary values) {
  auto object = context.insertNewObject(entity);
  if (!object) {
    platform::logError("Error is " + object.error().describe());
    return;
  }
  if (auto set = (*object)->setValues(values); !set) platform::logError("Error is " + set.error().describe());
}

Predicate conversationOfShop(std::int64_t team, const std::string& uid) {
  return Predicate::allOf({Predicate::equal("team_id", team), Predicate::equal("uid", uid)});
}

}  // namespace

void CoreDataManagerChatAdmin::readChatAdminWhere(const std::optional<Predicate>& where, const std::string& entityName,
                                                  AdminsBlock completedBlock) {
  auto context = newContext();
  const auto team = currentTeamId();
  context->perform([context, team, where, entityName, completedBlock] {
    auto predicate = Predicate::equal("team_id", team);
    if (where) predicate = Predicate::allOf({predicate, *where});
    auto rows = fetch(*context, {entityName, predicate, {{"index", true}}, std::nullopt});
    std::vector<MZChatAdmin> admins;
    const bool fanList = entityName == ChatFanAdmin::kEntityName;
    for (const auto& row : rows) {
      admins.push_back(fanList ? ChatFanAdmin::convertMZChatAdminModel(*row) : ChatAdmin::convertMZChatAdminModel(*row));
    }
    if (completedBlock) platform::RunLoop::main().post([completedBlock, admins] { completedBlock(admins); });
  });
}

void CoreDataManagerChatAdmin::saveAdminArray(const std::vector<MZChatAdmin>& admins) {
  auto context = newContext();
  const auto team = currentTeamId();
  context->perform([context, team, admins] {
    for (const auto& row : fetch(*context, {ChatAdmin::kEntityName, Predicate::equal("team_id", team), {}, std::nullopt})) {
      context->deleteObject(row);
    }
    std::int64_t index = 1;
    for (const auto& admin : admins) insertAdmin(*context, ChatAdmin::kEntityName, adminValues(admin, team, index++));
    saveOrLog(*context);
  });
}

void CoreDataManagerChatAdmin::saveFanAdminArray(const std::optional<std::vector<MZChatAdmin>>& admins, const std::string& uid) {
  auto context = newContext();
  const auto team = currentTeamId();
  context->perform([context, team, admins, uid] {
    for (const auto& row : fetch(*context, {ChatFanAdmin::kEntityName, conversationOfShop(team, uid), {}, std::nullopt})) {
      context->deleteObject(row);
    }
    if (admins) {
      std::int64_t index = 1;
      for (const auto& admin : *admins) {
        auto values = adminValues(admin, team, index++);
        values["uid"] = uid;
        insertAdmin(*context, ChatFanAdmin::kEntityName, std::move(values));
      }
    }
    saveOrLog(*context);
  });
}

void CoreDataManagerChatAdmin::insertFanAdminArray(const std::vector<MZChatAdmin>& admins, const std::string& uid) {
  auto context = newContext();
  const auto team = currentTeamId();
  context->perform([context, team, admins, uid] {
    auto rows = fetch(*context, {ChatFanAdmin::kEntityName, conversationOfShop(team, uid), {{"index", true}}, std::nullopt});
    std::int64_t index = 1;
    for (const auto& row : rows) {
      if (integerOf(*row, "index") != index) (void)row->setValue("index", index);
      ++index;
    }
    for (const auto& admin : admins) {
      auto values = adminValues(admin, team, index++);
      values["uid"] = uid;
      insertAdmin(*context, ChatFanAdmin::kEntityName, std::move(values));
    }
    saveOrLog(*context, "Unresolved error %@, %@");
  });
}
