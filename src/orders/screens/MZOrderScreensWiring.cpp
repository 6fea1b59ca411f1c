/*
 * Connects the trade screens to the parts of the program that open them, by handing those parts
 * functions instead of having them build the screens. wire() registers the screens first and then
 * sets the openers.
 */
#include "orders/screens/MZOrderScreensWiring.h"

#include <memory>
#include <string>

#include "customers/screens/MZContactInfoController.h"
#include "customers/screens/MZContactVoucherScreens.h"
#include "finance/MZTradeRecordController.h"
#include "orders/screens/MZFansOrderViewController.h"
#include "orders/screens/MZOrderDetailWebController.h"
#include "orders/screens/MZOrderScreens.h"
#include "web/MZURLHelper.h"

namespace {

std::shared_ptr<platform::ViewController> orderPage(const std::string& orderTid) {
  auto page = MZOrderDetailWebController::webViewWithUrl(MZURLHelper::orderDetailsURLWithId(orderTid), true);
  // The number must be set before the view loads, since viewDidLoad() fetches the trade by it; an
  // empty address gives a null page.
  if (page) page->setOrderTid(orderTid);
  return page;
}

}  // namespace

void MZOrderScreensWiring::wire() {
  MZOrderScreens::registerScreens();
  MZTradeDetailController::setOrderPage(orderPage);
  MZVoucherRecordController::setTradePage(orderPage);
  MZContactInfoController::setOrdersScreens(
      [](const MZContactInfoController::OrdersOf& c) -> std::shared_ptr<platform::ViewController> {
        return MZFansOrderViewController::initWithFansType(c.fans_type, c.fans_id, c.buyer_id, c.fans_name, c.register_type);
      },
      [](const platform::ViewController& screen, const MZContactInfoController::OrdersOf& c) {
        // A screen of another type casts to null and so counts as not matching.
        const auto* orders = dynamic_cast<const MZFansOrderViewController*>(&screen);
        return orders && orders->fans_id == c.fans_id && orders->fans_type == c.fans_type && orders->buyer_id == c.buyer_id &&
               orders->fans_name == c.fans_name;
      });
}
