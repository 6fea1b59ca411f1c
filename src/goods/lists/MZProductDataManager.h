#pragma once

#include <cstdint>
#include <vector>

#include "goods/lists/CoreDataManagerShop.h"
#include "goods/lists/MZProductModel.h"

// The goods screens' shared state: whether the goods list must be fetched again, whether the
// shop may restrict who buys an item (kept in the user defaults), and the cached first page of each
// goods list of the current shop.
class MZProductDataManager {
 public:
  static constexpr const char* kSupportPurchaseRightKey = "support_purchase_right";
  static constexpr const char* kShopResetOwner = "goods";

  static MZProductDataManager& sharedInstance();
  // Makes a shop switch drop this state and take the chosen shop's purchase right.
  static void registerShopStateReset();

  void clearData() { needReloadProducts = 0; }
  void setSupport_purchase_right(bool flag);
  bool support_purchase_right() const;

  // Cached first pages, one per list; the full-cut list belongs to the marketing goods chooser.
  enum Banner : std::int64_t { kOnSale = 0, kSoldOut = 1, kWriteOff = 2, kFullCut = 3 };
  static constexpr std::int32_t kCachedPageSize = 20;
  using ProductsBlock = CoreDataManagerShop::ProductsBlock;

  // Replace a list's cached page (an empty array empties it).
  void setOnSaleProducts(const std::vector<MZProductModel>& items) { CoreDataManagerShop::saveShopArray(items, kOnSale); }
  void setSoldoutProducts(const std::vector<MZProductModel>& items) { CoreDataManagerShop::saveShopArray(items, kSoldOut); }
  void setWriteoffProducts(const std::vector<MZProductModel>& items) { CoreDataManagerShop::saveShopArray(items, kWriteOff); }
  void setFullcutProducts(const std::vector<MZProductModel>& items) { CoreDataManagerShop::saveShopArray(items, kFullCut); }

  // Read a list's cached page, at most 20 items, highest id first.
  void loadOnSaleFromCacheWithBlock(ProductsBlock block) { load(kOnSale, std::move(block)); }
  void loadSoldOutFromCacheWithBlock(ProductsBlock block) { load(kSoldOut, std::move(block)); }
  void loadWriteOffFromCacheWithBlock(ProductsBlock block) { load(kWriteOff, std::move(block)); }
  void loadFullcutFromCacheWithBlock(ProductsBlock block) { load(kFullCut, std::move(block)); }

  // Take items that left a list out of its cached page.
  void removeOnsaleProduct(const MZProductModel& item) { removeOnsaleProductArray({item}); }
  void removeSoldoutProduct(const MZProductModel& item) { removeSoldoutProductArray({item}); }
  void removeWriteoffProduct(const MZProductModel& item) { removeWriteoffProductArray({item}); }
  void removeOnsaleProductArray(const std::vector<MZProductModel>& items) { CoreDataManagerShop::deleteShopArray(items, kOnSale); }
  void removeSoldoutProductArray(const std::vector<MZProductModel>& items) { CoreDataManagerShop::deleteShopArray(items, kSoldOut); }
  void removeWriteoffProductArray(const std::vector<MZProductModel>& items) { CoreDataManagerShop::deleteShopArray(items, kWriteOff); }

  // Non-zero: goods changed elsewhere and the lists must fetch their first page again.
  std::int64_t needReloadProducts = 0;

 private:
  static void load(Banner banner, ProductsBlock block) {
    CoreDataManagerShop::readShopsWithLimit(kCachedPageSize, banner, std::move(block));
  }
};
