#include "goods/MZGoodsWiring.h"

#include <cstdint>
#include <memory>
#include <string>

#include "chat/screens/MZSendChooseUserViewController.h"
#include "goods/MZCreateProductSuccessController.h"
#include "goods/MZEditProductViewController.h"
#include "goods/MZGoodsScreens.h"
#include "goods/lists/screens/MZGoodsEditForm.h"
#include "platform/ui/NavigationController.h"

void MZGoodsWiring::wire() {
  MZGoodsScreens::registerScreens();
  MZGoodsEditForm::setSetUp([](platform::ViewController& first, std::int64_t goodViewType, const std::string& goodId) {
    auto* form = dynamic_cast<MZEditProductViewController*>(&first);
    if (!form) return;
    form->goodViewType = static_cast<int>(goodViewType);
    form->goodId = goodId;
  });
  MZCreateProductSuccessController::setCustomerOpener(
      [](const MZCreateProductSuccessController::CustomerMessage& c, const std::shared_ptr<platform::ViewController>& presenter) {
        if (!presenter) return;
        auto screen = std::make_shared<MZSendChooseUserViewController>();
        MZSendChooseUserViewController::fillSendScreenIn(*screen, {0, c.content, c.customerContent, c.contentForPeloraUser});
        presenter->presentViewController(platform::NavigationController::make(screen), true);
      });
}
