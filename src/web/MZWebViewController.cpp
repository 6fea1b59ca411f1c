#include "web/MZWebViewController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/ScreenRegistry.h"

void MZWebViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZWebViewController>(); });
}

std::shared_ptr<MZWebViewController> MZWebViewController::webViewWithUrl(const std::optional<std::string>& url) {
  return webViewWithUrl(url, false, false);
}

std::shared_ptr<MZWebViewController> MZWebViewController::webViewWithUrl(const std::optional<std::string>& url,
                                                                         bool transition, bool openJSBridge) {
  if (!url || url->empty()) return nullptr;
  auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kIdentifier);
  if (!made) {
    platform::logError("web page screen: " + made.error().describe());
    return nullptr;
  }
  auto screen = std::dynamic_pointer_cast<MZWebViewController>(*made);
  if (!screen) return nullptr;
  screen->url_ = *url;
  screen->transition_ = transition;
  screen->openJSBridge_ = openJSBridge;
  return screen;
}
