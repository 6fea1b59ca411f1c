/*
 * Points the service bases' toast hook at the notification manager, then installs the label and
 * cell additions, in one start-up call.
 */
#include "ui/MZUIWiring.h"

#include <string>

#include "service/MZServiceEnvironment.h"
#include "ui/MZNotificationManager.h"
#include "ui/UILabel+DyeingAddtion.h"
#include "ui/UITableViewCell+LeftInsetAddition.h"

void MZUIWiring::wire() {
  MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
  installDyeingAddtion();
  installLeftInsetAddition();
}
