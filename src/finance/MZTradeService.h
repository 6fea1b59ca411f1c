#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "finance/MZFinanceModels.h"
#include "service/MZOauthEntryService.h"

// The shop's payment trades on the gateway, never stored.
class MZTradeService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kList{"pay.trade/1.0.0/getlist"};
  static constexpr PLServiceEndpoint kDetail{"pay.trade/1.0.0/get"};

  static MZTradeService& klass();

  // A page of the trades in a state ("doing", "refund", "success", "failed"); no state is refused.
  static std::shared_ptr<platform::HttpTask> getTradeListWithState(const std::optional<std::string>& state,
                                                                   std::int64_t page,
                                                                   PLResultCompletion<std::vector<MZTradeRecordModel>> result);
  // An empty trade number is refused.
  static std::shared_ptr<platform::HttpTask> getTradeDetailWithTradeId(const std::string& tradeNo,
                                                                       PLResultCompletion<MZTradeDetailModel> result);
};
