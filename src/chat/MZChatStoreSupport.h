#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/StoreValue.h"

// What the chat store's operations share: the current shop, reading stored values, and fetches.
namespace MZChatStoreSupport {

// Every chat entity, registered with the cache store's model once per process; call before the
// store is first opened (each operation of the chat store calls it too).
void registerEntities();

// The session's shop; 0 while none is chosen.
std::int64_t currentTeamId();

std::int64_t integerOf(const platform::ManagedObject& row, const std::string& key);
std::int32_t int32Of(const platform::ManagedObject& row, const std::string& key);
std::string textOf(const platform::ManagedObject& row, const std::string& key);
std::optional<std::string> optionalTextOf(const platform::ManagedObject& row, const std::string& key);
std::optional<bool> optionalBoolOf(const platform::ManagedObject& row, const std::string& key);

using Objects = std::vector<std::shared_ptr<platform::ManagedObject>>;
// A failed fetch counts as no rows; it is logged.
Objects fetch(platform::ManagedObjectContext& context, platform::FetchRequest request);

// A failed save is logged; the store goes on.
bool saveOrLog(platform::ManagedObjectContext& context, const char* format = "Error is %@");

// A fresh background context of the cache store.
std::shared_ptr<platform::ManagedObjectContext> newContext();

}  // namespace MZChatStoreSupport
