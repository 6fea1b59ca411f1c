#include "platform/ui/ScreenRegistry.h"
#include "shop/MZSystemSettingViewController.h"

void MZSystemSettingViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZSystemSettingViewController>(); });
}
