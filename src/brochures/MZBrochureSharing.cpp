/*
 * Builds the texts for sharing a brochure, opens the share sheet and, when the kSendTitle channel
 * is picked, presents the screen that sends it. showShareSheet passes the link it gets back to
 * presentSendScreen, which puts it into the text made by sendContent.
 */
#include "brochures/MZBrochureSharing.h"

#include "account/MZKeyChainController.h"
#include "chat/screens/MZSendChooseUserViewController.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "web/share/MZShareController.h"

namespace MZBrochureSharing {

namespace {

// A missing shop name becomes an empty text.
std::string shopName() { return MZKeyChainController::sharedInstance()->shopName().value_or(std::string()); }

}  // namespace

SendContent sendContent(const MZBrochureModel& brochure, const std::string& link) {
  // A brochure with id 42 and title A gives the content "42" and the text "【A】" followed by the
  // link.
  return {kSendTypeBrochure, std::to_string(brochure.brochureID), "【" + brochure.title + "】" + link};
}

// The two titles differ in the colon: half-width here, full-width in shareTitle.
std::string listShareTitle(const MZBrochureModel& brochure) { return "发现一批好货: " + brochure.title; }
std::string shareTitle(const MZBrochureModel& brochure) { return "发现一批好货： " + brochure.title; }

void showShareSheet(const std::shared_ptr<platform::ViewController>& screen, const MZBrochureModel& brochure,
                    const std::string& title) {
  if (!screen) return;
  const std::string banner = MZBrochureModel::getBannerUrlByType(brochure.background);
  std::weak_ptr<platform::ViewController> weak = screen;
  MZShareController::shareInstance().showShareSheetWithSort(
      {kSendTitle, "微信", "朋友圈", "QQ好友", "QQ空间", "复制链接", "微博", "短信"}, title, shopName(), brochure.url, banner,
      banner, std::nullopt,
      [weak, brochure](const std::string& channel, const std::string& link) {
        // The brochure was captured by value, so the send screen gets it as it was when the sheet
        // opened; the screen is held weakly and may be gone by now. Other channels need nothing
        // more here.
        auto self = weak.lock();
        if (self && channel == kSendTitle) presentSendScreen(*self, "SendChooseUser", brochure, link);
      },
      screen);
}

void presentSendScreen(platform::ViewController& screen, const char* identifier, const MZBrochureModel& brochure,
                       const std::string& link) {
  auto made = platform::ScreenRegistry::shared().instantiate("Webview", identifier);
  if (!made) {
    platform::logError("no send-to-customer screen: " + made.error().message);
    return;
  }
  // first is the screen to fill and shown the one to present. A navigation controller is shown as
  // it is and its root is filled; a plain screen is filled itself and shown inside a new
  // navigation controller.
  std::shared_ptr<platform::ViewController> first = *made;
  std::shared_ptr<platform::ViewController> shown = *made;
  if (auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(first)) {
    const auto stack = navigation->viewControllers();
    if (!stack.empty()) first = stack.front();
  } else {
    shown = platform::NavigationController::make(first);
  }
  if (first) {
    const auto c = sendContent(brochure, link);
    MZSendChooseUserViewController::fillSendScreenIn(*first, {c.sendType, c.content, c.customerContent, std::nullopt});
  }
  screen.presentViewController(shown, true);
}

}  // namespace MZBrochureSharing
