#include "platform/ui/ScreenRegistry.h"
#include "orders/screens/MZOrderDetailWebController.h"
#include "orders/screens/MZOrderViewController.h"

void MZOrderViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZOrderViewController>(); });
}

std::shared_ptr<MZOrderDetailWebController> MZOrderDetailWebController::webViewWithUrl(
    const std::optional<std::string>& url, bool openJSBridge) {
  if (!url || url->empty()) return nullptr;
  auto screen = std::make_shared<MZOrderDetailWebController>();
  screen->initdataWithUrl(*url, kPushed, openJSBridge);
  return screen;
}
