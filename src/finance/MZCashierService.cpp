/*
 * Turns the cashier's calls into gateway requests on one shared instance. Each static method picks
 * an endpoint, builds the JSON parameters and names the MZCashierReplies function for the reply;
 * the inherited `call` takes these and gives back the task. Both kinds of code go through one
 * endpoint and differ in `qr_type`, and the two notices share one reply function.
 */
#include "finance/MZCashierService.h"

#include "service/PLServiceError.h"

// Made on the first call; the language lets just one thread build it while others wait.
MZCashierService& MZCashierService::klass() {
  static MZCashierService instance;
  return instance;
}

std::shared_ptr<platform::HttpTask> MZCashierService::getDiscountInfoWithResult(
    PLResultCompletion<MZCashierDiscountModel> result) {
  return klass().call<MZCashierDiscountModel>(kDiscount, nlohmann::json::object(), MZCashierReplies::discount, std::move(result));
}

std::shared_ptr<platform::HttpTask> MZCashierService::getZiZhuUrlWithResultBlock(PLResultCompletion<std::string> result) {
  return klass().call<std::string>(kCreateQRCode, {{"qr_type", kSelfServiceType}}, MZCashierReplies::selfServiceCode,
                                   std::move(result));
}

std::shared_ptr<platform::HttpTask> MZCashierService::getDingEUrlWithReason(const std::optional<std::string>& reason,
                                                                            std::optional<std::int64_t> priceInCents,
                                                                            PLResultCompletion<FixedCode> result) {
  // The completion runs inside this call, before null is returned. Only absence is tested: an
  // empty reason or a price of 0 goes on to the gateway.
  if (!reason || !priceInCents) {
    result(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<FixedCode>(kCreateQRCode,
                                 {{"qr_type", kFixedAmountType}, {"qr_name", *reason}, {"qr_price", *priceInCents}},
                                 MZCashierReplies::fixedCode, std::move(result));
}

std::shared_ptr<platform::HttpTask> MZCashierService::getTopNoticeModelWithResultBlock(
    PLResultCompletion<MZCashierNoticeModel> result) {
  return klass().call<MZCashierNoticeModel>(kTopNotice, nlohmann::json::object(), MZCashierReplies::notice, std::move(result));
}

std::shared_ptr<platform::HttpTask> MZCashierService::getButtomNoticeModelWithResultBlock(
    PLResultCompletion<MZCashierNoticeModel> result) {
  return klass().call<MZCashierNoticeModel>(kBottomNotice, nlohmann::json::object(), MZCashierReplies::notice, std::move(result));
}
