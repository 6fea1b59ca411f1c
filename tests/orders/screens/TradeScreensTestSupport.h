#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "customers/screens/MZContactInfoController.h"
#include "orders/MZOrderCommentViewController.h"
#include "orders/screens/MZTradeCells.h"
#include "orders/screens/MZOrderScreens.h"
#include "shop/MZReturnAddressController.h"
#include "web/MZWebViewController.h"
#include "tests/orders/OrderScreensTestSupport.h"

namespace orderstest {

inline constexpr const char* kTradeGet = "mzv.trade/1.0.0/get";
inline constexpr const char* kDeliver = "mzv.logistics.online/1.0.0/confirm";

// An item of a trade; items differ by `oid` even when they are the same goods.
inline nlohmann::json item(std::int64_t oid, std::int64_t numIid, bool allowSend = true, bool sent = false,
                           const std::string& state = "") {
  nlohmann::json out = {{"num", 1},           {"num_iid", numIid}, {"oid", oid},       {"payment", "10.00"},
                        {"pic_thumb_path", ""}, {"price", "10.00"},  {"sku_properties_name", "SKU " + std::to_string(oid)},
                        {"title", "goods " + std::to_string(numIid)}, {"total_fee", "10.00"},
                        {"allow_send", allowSend}, {"is_send", sent}};
  if (!state.empty()) out["state_str"] = state;
  return out;
}

// A trade of the fixture with the given number and items.
inline nlohmann::json tradeWith(const std::string& tid, nlohmann::json items) {
  auto t = tradeJson(0);
  t["tid"] = tid;
  t["orders"] = std::move(items);
  t.erase("fetch_detail");
  return t;
}

inline nlohmann::json tradeReply(const nlohmann::json& trade) { return {{"response", {{"trade", trade}}}}; }

// The trade screens registered, pushed on the test's navigation controller.
class TradeScreenTest : public OrderScreenTest {
 protected:
  void SetUp() override {
    OrderScreenTest::SetUp();
    MZOrderScreens::registerScreens();
    MZWebViewController::registerScreens();
    MZContactInfoController::registerScreens();
    MZReturnAddressController::registerScreens();
  }
  std::shared_ptr<platform::ViewController> top() const { return nav->viewControllers().back(); }
  // The customer profile a trade opens loads its customer at once: each load it makes for these
  // ids is answered with a failure, so the profile keeps what the trade gave it and the test looks
  // at the opening alone.
  void scriptProfileLoads(std::int32_t fansId, std::int32_t buyerId, std::int32_t fansType, const std::string& registerType) {
    const auto refused = orderstest::gatewayError(50000, "客户资料暂不可用");
    if (registerType == "fenxiao") {
      http->on("POST", gateway("mzv.fenxiao.supplier.seller.team/1.0.0/get")).once().json(refused);
    } else {
      http->on("GET", gateway("mzv.crm.user.info/1.0.0/summary")).once().json(refused);
      if (buyerId == 0 && fansType == 1) http->on("POST", gateway("mzv.shop.weixin.setting/1.0.0/get")).once().json(refused);
    }
    if (fansId != 0 || buyerId != 0) {
      http->on("GET", "/mobile/api/get/fans/uid").once().json({{"code", 50000}, {"msg", "客户资料暂不可用"}});
    }
  }
  // Taps the memo, the second of the fixture trade's two buttons in the row at `at`, and answers
  // the memo screen it presents (null, with a failure, when it is not there).
  std::shared_ptr<MZOrderCommentViewController> tapMemoButton(platform::TableView& table, platform::IndexPath at) {
    table.scrollToRow(at, platform::TableScrollPosition::None, false);
    auto actions = std::dynamic_pointer_cast<MZTradeActionCell>(table.cellForRow(at));
    EXPECT_TRUE(actions);
    if (!actions || actions->buttons().size() != 2) {
      ADD_FAILURE() << "the row has no memo button";
      return nullptr;
    }
    EXPECT_TRUE(mztest::ui::tap(*actions->buttons()[1]));
    settle();
    auto flow = std::dynamic_pointer_cast<platform::NavigationController>(nav->presentedViewController());
    EXPECT_TRUE(flow);
    if (!flow) return nullptr;
    return std::dynamic_pointer_cast<MZOrderCommentViewController>(flow->viewControllers().front());
  }
};

}  // namespace orderstest
