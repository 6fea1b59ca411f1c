#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "customers/MZContactReplies.h"
#include "customers/MZFansSummaryModel.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpTask.h"
#include "service/MZOauthEntryService.h"

// The gateway calls about one customer beyond the summary: points, their history, the remark,
// the base information, the vouchers held and their use log. A buyer id always travels as its
// magnitude; ids and page values as decimal texts.
class MZContactService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kGivePoints{"mzv.crm.point.user/1.0.0/give"};
  static constexpr PLServiceEndpoint kPoints{"mzv.crm.point.user/1.0.0/get", "GET"};
  static constexpr PLServiceEndpoint kRemark{"mzv.crm.user.remark/1.0.0/set"};
  static constexpr PLServiceEndpoint kPointDetails{"mzv.crm.point.user.details/1.0.0/get", "GET"};
  static constexpr PLServiceEndpoint kVouchers{"mzv.ump.promocards.user/1.0.0/get", "GET"};
  static constexpr PLServiceEndpoint kUseLogs{"mzv.ump.promocard.user.uselogs/1.0.0/get", "GET"};
  static constexpr PLServiceEndpoint kBaseInfo{"mzv.crm.user.info/1.0.0/base"};

  using Vouchers = MZContactVouchers;
  using UseLogs = MZContactUseLogs;

  static MZContactService& klass();

  // `points` may be negative (taking points); the service refuses no amount.
  static std::shared_ptr<platform::HttpTask> addFansPoint(std::int64_t fansId, std::int64_t buyerId, std::int64_t points,
                                                          const std::string& reason, bool isSendMesage,
                                                          PLResultCompletion<bool> resultBlock);
  static std::shared_ptr<platform::HttpTask> getFansPoint(std::int32_t fansId, std::int32_t buyerId,
                                                          PLResultCompletion<std::int64_t> resultBlock);
  static std::shared_ptr<platform::HttpTask> setFanRemark(std::int32_t fansId, std::int32_t buyerId, const std::string& remark,
                                                          std::int32_t type, PLResultCompletion<bool> resultBlock);
  static std::shared_ptr<platform::HttpTask> getUserPointDetailList(std::int64_t fansId, std::int64_t buyerId,
                                                                    std::uint64_t page, std::int32_t limit,
                                                                    PLResultCompletion<std::vector<MZPointDetailModel>> resultBlock);
  static std::shared_ptr<platform::HttpTask> getUserUmps(std::int32_t fansId, std::int32_t buyerId, std::uint64_t page,
                                                         std::int32_t limit, PLResultCompletion<Vouchers> resultBlock);
  static std::shared_ptr<platform::HttpTask> getUserUseLogs(std::int32_t fansId, std::int32_t buyerId, std::uint64_t page,
                                                            std::int32_t limit, PLResultCompletion<UseLogs> resultBlock);
  // Nothing (and no error) when `response` is not an object or its `fans_info` does not map.
  static std::shared_ptr<platform::HttpTask> getFansBaseInfo(std::int32_t fansId, std::int32_t buyerId, std::int32_t type,
                                                             PLResultCompletion<std::optional<MZFansInfoModel>> resultBlock);

  // The same base information for a caller that reads the reply its own way (`read`; the member-card
  // records): asked by fan id and type, or by the buyer id's magnitude when that is not 0.
  template <class Info>
  static std::shared_ptr<platform::HttpTask> getFansBaseInfoReadBy(std::int64_t fansId, std::int64_t buyerId,
                                                                   std::int64_t type, PLReplyMapper<Info> read,
                                                                   PLResultCompletion<Info> result) {
    return klass().call<Info>(kBaseInfo, baseInfoParameters(fansId, buyerId, type), std::move(read), std::move(result));
  }
  static nlohmann::json baseInfoParameters(std::int64_t fansId, std::int64_t buyerId, std::int64_t type);
};
