#pragma once

#include <cstdint>

// The goods screens' shared state: whether the goods list must be fetched again, and whether the
// shop may sell goods bought in (kept in the user defaults).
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

  std::int64_t needReloadProducts = 0;
};
