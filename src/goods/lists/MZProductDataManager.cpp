#include "goods/lists/MZProductDataManager.h"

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
