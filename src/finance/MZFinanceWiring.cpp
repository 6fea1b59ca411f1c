#include "finance/MZFinanceWiring.h"

#include <memory>

#include "finance/MZArrearsView.h"
#include "finance/MZCashierViewController.h"
#include "finance/MZFinanceScreens.h"
#include "web/MZWebViewController.h"

void MZFinanceWiring::wire() {
  MZFinanceScreens::registerScreens();
  MZArrearsView::registerShopStateReset();
  MZWebViewController::setCashierScreens({
      [] { return std::make_shared<MZCashierViewController>(); },
      [](const platform::ViewController& screen) { return dynamic_cast<const MZCashierViewController*>(&screen) != nullptr; },
  });
}
