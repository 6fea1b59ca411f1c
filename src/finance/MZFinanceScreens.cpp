#include "finance/MZWithdrawalInfoViewController.h"
#include "platform/ui/ScreenRegistry.h"

void MZWithdrawalInfoViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZWithdrawalInfoViewController>(); });
}
