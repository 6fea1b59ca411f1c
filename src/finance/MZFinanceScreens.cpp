/*
 * Registers the finance screens with the shared screen registry, each under a storyboard and
 * identifier pair with a function that makes it. Nothing is built at registration: a maker runs
 * when its pair is instantiated and returns a new screen. The pairs must be registered before code
 * asks the registry for them.
 */
#include "finance/MZFinanceScreens.h"

#include "finance/MZAccountBalanceController.h"
#include "finance/MZCashierQRViews.h"
#include "finance/MZCashierViewController.h"
#include "finance/MZIncomeViewController.h"
#include "finance/MZLaunchPaymentViewController.h"
#include "finance/MZShopRevenueController.h"
#include "finance/MZTradeRecordController.h"
#include "finance/MZWithdrawalAccountUpdateController.h"
#include "finance/MZWithdrawalAccountsViewController.h"
#include "finance/MZWithdrawalApplyController.h"
#include "finance/MZWithdrawalInfoViewController.h"
#include "finance/MZWithdrawalRecordsViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"

// Defined here, beside the other registrations, though it belongs to the screen's own class; the
// function below calls it.
void MZWithdrawalInfoViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZWithdrawalInfoViewController>(); });
}

void MZFinanceScreens::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  // These three classes supply their own pair and maker, so their calls must stay in this list for
  // the pairs to be known after it has run.
  MZWithdrawalInfoViewController::registerScreens();
  MZQrcodePrintPreviewViewController::registerScreens();
  MZLaunchPaymentViewController::registerScreens();
  registry.registerScreen(MZIncomeViewController::kStoryboard, MZIncomeViewController::kIdentifier,
                          [] { return std::make_shared<MZIncomeViewController>(); });
  // The cashier's pair comes from constants of this namespace, while the entries after it use
  // those of their own class.
  registry.registerScreen(kCashierStoryboard, kCashierIdentifier, [] { return std::make_shared<MZCashierViewController>(); });
  registry.registerScreen(MZShopRevenueController::kStoryboard, MZShopRevenueController::kIdentifier,
                          [] { return std::make_shared<MZShopRevenueController>(); });
  registry.registerScreen(MZAccountBalanceController::kStoryboard, MZAccountBalanceController::kIdentifier,
                          [] { return std::make_shared<MZAccountBalanceController>(); });
  // This maker wraps the screen in a navigation controller, under an identifier named for that.
  // Whoever instantiates the pair receives the container and has to take the apply screen from its
  // stack to set it up.
  registry.registerScreen(MZWithdrawalApplyController::kStoryboard, MZWithdrawalApplyController::kNavigationIdentifier, [] {
    return platform::NavigationController::make(std::make_shared<MZWithdrawalApplyController>());
  });
  registry.registerScreen(MZWithdrawalAccountsViewController::kStoryboard, MZWithdrawalAccountsViewController::kIdentifier,
                          [] { return std::make_shared<MZWithdrawalAccountsViewController>(); });
  registry.registerScreen(MZWithdrawalAccountUpdateController::kStoryboard, MZWithdrawalAccountUpdateController::kIdentifier,
                          [] { return std::make_shared<MZWithdrawalAccountUpdateController>(); });
  registry.registerScreen(MZWithdrawalRecordsViewController::kStoryboard, MZWithdrawalRecordsViewController::kIdentifier,
                          [] { return std::make_shared<MZWithdrawalRecordsViewController>(); });
  registry.registerScreen(MZTradeRecordController::kStoryboard, MZTradeRecordController::kIdentifier,
                          [] { return std::make_shared<MZTradeRecordController>(); });
}
