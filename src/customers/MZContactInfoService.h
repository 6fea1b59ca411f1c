#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "customers/MZFansSummaryModel.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpTask.h"
#include "service/MZOauthEntryService.h"

// Posted after a customer's remark was saved; user info "fansid" (the magnitude of the fan id, or
// of the buyer id when the fan id is 0) and "remark". The screens that show a remark follow it.
inline constexpr const char* kFansRemarkUpdatedNotification = "fansRemarkUpdated";

// The platform's profile summary of one customer.
class MZContactInfoService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kSummary{"mzv.crm.user.info/1.0.0/summary", "GET"};

  static MZContactInfoService& klass();
  // By the buyer id's magnitude when it is not 0, else by fan id and type (MZCustomerAddressing).
  // A reply without `response` answers no summary and no error.
  static std::shared_ptr<platform::HttpTask> getFansSummary(std::int32_t fansId, std::int32_t buyerId, std::int32_t type,
                                                            PLResultCompletion<std::optional<MZFansSummaryModel>> resultBlock);
  static platform::Result<std::optional<MZFansSummaryModel>> summaryFromReply(const nlohmann::json& reply);
};
