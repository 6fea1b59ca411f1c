#include "account/screens/MZProfileScreens.h"

#include "account/screens/MZAddAdminViewController.h"
#include "account/screens/MZAdminDetailController.h"
#include "account/screens/MZAdminInfoViewController.h"
#include "account/screens/MZAdminLevelView.h"
#include "account/screens/MZAdminListViewController.h"
#include "platform/ui/ScreenRegistry.h"

void registerProfileScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  registry.registerScreen(MZAdminListViewController::kStoryboard, MZAdminListViewController::kIdentifier,
                          [] { return MZAdminListViewController::make(); });
  registry.registerScreen(MZAdminListViewController::kStoryboard, MZAdminInfoViewController::kIdentifier,
                          [] { return std::make_shared<MZAdminInfoViewController>(); });
  registry.registerScreen(MZAdminListViewController::kStoryboard, MZAddAdminViewController::kIdentifier,
                          [] { return std::make_shared<MZAddAdminViewController>(); });
  registry.registerScreen(MZAdminDetailController::kStoryboard, MZAdminDetailController::kIdentifier,
                          [] { return std::make_shared<MZAdminDetailController>(); });
  registry.registerView(MZAdminLevelView::kNibName, [] { return MZAdminLevelView::loadFromNib(); });
}
