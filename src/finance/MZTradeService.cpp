/*
 * Requests the trade list and a single trade's detail. Each request checks its argument first,
 * then goes through the shared instance with a reader from MZFinanceReplies that turns the reply
 * into models.
 */
#include "finance/MZTradeService.h"

#include "service/PLServiceError.h"
#include "finance/MZFinanceReplies.h"

MZTradeService& MZTradeService::klass() {
  static MZTradeService instance;
  return instance;
}

std::shared_ptr<platform::HttpTask> MZTradeService::getTradeListWithState(
    const std::optional<std::string>& state, std::int64_t page,
    PLResultCompletion<std::vector<MZTradeRecordModel>> result) {
  // The completion runs before this returns, and the null task tells the caller that no request
  // was started.
  if (!state) {
    result(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<std::vector<MZTradeRecordModel>>(kList, {{"status", *state}, {"page_no", page}}, MZFinanceReplies::trades,
                                                       std::move(result));
}

std::shared_ptr<platform::HttpTask> MZTradeService::getTradeDetailWithTradeId(const std::string& tradeNo,
                                                                              PLResultCompletion<MZTradeDetailModel> result) {
  // Refused in the same way, so no request goes out without a trade number.
  if (tradeNo.empty()) {
    result(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<MZTradeDetailModel>(kDetail, {{"trade_no", tradeNo}}, MZFinanceReplies::tradeDetail, std::move(result));
}
