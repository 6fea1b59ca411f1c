/*
 * Enters three screens in the shared screen registry, each under its pair of storyboard and
 * identifier strings, with a factory that makes the screen on demand. The More tab registers
 * itself, since its factory goes through make() and so also starts its requests.
 */
#include "shell/more/MZMoreScreens.h"

#include "platform/ui/ScreenRegistry.h"
#include "shell/more/MZMoreViewController.h"
#include "shell/more/MZNoticeCentreTableViewController.h"
#include "shell/more/MZPreferenceSettingViewController.h"

void MZMoreScreens::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  MZMoreViewController::registerScreens();
  registry.registerScreen(MZNoticeCentreTableViewController::kStoryboard, MZNoticeCentreTableViewController::kIdentifier,
                          [] { return std::make_shared<MZNoticeCentreTableViewController>(); });
  registry.registerScreen(MZPreferenceSettingViewController::kStoryboard, MZPreferenceSettingViewController::kIdentifier,
                          [] { return std::make_shared<MZPreferenceSettingViewController>(); });
}
