#include "customers/screens/MZContactInfoController.h"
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

