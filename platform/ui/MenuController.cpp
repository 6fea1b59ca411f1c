#include "platform/ui/MenuController.h"

#include "platform/foundation/Singletons.h"

namespace platform {

MenuController& MenuController::shared() {
  static MenuController* menu = [] {
    auto* m = new MenuController();
    registerResetHook([m] { m->reset(); });
    return m;
  }();
  return *menu;
}

void MenuController::reset() {
  items_.clear();
  target_ = Rect();
  view_.reset();
  visible_ = false;
}

bool MenuController::tapItem(const std::string& title) {
  if (!visible_) return false;
  for (const auto& item : items_) {
    if (item.title == title) {
      visible_ = false;
      auto action = item.action;
      if (action) action();
      return true;
    }
  }
  return false;
}

}  // namespace platform
