#include "customers/screens/MZContactInfoController.h"
#include "customers/screens/MZCustomerViewController.h"
#include "platform/ui/ScreenRegistry.h"

void MZContactInfoController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZContactInfoController>(); });
}

void MZCustomerViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZCustomerViewController>(); });
}
