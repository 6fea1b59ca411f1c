#include "finance/MZShopRevenueController.h"

#include "platform/ui/ScreenRegistry.h"

void MZShopRevenueController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZShopRevenueController>(); });
}

void MZShopRevenueController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::whiteColor());
  setTitle(kTitle);
}
