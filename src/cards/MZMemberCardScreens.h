#pragma once

#include <memory>
#include <string>

#include "cards/MZCustomerMemberController.h"
#include "cards/MZMemberCardsController.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ScreenRegistry.h"

// The member-card screens by their storyboard names and identifiers.
namespace MZMemberCardScreens {

void registerScreens();

// The screen registered under the names, as the class the caller expects; nothing (logged) when
// none is registered.
template <class Screen>
std::shared_ptr<Screen> make(const std::string& storyboard, const std::string& identifier) {
  auto made = platform::ScreenRegistry::shared().instantiate(storyboard, identifier);
  if (!made) {
    platform::logWarning("cards: no screen " + storyboard + "/" + identifier);
    return nullptr;
  }
  return std::dynamic_pointer_cast<Screen>(*made);
}

template <class Screen>
std::shared_ptr<Screen> make() {
  return make<Screen>(Screen::kStoryboard, Screen::kIdentifier);
}

// A back item without a title for the screens pushed from `screen`.
void setEmptyBackItem(platform::ViewController& screen);

}  // namespace MZMemberCardScreens
