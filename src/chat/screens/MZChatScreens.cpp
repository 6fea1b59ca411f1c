#include "chat/screens/MZChatScreens.h"

#include "chat/screens/MZNewsListController.h"
#include "platform/ui/ScreenRegistry.h"

void MZChatViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::whiteColor());
  if (userMessage) {
    setTitle(userMessage->nickname);
  } else if (user) {
    setTitle(user->nickname);
  }
}

void MZWaitCustomerViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::whiteColor());
  setTitle(kTitle);
}

void MZChatScreens::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  registry.registerScreen(MZChatViewController::kStoryboard, MZChatViewController::kIdentifier,
                          [] { return std::make_shared<MZChatViewController>(); });
  registry.registerScreen(MZWaitCustomerViewController::kStoryboard, MZWaitCustomerViewController::kIdentifier,
                          [] { return std::make_shared<MZWaitCustomerViewController>(); });
  MZNewsListController::registerScreens();
}
