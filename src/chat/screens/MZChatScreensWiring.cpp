#include "chat/screens/MZChatScreensWiring.h"

#include "chat/screens/MZChatScreens.h"
#include "chat/screens/MZSendChooseUserViewController.h"

void MZChatScreensWiring::wire() {
  MZChatScreens::registerScreens();
  MZSendChooseUserViewController::registerScreens();
}
