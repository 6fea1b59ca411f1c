#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "goods/lists/CoreDataManagerShop.h"
#include "goods/lists/MZProductModel.h"
#include "platform/foundation/Observable.h"

// The goods screens' shared state: whether the shop may restrict who buys an item (kept in the user
// defaults), the cached first page of each goods list of the current shop, and the "goods item
// changed" event the lists and the preview page follow.
class MZProductDataManager {
 public:
  static constexpr const char* kSupportPurchaseRightKey = "support_purchase_right";
  static constexpr const char* kShopSwitchFollower = "goods";

  static MZProductDataManager& sharedInstance();
  // Makes a shop switch take the chosen shop's purchase right.
  static void followShopSwitch();

  void setSupport_purchase_right(bool flag);
  bool support_purchase_right() const;

  // Cached first pages, one per list; the full-cut list belongs to the marketing goods chooser.
  enum Banner : std::int64_t { kOnSale = 0, kSoldOut = 1, kWriteOff = 2, kFullCut = 3 };
  static constexpr std::int32_t kCachedPageSize = 20;
  using ProductsBlock = CoreDataManagerShop::ProductsBlock;

  // Replace a list's cached page (an empty array empties it). Only the items a read can give back
  // are kept: the kCachedPageSize with the highest num_iid (a page of 20,000 goods stores 20 rows).
  void setProducts(Banner banner, std::span<const MZProductModel> items);
  void setOnSaleProducts(const std::vector<MZProductModel>& items) { setProducts(kOnSale, items); }
  void setSoldoutProducts(const std::vector<MZProductModel>& items) { setProducts(kSoldOut, items); }
  void setWriteoffProducts(const std::vector<MZProductModel>& items) { setProducts(kWriteOff, items); }
  void setFullcutProducts(const std::vector<MZProductModel>& items) { setProducts(kFullCut, items); }

  // Read a list's cached page, at most 20 items, highest id first.
  void loadOnSaleFromCacheWithBlock(ProductsBlock block) { load(kOnSale, std::move(block)); }
  void loadSoldOutFromCacheWithBlock(ProductsBlock block) { load(kSoldOut, std::move(block)); }
  void loadWriteOffFromCacheWithBlock(ProductsBlock block) { load(kWriteOff, std::move(block)); }
  void loadFullcutFromCacheWithBlock(ProductsBlock block) { load(kFullCut, std::move(block)); }

  // The list an item belongs in: not listed, the warehouse; listed, on sale while it has stock,
  // else sold out.
  static Banner bannerOf(const MZProductModel& item);

  // A goods item changed (the edit form, the preview page's actions, a list row's menu, a batch
  // action): edited (its groups or listing too), created or removed, as the lists show it. Without
  // an item (a reply that made no list row) the shown list reads its first page again.
  struct ItemChange {
    enum class Kind { Edited, Created, Removed };
    Kind kind = Kind::Edited;
    std::optional<MZProductModel> item;
  };
  // The one road by which a change of an item reaches the lists and the cached pages: puts the item
  // into the cached page of its list (an edited one only where it is cached already) and takes it
  // out of the others (a removed item out of all), then tells every observer. A change of several
  // items is told once per item.
  void notifyItemChanged(ItemChange change);
  using ItemChangeObserver = platform::Signal<ItemChange>::Handler;
  // Observers hear each change after the cached pages took it, as long as they keep the handle.
  [[nodiscard]] platform::Signal<ItemChange>::Disposable observeItemChanged(ItemChangeObserver observer) {
    return itemChanges_.subscribe(std::move(observer));
  }

 private:
  platform::Signal<ItemChange> itemChanges_;
  static void load(Banner banner, ProductsBlock block) {
    CoreDataManagerShop::readShopsWithLimit(kCachedPageSize, banner, std::move(block));
  }
};
