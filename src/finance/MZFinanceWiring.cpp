#include "finance/MZFinanceWiring.h"

#include <memory>

#include "account/MZShopSwitch.h"
#include "finance/MZArrearsView.h"
#include "finance/MZCashierViewController.h"
#include "finance/MZFinanceScreens.h"
#include "web/MZWebViewController.h"

namespace {
// The check of the start-up reports the reset when this wiring no longer registers it.
const MZShopSwitch::DeclaredFollower declaredFollower(MZArrearsView::kShopSwitchFollower);
}  // namespace

void MZFinanceWiring::wire() {
  MZFinanceScreens::registerScreens();
  MZArrearsView::followShopSwitch();
  MZWebViewController::setCashierScreens({
      [] { return std::make_shared<MZCashierViewController>(); },
      [](const platform::ViewController& screen) { return dynamic_cast<const MZCashierViewController*>(&screen) != nullptr; },
  });
}
