#include "goods/lists/MZProductDataManager.h"

#include <algorithm>

#include "account/MZShopSwitch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"

MZProductDataManager& MZProductDataManager::sharedInstance() {
  static MZProductDataManager* instance = [] {
    auto* created = new MZProductDataManager;
    platform::registerResetHook([created] { *created = MZProductDataManager(); });
    return created;
  }();
  return *instance;
}

void MZProductDataManager::followShopSwitch() {
  MZShopSwitch::follow(kShopSwitchFollower, [](const MZShopChoice& chosen) {
    // Only the shop list's entry says; a road that does not know leaves the setting as stored.
    if (chosen.entry) sharedInstance().setSupport_purchase_right(chosen.entry->support_purchase_right != 0);
  });
}

void MZProductDataManager::setProducts(Banner banner, std::span<const MZProductModel> items) {
  if (items.size() <= static_cast<std::size_t>(kCachedPageSize)) {
    return CoreDataManagerShop::saveShopArray(std::vector<MZProductModel>(items.begin(), items.end()), banner);
  }
  // A read gives back the highest num_iids first and no more than a page of them; the rest would
  // cost a copy and a stored row each and never be shown.
  std::vector<const MZProductModel*> order;
  order.reserve(items.size());
  for (const auto& item : items) order.push_back(&item);
  const auto kept = order.begin() + kCachedPageSize;
  std::partial_sort(order.begin(), kept, order.end(),
                    [](const MZProductModel* a, const MZProductModel* b) { return a->num_iid > b->num_iid; });
  std::vector<MZProductModel> page;
  page.reserve(static_cast<std::size_t>(kCachedPageSize));
  for (auto at = order.begin(); at != kept; ++at) page.push_back(**at);
  CoreDataManagerShop::saveShopArray(page, banner);
}

MZProductDataManager::Banner MZProductDataManager::bannerOf(const MZProductModel& item) {
  if (!item.is_listing) return kWriteOff;
  return item.num > 0 ? kOnSale : kSoldOut;
}

void MZProductDataManager::notifyItemChanged(ItemChange change) {
  if (change.item) {
    const auto& item = *change.item;
    const auto home = bannerOf(item);
    const bool removed = change.kind == ItemChange::Kind::Removed;
    for (const auto banner : {kOnSale, kSoldOut, kWriteOff}) {
      if (banner == home && !removed) {
        // A new item is the newest, so it belongs in the first page; an edited one only where it was.
        CoreDataManagerShop::putShopItem(item, banner, change.kind == ItemChange::Kind::Created);
      } else {
        CoreDataManagerShop::deleteShopArray({item}, banner);
      }
    }
  }
  itemChanges_.send(change);
}

void MZProductDataManager::setSupport_purchase_right(bool flag) {
  auto& defaults = platform::UserDefaults::standard();
  defaults.set(kSupportPurchaseRightKey, flag ? 1 : 0);
  if (auto saved = defaults.synchronize(); !saved) {
    platform::logError("goods: purchase right not saved: " + saved.error().describe());
  }
}

bool MZProductDataManager::support_purchase_right() const {
  return platform::UserDefaults::standard().boolValue(kSupportPurchaseRightKey);
}
