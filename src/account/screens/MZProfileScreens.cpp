/*
 * Fills the shared screen registry with factories, so that other code can open these screens by
 * storyboard and identifier without naming their classes. The function has to run before the first
 * lookup of one of these screens. The lambdas capture nothing, so they stay valid for as long as
 * the registry keeps them.
 */
#include "account/screens/MZProfileScreens.h"

#include "account/screens/MZAddAdminViewController.h"
#include "account/screens/MZAdminDetailController.h"
#include "account/screens/MZAdminInfoViewController.h"
#include "account/screens/MZAdminLevelView.h"
#include "account/screens/MZAdminListViewController.h"
#include "account/screens/MZUserDescController.h"
#include "account/screens/MZUserNicknameController.h"
#include "account/screens/MZUserSettingController.h"
#include "account/screens/MZUserSexController.h"
#include "account/screens/MZUserSignatureController.h"
#include "account/screens/UpdatePasswordViewController.h"
#include "platform/ui/ScreenRegistry.h"

void registerProfileScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  // The list is built by its own make function, not by make_shared as the controllers below are.
  registry.registerScreen(MZAdminListViewController::kStoryboard, MZAdminListViewController::kIdentifier,
                          [] { return MZAdminListViewController::make(); });
  // This screen and the next share the list's storyboard name, so the identifier alone tells the
  // three apart.
  registry.registerScreen(MZAdminListViewController::kStoryboard, MZAdminInfoViewController::kIdentifier,
                          [] { return std::make_shared<MZAdminInfoViewController>(); });
  registry.registerScreen(MZAdminListViewController::kStoryboard, MZAddAdminViewController::kIdentifier,
                          [] { return std::make_shared<MZAddAdminViewController>(); });
  registry.registerScreen(MZAdminDetailController::kStoryboard, MZAdminDetailController::kIdentifier,
                          [] { return std::make_shared<MZAdminDetailController>(); });
  // A view, not a screen: it is keyed by its nib name alone.
  registry.registerView(MZAdminLevelView::kNibName, [] { return MZAdminLevelView::loadFromNib(); });

  // One storyboard name serves the six controllers below, so their identifiers must differ.
  const char* settings = MZUserSettingController::kStoryboard;
  registry.registerScreen(settings, MZUserSettingController::kIdentifier, [] { return std::make_shared<MZUserSettingController>(); });
  registry.registerScreen(settings, MZUserNicknameController::kIdentifier, [] { return std::make_shared<MZUserNicknameController>(); });
  registry.registerScreen(settings, MZUserDescController::kIdentifier, [] { return std::make_shared<MZUserDescController>(); });
  registry.registerScreen(settings, MZUserSignatureController::kIdentifier, [] { return std::make_shared<MZUserSignatureController>(); });
  registry.registerScreen(settings, MZUserSexController::kIdentifier, [] { return std::make_shared<MZUserSexController>(); });
  registry.registerScreen(settings, UpdatePasswordViewController::kIdentifier,
                          [] { return std::make_shared<UpdatePasswordViewController>(); });
}
