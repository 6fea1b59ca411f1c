#pragma once

#include <cstdint>
#include <vector>

#include "goods/lists/MZProductModel.h"
#include "platform/foundation/Completion.h"
#include "platform/foundation/Result.h"

// The cached first pages of the goods lists, per shop and list ("banner"). Operations return at
// once and run one after another on the cache's own queue; a save replaces the list in one
// transaction, so a reader sees the whole old page or the whole new one.
class CoreDataManagerShop {
 public:
  using ProductsBlock = platform::Completion<platform::Result<std::vector<MZProductModel>>>;

  // At most `limit` items of the list, highest num_iid first; on the main loop. No shop: none.
  static void readShopsWithLimit(std::int32_t limit, std::int64_t banner, ProductsBlock completedBlock);
  // Replaces the list with the items (an empty array empties it). No shop: nothing happens.
  static void saveShopArray(const std::vector<MZProductModel>& items, std::int64_t banner);
  // Puts the item in place of the list's row with its num_iid; when the list has no such row, adds
  // it if `add`, else leaves the list alone.
  static void putShopItem(const MZProductModel& item, std::int64_t banner, bool add);
  // Removes, for each item, the list's row with its num_iid.
  static void deleteShopArray(const std::vector<MZProductModel>& items, std::int64_t banner);
};
