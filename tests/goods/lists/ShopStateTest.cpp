/*
 * Checks what outlasts a restart and a shop switch: the purchase right is kept in the user
 * defaults and survives both, while the voucher option is dropped on a switch. The managers are
 * reached through sharedInstance(), so the tests act on shared state and set the values they need
 * themselves.
 */
#include <gtest/gtest.h>

#include "account/MZShopSwitch.h"
#include "tests/support/ShopSwitchSupport.h"
#include "goods/lists/MZProductDataManager.h"
#include "marketing/MZVoucherOptionManager.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"

namespace {

TEST(ProductDataManagerTest, ThePurchaseRightIsKeptInTheUserDefaultsAcrossARestart) {
  auto& goods = MZProductDataManager::sharedInstance();
  EXPECT_FALSE(goods.support_purchase_right());
  goods.setSupport_purchase_right(true);
  // The flag is stored as the number 1.
  EXPECT_EQ(platform::UserDefaults::standard().object("support_purchase_right"), 1);
  platform::UserDefaults::resetAll();  // a restart reads the file again
  EXPECT_TRUE(MZProductDataManager::sharedInstance().support_purchase_right());
  MZProductDataManager::sharedInstance().setSupport_purchase_right(false);
  EXPECT_FALSE(MZProductDataManager::sharedInstance().support_purchase_right());
}

TEST(ProductDataManagerTest, AShopSwitchDropsTheVoucherOptionAndTakesTheShopsPurchaseRight) {
  // Both managers have to be following before tellFollowers() runs, or the switch would pass them
  // by.
  MZProductDataManager::followShopSwitch();
  MZVoucherOptionManager::followShopSwitch();
  MZVoucherOptionManager::sharedInstance().setOptionModel(std::make_shared<MZVoucherOptionModel>());
  MZProductDataManager::sharedInstance().setSupport_purchase_right(true);
  MZShopSwitchTesting::tellFollowers();
  EXPECT_FALSE(MZVoucherOptionManager::sharedInstance().optionModel());
  EXPECT_TRUE(MZProductDataManager::sharedInstance().support_purchase_right());  // a stored setting, not state
}

}  // namespace
