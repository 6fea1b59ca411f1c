/*
 * Registers the chat and send-to-customer screens, then hands the goods, group and payment screens
 * callbacks through which they reach the send screen without including it. Each callback repacks
 * its caller's own content type into the positional fields that fillSendScreenIn takes, so the
 * order inside the braces matters. Three callbacks fill a screen they are given; the one for a
 * created product makes the screen and presents it too.
 */
#include "chat/screens/MZChatScreensWiring.h"

#include <cstdint>
#include <memory>
#include <optional>

#include "chat/screens/MZChatScreens.h"
#include "chat/screens/MZSendChooseUserViewController.h"
#include "finance/MZLaunchPaymentViewController.h"
#include "goods/MZCreateProductSuccessController.h"
#include "goods/lists/screens/MZGoodsShareHandBack.h"
#include "goods/lists/screens/MZGroupManagementViewController.h"
#include "platform/ui/NavigationController.h"

void MZChatScreensWiring::wire() {
  MZChatScreens::registerScreens();
  MZSendChooseUserViewController::registerScreens();
  // The share roads of the folders below the chat screens fill the send screen here.
  MZGoodsShareHandBack::setSendSetUp([](platform::ViewController& first, const MZGoodsShareHandBack::SendContent& c) {
    MZSendChooseUserViewController::fillSendScreenIn(first, {0, c.content, c.customerContent, c.contentForPeloraUser});
  });
  // Group sends carry their own sendType, cast to the integer the send screen takes, and pass no
  // separate Pelora text.
  MZGroupManagementViewController::setSendSetUp([](platform::ViewController& made, const MZGroupManagementViewController::SendContent& c) {
    MZSendChooseUserViewController::fillSendScreenIn(
        made, {static_cast<std::int32_t>(c.sendType), c.content, c.customerContent, std::nullopt});
  });
  MZCreateProductSuccessController::setCustomerOpener(
      [](const MZCreateProductSuccessController::CustomerMessage& c, const std::shared_ptr<platform::ViewController>& presenter) {
        // Without a presenter nothing is built, since there is nothing to show the screen on.
        if (!presenter) return;
        auto screen = std::make_shared<MZSendChooseUserViewController>();
        // The content goes in before the screen is wrapped in a navigation controller and
        // presented.
        MZSendChooseUserViewController::fillSendScreenIn(*screen, {0, c.content, c.customerContent, c.contentForPeloraUser});
        presenter->presentViewController(platform::NavigationController::make(screen), true);
      });
  MZLaunchPaymentViewController::setSendSetUp([](platform::ViewController& first, const MZLaunchPaymentViewController::SendContent& c) {
    MZSendChooseUserViewController::fillSendScreenIn(
        first, {static_cast<std::int32_t>(c.sendType), c.content, c.customerContent, std::nullopt});
  });
}
