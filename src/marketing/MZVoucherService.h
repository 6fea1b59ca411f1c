#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "marketing/MZVoucherModel.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpTask.h"
#include "service/MZOauthEntryService.h"

// A page of vouchers: those that mapped, in the server's order, and the failure of the last one
// that did not (the page is still shown; the failure goes to the log).
struct MZVoucherPage {
  std::vector<MZVoucherModel> vouchers;
  std::optional<platform::Error> mappingError;
};

// The vouchers' road to the gateway: lists by state, create, update, invalidate.
class MZVoucherService : public MZOauthEntryService {
 public:
  // States of the list: 0 not ended, 1 not started, 2 ongoing, 3 ended.
  static constexpr PLServiceEndpoint kUnfinished{"mzv.ump.coupons.unfinished/1.0.0/all"};
  static constexpr PLServiceEndpoint kUnstarted{"mzv.ump.promocards.unstarted/1.0.0/get"};
  static constexpr PLServiceEndpoint kOngoing{"mzv.ump.promocards.ongoing/1.0.0/get"};
  static constexpr PLServiceEndpoint kFinished{"mzv.ump.promocards.finished/1.0.0/get"};
  static constexpr PLServiceEndpoint kAdd{"mzv.ump.promocard/1.0.0/add"};
  static constexpr PLServiceEndpoint kUpdate{"mzv.ump.promocard/1.0.0/update"};
  static constexpr PLServiceEndpoint kInvalidate{"mzv.ump.promocard/1.0.0/invalidate"};

  static MZVoucherService& klass();

  static std::shared_ptr<platform::HttpTask> getVouchersByState(unsigned state, std::int64_t pageSize,
                                                                std::int64_t pageIndex,
                                                                PLResultCompletion<MZVoucherPage> resultBlock);
  // Answers whether the platform made the voucher. Without a voucher nothing is sent.
  static std::shared_ptr<platform::HttpTask> createVoucher(const std::shared_ptr<const MZVoucherModel>& voucher,
                                                           const std::optional<std::string>& products,
                                                           const std::optional<std::string>& tags,
                                                           PLResultCompletion<bool> resultBlock);
  static std::shared_ptr<platform::HttpTask> updateVoucher(const std::shared_ptr<const MZVoucherModel>& voucher,
                                                           const std::optional<std::string>& products,
                                                           const std::optional<std::string>& tags,
                                                           PLResultCompletion<bool> resultBlock);
  // Group id 0 sends nothing and answers false at once.
  static std::shared_ptr<platform::HttpTask> invalidateVoucher(std::int64_t groupId, PLResultCompletion<bool> resultBlock);

  // The method and the reply's list key of a state; nothing for a state beyond 3.
  static std::optional<std::pair<PLServiceEndpoint, const char*>> listOfState(unsigned state);
  static nlohmann::json createParameters(const MZVoucherModel& voucher, const std::string& products,
                                         const std::string& tags);
  static nlohmann::json updateParameters(const MZVoucherModel& voucher, const std::string& products,
                                         const std::string& tags);
  static platform::Result<MZVoucherPage> pageFromReply(const nlohmann::json& reply, const char* listKey);
  static platform::Result<bool> createdFromReply(const nlohmann::json& reply);
};
