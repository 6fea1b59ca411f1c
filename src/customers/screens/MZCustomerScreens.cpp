#include "customers/screens/MZContactInfoController.h"
#include "customers/screens/MZCustomerViewController.h"
#include "chat/MZSocketManager.h"
#include "platform/ui/ScreenRegistry.h"

void MZContactInfoController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZContactInfoController>(); });
}

std::string MZContactInfoController::registerType() const {
  if (register_type) return *register_type;
  if (external_id != 0) return "fenxiao";
  if (buyer_id.value_or(0) != 0) return "pelora";
  if (fans_id.value_or(0) != 0) return "weixin";
  return {};
}

void MZCustomerViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZCustomerViewController>(); });
}

void MZCustomerViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  MZSocketManager::sharedInstance()->hasNewMessage = false;
}

void MZCustomerViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  auto chat = MZSocketManager::sharedInstance();
  chat->isAtChatScreen = true;
  chat->initSocket();
}

void MZCustomerViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  MZSocketManager::sharedInstance()->isAtChatScreen = false;
}
