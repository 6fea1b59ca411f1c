#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Completion.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/StoreRecord.h"
#include "platform/store/StoreValue.h"

// What the chat store's operations share: the current shop, reading stored values, and fetches.
namespace MZChatStoreSupport {

// Every chat entity, registered with the cache store's model once per process; the chat start-up
// calls it before the store is first opened. The chat store never registers them itself: used
// before, its reads and writes answer the store's "no entity" error.
void registerEntities();

// The session's shop; 0 while none is chosen.
std::int64_t currentTeamId();

std::int64_t integerOf(const platform::ManagedObject& row, const std::string& key);
std::int64_t integerOf(const platform::StoreValue& value);
std::int32_t int32Of(const platform::ManagedObject& row, const std::string& key);
std::string textOf(const platform::ManagedObject& row, const std::string& key);
std::optional<std::string> optionalTextOf(const platform::ManagedObject& row, const std::string& key);
std::optional<bool> optionalBoolOf(const platform::ManagedObject& row, const std::string& key);

using Objects = std::vector<std::shared_ptr<platform::ManagedObject>>;
// The rows, or why they could not be read: a failed fetch is never "no rows".
platform::Result<Objects> fetchRows(platform::ManagedObjectContext& context, platform::FetchRequest request);
// For a look-up of a row to update, where a failure is logged and nothing is updated.
Objects fetch(platform::ManagedObjectContext& context, platform::FetchRequest request);

// Saves the context's changes; a failure rolls them back and is returned.
platform::Result<void> save(platform::ManagedObjectContext& context);

// The models of rows read through an entity's record; a row that does not read is the error.
template <class M>
platform::Result<std::vector<std::shared_ptr<M>>> modelsOf(const platform::StoreRecord<M>& record, const Objects& rows) {
  std::vector<std::shared_ptr<M>> models;
  models.reserve(rows.size());
  for (const auto& row : rows) {
    MZ_TRY(auto model, record.fromRow(*row));
    models.push_back(std::make_shared<M>(std::move(model)));
  }
  return models;
}

// Hands a background operation's result to its completion on the main loop.
template <class T>
void answerOnMain(platform::Completion<platform::Result<T>> done, platform::Result<T> result) {
  platform::RunLoop::main().post([done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
}

// A failed save is logged; the store goes on.
bool saveOrLog(platform::ManagedObjectContext& context, const char* format = "Error is %@");

// A fresh background context of the cache store.
std::shared_ptr<platform::ManagedObjectContext> newContext();

}  // namespace MZChatStoreSupport
