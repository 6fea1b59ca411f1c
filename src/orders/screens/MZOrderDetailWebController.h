#pragma once

#include <memory>
#include <optional>
#include <string>

#include "orders/MZOrderModel.h"
#include "web/MZWebViewController.h"

// One trade's detail page: the platform's page for the trade, the trade behind it for the native
// actions the page asks for, and a reload when the merchant comes back from a screen it opened.
// The trade held is always the one the page is about: a reply for another number than the
// current one is dropped, and an action asked before the current trade is in waits for it.
class MZOrderDetailWebController : public MZWebViewController {
 public:
  static constexpr const char* kStoryboard = "MZOrderDetailWebController";
  static constexpr const char* kIdentifier = "MZOrderDetailWebController";

  // Null for a missing or empty address.
  static std::shared_ptr<MZOrderDetailWebController> webViewWithUrl(const std::optional<std::string>& url,
                                                                    bool openJSBridge);
  static std::shared_ptr<MZOrderDetailWebController> webViewWithUrl(const std::optional<std::string>& url,
                                                                    std::uint64_t transition, bool openJSBridge);

  std::shared_ptr<MZOrderModel> orderModel;
  std::optional<std::string> orderTid;
  bool reloadWhenViewWillAppear = false;

  void setOrderTid(std::string tid) { orderTid = std::move(tid); }
  void setOrderModel(const MZOrderModel& trade) { orderModel = std::make_shared<MZOrderModel>(trade); }
  // The opener's own record: a change the page's actions make shows where the trade is listed.
  void setOrderModel(std::shared_ptr<MZOrderModel> trade) { orderModel = std::move(trade); }
  // The trade the page is about, when it is in; null while it loads or after its load failed.
  std::shared_ptr<MZOrderModel> currentTrade() const;
  // The native action waiting for the trade, if any.
  const std::optional<std::string>& pendingPage() const { return pendingPage_; }
  bool isLoadingTrade() const { return loading_.has_value(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void gotoNativeWithPageName(const std::string& pageName, const nlohmann::json& params) override;
  void gotoWebPageWithPageName(const std::string& pageName, const std::optional<std::string>& pageUrl,
                               const nlohmann::json& params) override;
  void setDataToNativeWithDataType(const std::string& dataType, const nlohmann::json& data) override;

 private:
  void pFetchOrderDataIfNeed();
  void pFetchOrderData();
  void runNative(const std::string& pageName);
  std::optional<std::string> loading_;  // the number of the load under way
  std::optional<std::string> pendingPage_;
};
