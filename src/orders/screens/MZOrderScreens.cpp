/*
 * Puts factories for the trade screens into the shared screen registry, so that they can be made
 * by storyboard name and identifier. Each factory call builds a new screen.
 */
#include "orders/screens/MZOrderScreens.h"

#include "orders/screens/MZFansOrderViewController.h"
#include "orders/screens/MZOrderDetailWebController.h"
#include "orders/screens/MZOrderSendController.h"
#include "orders/screens/MZOrderViewController.h"
#include "platform/ui/ScreenRegistry.h"

void MZOrderViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZOrderViewController>(); });
}

void MZOrderScreens::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  MZOrderViewController::registerScreens();
  MZOrderSendController::registerScreens();
  registry.registerScreen(MZFansOrderViewController::kStoryboard, MZFansOrderViewController::kIdentifier,
                          [] { return std::make_shared<MZFansOrderViewController>(); });
  // A page made this way has no address yet; webViewWithUrl() is the way that passes one on
  // through initdataWithUrl().
  registry.registerScreen(MZOrderDetailWebController::kStoryboard, MZOrderDetailWebController::kIdentifier,
                          [] { return std::make_shared<MZOrderDetailWebController>(); });
}
