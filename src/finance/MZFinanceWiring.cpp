#include "finance/MZFinanceWiring.h"

#include <cstdint>
#include <memory>
#include <optional>

#include "chat/screens/MZSendChooseUserViewController.h"
#include "finance/MZArrearsView.h"
#include "finance/MZCashierViewController.h"
#include "finance/MZFinanceScreens.h"
#include "finance/MZLaunchPaymentViewController.h"
#include "web/MZWebViewController.h"

void MZFinanceWiring::wire() {
  MZFinanceScreens::registerScreens();
  MZArrearsView::registerShopStateReset();
  MZWebViewController::setCashierScreens({
      [] { return std::make_shared<MZCashierViewController>(); },
      [](const platform::ViewController& screen) { return dynamic_cast<const MZCashierViewController*>(&screen) != nullptr; },
  });
  MZLaunchPaymentViewController::setSendSetUp([](platform::ViewController& first, const MZLaunchPaymentViewController::SendContent& c) {
    MZSendChooseUserViewController::fillSendScreenIn(
        first, {static_cast<std::int32_t>(c.sendType), c.content, c.customerContent, std::nullopt});
  });
}
