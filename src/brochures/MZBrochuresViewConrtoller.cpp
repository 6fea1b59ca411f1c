#include "brochures/MZBrochuresViewConrtoller.h"

#include <memory>

#include "platform/ui/ScreenRegistry.h"

void MZBrochuresViewConrtoller::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZBrochuresViewConrtoller>(); });
}

void MZBrochuresViewConrtoller::viewDidLoad() {
  setTitle(kTitle);
  view()->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
}
