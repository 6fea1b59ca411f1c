/*
 * Connects the account screens to the chat, More and shop screens by handing those classes
 * callbacks, so they can open or refresh account screens without knowing their types. The
 * callbacks run long after wire() has returned, so they find or create their screen at the time of
 * the call. wire() has to run before any of those screens needs a callback.
 */
#include "account/screens/MZAccountScreensWiring.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/screens/MZAccountService.h"
#include "account/screens/MZAdminDetailController.h"
#include "account/screens/MZProfileScreens.h"
#include "account/screens/MZSigninScreens.h"
#include "account/screens/MZTeamTableViewController.h"
#include "account/screens/MZUserSettingController.h"
#include "chat/screens/MZChatInfoController.h"
#include "chat/screens/MZChatScreens.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "shell/more/MZMoreViewController.h"
#include "shop/MZShopListAccess.h"

namespace {

// Gives null when the storyboard screen cannot be made or is of another class, so callers must be
// ready for that. The id is set before the card is handed out because its viewDidLoad already
// requests the record with it.
std::shared_ptr<platform::ViewController> adminCardOf(std::int64_t adminId, const std::string& nickname) {
  auto made = platform::ScreenRegistry::shared().instantiate(MZAdminDetailController::kStoryboard, MZAdminDetailController::kIdentifier);
  auto card = made ? std::dynamic_pointer_cast<MZAdminDetailController>(*made) : nullptr;
  if (!card) return nullptr;
  card->adminId = adminId;
  if (!nickname.empty()) card->manager_nickname = nickname;
  return card;
}

}  // namespace

void MZAccountScreensWiring::wire() {
  MZSigninScreens::registerScreens();
  registerProfileScreens();
  // The chat and its info screen open an admin's card.
  MZChatViewController::setAdminDetailScreen([](std::int64_t adminId) { return adminCardOf(adminId, {}); });
  MZChatInfoController::setAdminScreen(adminCardOf);
  MZMoreViewController::setProfileChangeHook([](platform::ViewController& screen, std::function<void()> changed) {
    auto* settings = dynamic_cast<MZUserSettingController*>(&screen);
    // The hook may be given any screen; one that is not the settings screen is left untouched.
    if (!settings) return;
    // A new avatar or nickname is what the More tab's user row shows.
    settings->overBlock = [changed](bool shownChanged, const std::shared_ptr<MZAccountModel>&) {
      if (shownChanged && changed) changed();
    };
  });
  // The decoration and creation screens reach the shop list they return to through these.
  MZShopListAccess::install(
      [](const platform::NavigationController& navigation) -> std::shared_ptr<platform::ViewController> {
        // Returns the first shop list in the stack's order, or null when the stack holds none.
        for (const auto& screen : navigation.viewControllers()) {
          if (std::dynamic_pointer_cast<MZTeamTableViewController>(screen)) return screen;
        }
        return nullptr;
      },
      [](platform::ViewController& list) {
        // The list arrives as a plain ViewController, so the cast is checked and a screen of
        // another type is ignored.
        if (auto* shops = dynamic_cast<MZTeamTableViewController*>(&list)) shops->needRefreshFromCreateShopVC();
      },
      [](platform::ViewController& list, const nlohmann::json& info) {
        if (auto* shops = dynamic_cast<MZTeamTableViewController*>(&list)) shops->refreshToShop(info);
      });
}
