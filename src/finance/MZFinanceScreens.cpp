#include "finance/MZFinanceScreens.h"

#include "finance/MZCashierQRViews.h"
#include "finance/MZCashierViewController.h"
#include "finance/MZWithdrawalInfoViewController.h"
#include "platform/ui/ScreenRegistry.h"

void MZWithdrawalInfoViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZWithdrawalInfoViewController>(); });
}

void MZFinanceScreens::registerScreens() {
  MZWithdrawalInfoViewController::registerScreens();
  MZQrcodePrintPreviewViewController::registerScreens();
  platform::ScreenRegistry::shared().registerScreen(kCashierStoryboard, kCashierIdentifier,
                                                    [] { return std::make_shared<MZCashierViewController>(); });
}
