/*
 * Helpers between the chat code and the cache store: they register the chat entities, read typed
 * values out of stored rows, and run fetches and saves. The value readers never fail but fall back
 * to 0, empty text or nothing. Fetching and saving come in two forms, one that returns the error
 * and one that logs it. Both saves roll the context back on failure.
 */
#include "chat/MZChatStoreSupport.h"

#include <cmath>
#include <mutex>

#include "account/MZKeyChainController.h"
#include "chat/ChatAdmin.h"
#include "chat/ChatFanAdmin.h"
#include "chat/MZChat.h"
#include "chat/MZNews.h"
#include "chat/User.h"
#include "chat/UserMessage.h"
#include "platform/foundation/Log.h"
#include "platform/store/FetchRequest.h"
#include "service/CoreDataEntityDeclaration.h"
#include "service/CoreDataManager.h"

namespace MZChatStoreSupport {
namespace {
// Names the same six entities that `registerEntities` registers below; keep the two lists in step.
const CoreDataEntityDeclaration declaredEntities{UserMessage::kEntityName, User::kEntityName,
                                                 MZChat::kEntityName,      MZNews::kEntityName,
                                                 ChatAdmin::kEntityName,   ChatFanAdmin::kEntityName};
}  // namespace

void registerEntities() {
  static std::once_flag once;
  // Later calls do nothing, so a refused entity is logged but not tried again; the remaining
  // entities are still registered.
  std::call_once(once, [] {
    for (auto entity : {UserMessage::entityDescription(), User::entityDescription(), MZChat::entityDescription(),
                        MZNews::entityDescription(), ChatAdmin::entityDescription(), ChatFanAdmin::entityDescription()}) {
      auto registered = CoreDataManager::registerEntity(entity);
      if (!registered) platform::logError("chat store: entity " + entity.name + " refused: " + registered.error().describe());
    }
  });
}

// 0 stands for no shop chosen.
std::int64_t currentTeamId() { return MZKeyChainController::sharedInstance()->shopId().value_or(0); }

std::int64_t integerOf(const platform::ManagedObject& row, const std::string& key) { return integerOf(row.value(key)); }

std::int64_t integerOf(const platform::StoreValue& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (const auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
  // Rounds to nearest with halves away from zero: 2.5 gives 3 and -2.5 gives -3. Null and text
  // fall through to 0, even text such as "12".
  if (const auto* d = std::get_if<double>(&value)) return static_cast<std::int64_t>(std::llround(*d));
  return 0;
}

std::int32_t int32Of(const platform::ManagedObject& row, const std::string& key) {
  return static_cast<std::int32_t>(integerOf(row, key));
}

std::string textOf(const platform::ManagedObject& row, const std::string& key) {
  // Null and values that are not text become empty here; use `optionalTextOf` where that
  // difference matters.
  return optionalTextOf(row, key).value_or(std::string());
}

std::optional<std::string> optionalTextOf(const platform::ManagedObject& row, const std::string& key) {
  const auto value = row.value(key);
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return std::nullopt;
}

std::optional<bool> optionalBoolOf(const platform::ManagedObject& row, const std::string& key) {
  const auto value = row.value(key);
  // Null must be caught first, because `integerOf` would turn it into 0 and an unset flag would
  // read as false.
  if (platform::isNull(value)) return std::nullopt;
  if (const auto* b = std::get_if<bool>(&value)) return *b;
  return integerOf(row, key) != 0;
}

platform::Result<Objects> fetchRows(platform::ManagedObjectContext& context, platform::FetchRequest request) {
  // Passed without moving, since the error below still needs the entity name.
  auto rows = context.execute(request);
  if (!rows) return platform::Error(rows.error()).addContext("fetch " + request.entityName);
  return rows;
}

Objects fetch(platform::ManagedObjectContext& context, platform::FetchRequest request) {
  auto rows = fetchRows(context, std::move(request));
  if (!rows) {
    platform::logError("chat store: " + rows.error().describe());
    // An empty list can therefore mean a failed fetch as well as no rows; callers that must tell
    // them apart use `fetchRows`.
    return {};
  }
  return std::move(*rows);
}

platform::Result<void> save(platform::ManagedObjectContext& context) {
  if (!context.hasChanges()) return platform::success();
  auto saved = context.save();
  if (saved) return saved;
  // Drops the pending changes, so that a later save on this context does not carry the refused
  // ones along.
  context.rollback();
  return platform::Error(saved.error()).addContext("chat store save");
}

bool saveOrLog(platform::ManagedObjectContext& context, const char* format) {
  if (!context.hasChanges()) return true;
  auto saved = context.save();
  if (saved) return true;
  std::string text = format;
  const auto described = saved.error().describe();
  // The first "%@" takes the full description and the second the bare message: "save failed: %@
  // (%@)" gets both, and a format with one placeholder gets only the description.
  if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, described);
  if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, saved.error().message);
  platform::logError(text);
  // Unsaved edits are gone once this returns false, so a caller that wants to retry must make them
  // again.
  context.rollback();
  return false;
}

std::shared_ptr<platform::ManagedObjectContext> newContext() {
  return CoreDataManager::sharedInstance()->backgroundManagedObjectContext();
}

}  // namespace MZChatStoreSupport
