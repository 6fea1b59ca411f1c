#include "shell/more/MZMoreWiring.h"

#include "platform/kits/PushKit.h"
#include "shell/more/MZMoreScreens.h"
#include "shell/more/MZPreferenceSettingViewController.h"

void MZMoreWiring::wire() {
  MZMoreScreens::registerScreens();
  MZPreferenceSettingViewController::setNotificationsAllowed([] { return platform::PushKit::shared()->notificationsAllowed(); });
}
