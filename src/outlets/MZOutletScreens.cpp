/*
 * Registers the five outlet screens in the shared registry under the names each class declares,
 * and reads text out of JSON values for callers.
 */
#include "outlets/MZOutletScreens.h"

#include "outlets/MZAddDoorShopViewController.h"
#include "outlets/MZDoorShopBSTimeSettingViewController.h"
#include "outlets/MZDoorShopBSTimeViewController.h"
#include "outlets/MZDoorShopSetController.h"
#include "outlets/MZDoorShopSetRepeatDateController.h"

namespace {

// Screen needs static kStoryboard and kIdentifier and a default constructor; the factory builds a
// new instance on each call.
template <class Screen>
void registerScreen() {
  platform::ScreenRegistry::shared().registerScreen(Screen::kStoryboard, Screen::kIdentifier,
                                                    [] { return std::make_shared<Screen>(); });
}

}  // namespace

void MZOutletScreens::registerScreens() {
  registerScreen<MZDoorShopSetController>();
  registerScreen<MZAddDoorShopViewController>();
  registerScreen<MZDoorShopBSTimeViewController>();
  registerScreen<MZDoorShopBSTimeSettingViewController>();
  registerScreen<MZDoorShopSetRepeatDateController>();
}

std::optional<std::string> MZOutletScreens::bridgeText(const nlohmann::json& data, const char* key) {
  if (!data.is_object() || !data.contains(key)) return std::nullopt;
  const auto& value = data.at(key);
  if (value.is_string()) return value.get<std::string>();
  // dump() writes the number as JSON does, so 42 becomes "42" and 1.5 becomes "1.5".
  if (value.is_number()) return value.dump();
  return std::nullopt;
}
