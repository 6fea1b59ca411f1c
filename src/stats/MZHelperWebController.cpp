/*
 * Makes web page screens from an address and gives them a bar button that pushes a second page,
 * whose address is in helpUrl. The factory starts the screen with its address. When the view
 * loads, helpUrl is read to decide on the button, so it must be set between those two steps.
 */
#include "stats/MZHelperWebController.h"

#include <vector>

#include "ui/MZBarButtonItem.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"

std::shared_ptr<MZHelperWebController> MZHelperWebController::webViewWithUrl(const std::optional<std::string>& url) {
  return webViewWithUrl(url, kPushed, false);
}

std::shared_ptr<MZHelperWebController> MZHelperWebController::webViewWithUrl(const std::optional<std::string>& url,
                                                                             std::uint64_t transition,
                                                                             bool openJSBridge) {
  if (!url || url->empty()) return nullptr;
  auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kIdentifier);
  // A failed lookup, or a registered screen of another class, gives null here, and the next line
  // then makes the screen directly.
  auto screen = made ? std::dynamic_pointer_cast<MZHelperWebController>(*made) : nullptr;
  if (!screen) screen = std::make_shared<MZHelperWebController>();
  screen->initdataWithUrl(*url, transition, openJSBridge);
  return screen;
}

void MZHelperWebController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZHelperWebController>(); });
}

void MZHelperWebController::defaultViewDidLoad() {
  MZWebViewController::defaultViewDidLoad();
  // Set before the helpUrl check, so pages without a help button get the untitled back item too.
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  if (helpUrl.empty()) return;
  // The screen keeps the button, and the button keeps its action. A shared pointer in the action
  // would close a cycle and the screen would never be freed.
  std::weak_ptr<MZHelperWebController> weak = std::static_pointer_cast<MZHelperWebController>(shared_from_this());
  std::shared_ptr<platform::BarButtonItem> help =
      MZBarButtonItem::pictureItem(kHelpPicture, kHelpLabel, platform::BarButtonItem::Style::Bordered,
                                   [weak](platform::BarButtonItem&) {
                                     if (auto screen = weak.lock()) screen->pushHelpController();
                                   });
  help->setImageInsets({2, -8, -2, 0});
  // Kept through every load: the page screen otherwise sets the page's own buttons when it loads.
  staticRightBarButtonItemArray = std::vector{help};
  navigationItem().setRightBarButtonItems(*staticRightBarButtonItemArray);
}

void MZHelperWebController::pushHelpController() {
  auto nav = navigationController();
  if (!nav) return;
  if (auto page = MZWebViewController::webViewWithUrl(helpUrl)) nav->pushViewController(page, true);
}
