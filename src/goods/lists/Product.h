#pragma once

#include <cstdint>
#include <memory>

#include "goods/lists/MZProductModel.h"
#include "goods/lists/MZTagModel.h"
#include "platform/foundation/Result.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/StoreRecord.h"

// A cached goods item of one shop's list; the shop ("team_id") and the list ("banner") are the
// caller's. Its groups hang from it through "taglist" and go with it.
class Product {
 public:
  static constexpr const char* kEntityName = "Product";
  static const platform::StoreRecord<MZProductModel>& record();
  static platform::EntityDescription entityDescription() { return record().entityDescription(); }
  // The item with its groups; what the cache does not keep stays empty, and it is not ticked.
  static platform::Result<MZProductModel> convertMZProductModel(platform::ManagedObjectContext& context,
                                                                const std::shared_ptr<platform::ManagedObject>& row);
  // Inserts the item and one group row per element of its item_tags, in order.
  static platform::Result<void> insert(platform::ManagedObjectContext& context, const MZProductModel& item,
                                       std::int64_t teamId, std::int32_t banner);
};

// A group of a cached goods item: a copy of its own, apart from the groups cache.
class ProductItemTag {
 public:
  static constexpr const char* kEntityName = "ProductItemTag";
  static const platform::StoreRecord<MZTagModel>& record();
  static platform::EntityDescription entityDescription() { return record().entityDescription(); }
  static platform::Result<MZTagModel> convertMZTagModel(const platform::ManagedObject& row);
};

// A stored group type reads back as 1 for any system group: only "system or not" is kept.
inline std::int32_t cachedTagType(std::int32_t stored) { return stored != 0 ? 1 : 0; }
