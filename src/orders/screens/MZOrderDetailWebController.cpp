/*
 * Runs a trade's web page and links it to the native trade actions. The page reports its trade
 * number through setDataToNativeWithDataType() and asks for actions through
 * gotoNativeWithPageName(), which hands them to MZOrderActionTool once the trade's record is in.
 * orderTid says which trade is wanted, orderModel holds the record last set, and loading_ and
 * pendingPage_ tell what is still on its way. An opener sets the number or the record before the
 * view loads, because viewDidLoad() starts the fetch.
 */
#include "orders/screens/MZOrderDetailWebController.h"

#include "orders/MZOrderService.h"
#include "orders/screens/MZOrderActionTool.h"
#include "platform/ui/NavigationController.h"
#include "service/MZErrorToast.h"
#include "ui/MZViewControllerLoader.h"
#include "web/MZURLHelper.h"

namespace {

// Page names of the detail page's native calls and the trade actions they open.
const char* kindOfPage(const std::string& page) {
  // Names are matched exactly; null means the page asked for something without a native action,
  // and both callers test for it.
  if (page == "trade_change_price") return kOrderCellActionGoToNativeCHANGEPRICE;
  if (page == "trade_close") return kOrderCellActionGoToNativeCLOSEORDER;
  if (page == "trade_memo") return kOrderCellActionGoToNativeCOMMENT;
  if (page == "trade_send_goods") return kOrderCellActionGoToNativeSENDGOODS;
  if (page == "trade_user") return kOrderCellActionGoToNativeFANSPROFILE;
  return nullptr;
}

}  // namespace

std::shared_ptr<MZOrderDetailWebController> MZOrderDetailWebController::webViewWithUrl(
    const std::optional<std::string>& url, bool openJSBridge) {
  return webViewWithUrl(url, kPushed, openJSBridge);
}

std::shared_ptr<MZOrderDetailWebController> MZOrderDetailWebController::webViewWithUrl(
    const std::optional<std::string>& url, std::uint64_t transition, bool openJSBridge) {
  // Openers must test for null. A new page has neither number nor record, and without an orderTid
  // viewDidLoad() fetches nothing.
  if (!url || url->empty()) return nullptr;
  auto screen = std::make_shared<MZOrderDetailWebController>();
  screen->initdataWithUrl(*url, transition, openJSBridge);
  return screen;
}

std::shared_ptr<MZOrderModel> MZOrderDetailWebController::currentTrade() const {
  if (!orderModel) return nullptr;
  // When the page moves to another number, the old record stays in orderModel until the new one
  // arrives; this test keeps actions off it. With no number set, the held record counts as
  // current.
  if (orderTid && *orderTid != orderModel->tid) return nullptr;
  return orderModel;
}

void MZOrderDetailWebController::viewDidLoad() {
  MZWebViewController::viewDidLoad();
  pFetchOrderDataIfNeed();
  // Cleared so that the first appearance does not reload the page.
  reloadWhenViewWillAppear = false;
}

void MZOrderDetailWebController::viewWillAppear(bool animated) {
  MZWebViewController::viewWillAppear(animated);
  if (!reloadWhenViewWillAppear) return;
  // Cleared before reloading, so one trip away gives one reload; the next page request sets it
  // again.
  reloadWhenViewWillAppear = false;
  if (webview()) webview()->reload();
}

void MZOrderDetailWebController::pFetchOrderDataIfNeed() {
  if (!orderTid || orderTid->empty()) return;
  if (orderModel && orderModel->tid == *orderTid) return;
  if (loading_ == orderTid) return;  // the same number is on its way already
  pFetchOrderData();
}

void MZOrderDetailWebController::pFetchOrderData() {
  loading_ = orderTid;
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZOrderDetailWebController> weak =
      std::static_pointer_cast<MZOrderDetailWebController>(shared_from_this());
  // Copied because the page can report another number during the load; the reply compares this
  // copy with orderTid.
  const std::string asked = *orderTid;
  MZOrderService::getOrderDetailWithOrderId(asked, {[weak, asked](platform::Result<MZOrderModel> trade) {
                                              auto self = weak.lock();
                                              if (!self) return MZViewControllerLoader::dismiss();
                                              // A reply for a number the page no longer shows is dropped.
                                              if (self->orderTid != asked) return;
                                              MZViewControllerLoader::dismiss();
                                              // Dropping the mark before looking at the result
                                              // lets a failed load be tried again, which the next
                                              // native action does through
                                              // pFetchOrderDataIfNeed().
                                              self->loading_.reset();
                                              if (!trade) {
                                                self->pendingPage_.reset();
                                                return MZErrorToast::show(trade.error());
                                              }
                                              // A record with another number counts as a failure.
                                              // If it were kept, currentTrade() would still return
                                              // null and the waiting action would run without a
                                              // trade.
                                              if (trade->tid != asked) {
                                                self->pendingPage_.reset();
                                                return MZErrorToast::show(std::nullopt);
                                              }
                                              self->orderModel = std::make_shared<MZOrderModel>(std::move(trade).value());
                                              // The waiting name is emptied before it runs, so it
                                              // runs once.
                                              if (auto page = std::exchange(self->pendingPage_, std::nullopt))
                                                self->runNative(*page);
                                            },
                                            "trade detail"});
}

void MZOrderDetailWebController::gotoNativeWithPageName(const std::string& pageName, const nlohmann::json&) {
  reloadWhenViewWillAppear = true;
  if (!kindOfPage(pageName)) return;
  if (!currentTrade() && orderTid && !orderTid->empty()) {
    // The trade is not in yet: the action runs when it is, on the trade the page shows.
    pendingPage_ = pageName;
    pFetchOrderDataIfNeed();
    return;
  }
  runNative(pageName);
}

void MZOrderDetailWebController::runNative(const std::string& pageName) {
  const char* kind = kindOfPage(pageName);
  if (!kind) return;
  MZOrderActionTool::orderActionfrom(*this, kind, currentTrade());
}

void MZOrderDetailWebController::gotoWebPageWithPageName(const std::string& pageName,
                                                         const std::optional<std::string>& pageUrl,
                                                         const nlohmann::json&) {
  reloadWhenViewWillAppear = true;
  if (pageName != "trade_logistics" && pageName != "web") return;
  auto address = MZURLHelper::addMzvIdToURL(MZURLHelper::addTokenToURL(pageUrl));
  auto page = MZWebViewController::webViewWithUrl(address, true);
  if (auto nav = navigationController(); nav && page) nav->pushViewController(page, true);
}

void MZOrderDetailWebController::setDataToNativeWithDataType(const std::string& dataType, const nlohmann::json& data) {
  if (isDefaultSetDataToNativeWithDataType(dataType, data)) return defaultSetDataToNativeWithDataType(dataType, data);
  if (dataType != "orderId") return;
  const auto number = data.is_object() && data.contains("order_no") && data["order_no"].is_string()
                          ? data["order_no"].get<std::string>()
                          : std::string();
  // A repeat of the current number is ignored, so it neither restarts a load under way nor retries
  // a failed one.
  if (number.empty() || number == orderTid) return;
  orderTid = number;
  pFetchOrderDataIfNeed();
}
