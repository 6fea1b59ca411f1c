#include "stats/MZOverviewViewController.h"

#include "platform/ui/ScreenRegistry.h"

void MZOverviewViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZOverviewViewController>(); });
}
