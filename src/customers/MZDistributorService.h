#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "customers/MZDistributorModels.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpTask.h"
#include "service/MZOauthEntryService.h"

// A distribution seller's data and level, addressed by the seller's shop id. A seller id of 0
// sends nothing: the handler answers at once with no result and no error, and no task returns.
class MZDistributorService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kBaseInfo{"mzv.fenxiao.supplier.seller.team/1.0.0/get"};
  static constexpr PLServiceEndpoint kLevels{"mzv.fenxiao.supplier.seller.level/1.0.0/get"};
  static constexpr PLServiceEndpoint kUpdateLevel{"mzv.fenxiao.supplier.seller.level/1.0.0/update"};

  static MZDistributorService& klass();

  // A `response` that is no object answers nothing; one that does not map is the error.
  static std::shared_ptr<platform::HttpTask> getDistributorBaseInfo(
      std::int64_t sellerId, PLResultCompletion<std::optional<MZDistributorInfoModel>> completeBlock);
  // A list that does not map answers nothing, without an error.
  static std::shared_ptr<platform::HttpTask> getDistributorLevelInfo(
      std::int64_t sellerId, PLResultCompletion<std::optional<MZDistributorLevelListModel>> completeBlock);
  // The reply's `response.is_success`; no when it is missing or `response` is no object.
  static std::shared_ptr<platform::HttpTask> updateDistributorLevel(std::int64_t sellerId, std::int64_t level_id,
                                                                    PLResultCompletion<bool> completeBlock);
};
