/*
 * Reads and rewrites the stored admin lists, keeping each list's order in an "index" column that
 * starts at 1. Every operation takes the current shop on the calling thread, then works in a block
 * on a new context, so a later change of shop does not redirect it. Writers put their deletions
 * and insertions into one save, and log failures instead of reporting them. The reader answers its
 * caller on the main loop, with the admins or with the error.
 */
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

// The record fills the columns the model has; the shop and the place are added by hand. A
// conversation's row also needs "uid", which the callers set afterwards because the shop's list
// has no such column.
platform::StoreDictionary adminValues(const MZChatAdmin& admin, std::int64_t team, std::int64_t index) {
  // Both lists store the same admin columns.
  auto values = ChatAdmin::record().toRow(admin);
  values["team_id"] = team;
  values["index"] = index;
  return values;
}

// A failure here is logged and the caller goes on with the next admin. The failed one's number is
// already spent, so a list of three may be stored with places 1 and 3.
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
    // The shop's condition is joined to the caller's, never replaced by it, so no condition can
    // bring in another shop's admins.
    auto predicate = Predicate::equal("team_id", team);
    if (where) predicate = Predicate::allOf({predicate, *where});
    const auto& record = entityName == ChatFanAdmin::kEntityName ? ChatFanAdmin::record() : ChatAdmin::record();
    // Failures leave this lambda as its result, so the caller is answered either way. One row that
    // cannot be converted fails the whole list.
    auto read = [&]() -> platform::Result<std::vector<MZChatAdmin>> {
      MZ_TRY(auto rows, fetchRows(*context, {entityName, predicate, {{"index", true}}, std::nullopt}));
      std::vector<MZChatAdmin> admins;
      for (const auto& row : rows) {
        MZ_TRY(auto admin, record.fromRow(*row));
        admins.push_back(std::move(admin));
      }
      return admins;
    };
    answerOnMain(completedBlock, read());
  });
}

void CoreDataManagerChatAdmin::saveAdminArray(const std::vector<MZChatAdmin>& admins) {
  auto context = newContext();
  const auto team = currentTeamId();
  context->perform([context, team, admins] {
    auto old = fetchRows(*context, {ChatAdmin::kEntityName, Predicate::equal("team_id", team), {}, std::nullopt});
    // Leaving before the first deletion keeps the old list when it cannot be read; going on would
    // add the new admins beside it.
    if (!old) return platform::logError("Error is " + old.error().describe());
    for (const auto& row : *old) context->deleteObject(row);
    // Places follow the order of the vector. An empty vector just clears the shop's list.
    std::int64_t index = 1;
    for (const auto& admin : admins) insertAdmin(*context, ChatAdmin::kEntityName, adminValues(admin, team, index++));
    saveOrLog(*context);
  });
}

void CoreDataManagerChatAdmin::saveFanAdminArray(const std::optional<std::vector<MZChatAdmin>>& admins, const std::string& uid) {
  auto context = newContext();
  const auto team = currentTeamId();
  context->perform([context, team, admins, uid] {
    // Both the shop and the conversation are matched, so other conversations keep their admins.
    auto old = fetchRows(*context, {ChatFanAdmin::kEntityName, conversationOfShop(team, uid), {}, std::nullopt});
    if (!old) return platform::logError("Error is " + old.error().describe());
    for (const auto& row : *old) context->deleteObject(row);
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
    auto rows = fetchRows(*context, {ChatFanAdmin::kEntityName, conversationOfShop(team, uid), {{"index", true}}, std::nullopt});
    // Without the stored list the new admins' places are unknown.
    if (!rows) return platform::logError("Unresolved error " + rows.error().describe());
    // Numbering the rows afresh in their stored order closes gaps: places 1, 3 and 4 become 1, 2
    // and 3, and the first new admin gets 4. Rows already in place are not written.
    std::int64_t index = 1;
    for (const auto& row : *rows) {
      if (integerOf(*row, "index") != index) {
        // Nothing has been saved yet, so giving up here leaves the stored list as it was.
        if (auto set = row->setValue("index", index); !set) return platform::logError("Unresolved error " + set.error().describe());
      }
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
