#pragma once

#include <memory>
#include <string>

#include <optional>

#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/ui/ScreenRegistry.h"

// The outlet screens by their storyboard names and identifiers.
namespace MZOutletScreens {

void registerScreens();

// The screen registered under the names, as the class the caller expects; nothing (logged) when
// none is registered.
template <class Screen>
std::shared_ptr<Screen> make(const std::string& storyboard, const std::string& identifier) {
  auto made = platform::ScreenRegistry::shared().instantiate(storyboard, identifier);
  if (!made) {
    platform::logWarning("outlets: no screen " + storyboard + "/" + identifier);
    return nullptr;
  }
  return std::dynamic_pointer_cast<Screen>(*made);
}

template <class Screen>
std::shared_ptr<Screen> make() {
  return make<Screen>(Screen::kStoryboard, Screen::kIdentifier);
}

// A value the map page handed back through the bridge: its text (a number as its digits), or
// nothing when the key is missing or holds anything else.
std::optional<std::string> bridgeText(const nlohmann::json& data, const char* key);

}  // namespace MZOutletScreens
