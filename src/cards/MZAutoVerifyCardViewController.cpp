#include "cards/MZAutoVerifyCardViewController.h"

#include "platform/ui/ScreenRegistry.h"

void MZAutoVerifyCardViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZAutoVerifyCardViewController>(); });
}

void MZAutoVerifyCardViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::whiteColor());
  setTitle(kTitle);
}
