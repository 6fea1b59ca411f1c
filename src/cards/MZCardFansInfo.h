#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "cards/MZMemberCardModel.h"
#include "service/MZOauthEntryService.h"

// The customer's base information by fan id and type, or by buyer id when that is not 0.
class MZCardFansInfoService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kBase{"mzv.crm.user.info/1.0.0/base"};
  static MZCardFansInfoService& klass();
  // No information (a reply without `fans_info`) is no error: the caller keeps what it shows.
  static std::shared_ptr<platform::HttpTask> getFansBaseInfo(std::int64_t fansId, std::int64_t buyerId, std::int64_t type,
                                                             PLResultCompletion<std::optional<MZCardFansInfo>> result);
  static platform::Result<std::optional<MZCardFansInfo>> infoFromReply(const nlohmann::json& reply);
};
