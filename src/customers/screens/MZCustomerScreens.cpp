/*
 * Puts factories for the search, the served customers and the lists by source into the shared
 * screen registry, each under its class's own storyboard and identifier, so that other code can
 * make them by those two names. Two further controllers add their own entries.
 */
#include "customers/screens/MZCustomerScreens.h"

#include "customers/screens/MZCustomerAllViewController.h"
#include "customers/screens/MZCustomerSearchViewController.h"
#include "customers/screens/MZCustomerTagController.h"
#include "customers/screens/MZIntegralController.h"
#include "platform/ui/ScreenRegistry.h"

void MZCustomerScreens::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  registry.registerScreen(MZCustomerSearchViewController::kStoryboard, MZCustomerSearchViewController::kIdentifier,
                          [] { return std::make_shared<MZCustomerSearchViewController>(); });
  // This class is declared in the search controller's header, so it has no include of its own.
  registry.registerScreen(MZReceivedCustomerController::kStoryboard, MZReceivedCustomerController::kIdentifier,
                          [] { return std::make_shared<MZReceivedCustomerController>(); });
  registry.registerScreen(MZCustomerAllViewController::kStoryboard, MZCustomerAllViewController::kIdentifier,
                          [] { return std::make_shared<MZCustomerAllViewController>(); });
  MZCustomerTagController::registerScreens();
  MZIntegralController::registerScreens();
}
