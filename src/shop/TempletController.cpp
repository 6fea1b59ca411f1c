#include "shop/TempletController.h"

#include "platform/ui/ScreenRegistry.h"

void TempletController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<TempletController>(); });
}
