#pragma once

#include <memory>

#include "chat/MZNews.h"
#include "chat/MZSocketMessageModel.h"
#include "platform/foundation/Result.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/StoreRecord.h"

// One stored chat message, identified by shop, `m_id` and `uid`.
class MZChat {
 public:
  static constexpr const char* kEntityName = "MZChat";
  // The shop ("team_id"), the customer ("fans_id") and the run mark ("coherence") are the caller's.
  static const platform::StoreRecord<MZSocketMessageModel>& record();
  static platform::EntityDescription entityDescription() { return record().entityDescription(); }

  // The chat row of a stored message, news items sorted by id.
  static platform::Result<std::shared_ptr<MZSocketMessageModel>> convertMZChat(
      platform::ManagedObjectContext& context, const std::shared_ptr<platform::ManagedObject>& row);
  // The same from a row's stored values alone (a fetch of values); a news message's items are read
  // through its object.
  static platform::Result<std::shared_ptr<MZSocketMessageModel>> convertStored(platform::ManagedObjectContext& context,
                                                                               const platform::PersistentStoreCoordinator::Row& row);
  // Inserts a message of the shop from a chat row, with its news items, and the given coherence.
  static platform::Result<std::shared_ptr<platform::ManagedObject>> insert(platform::ManagedObjectContext& context,
                                                                           const MZSocketMessageModel& row, std::int64_t teamId,
                                                                           std::int32_t coherence);
};
