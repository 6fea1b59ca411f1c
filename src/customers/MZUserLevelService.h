#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "customers/MZTeamRuleModel.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpTask.h"
#include "service/MZOauthEntryService.h"

// The shop's user levels, a page of twenty at a time.
class MZUserLevelService : public MZOauthEntryService {
 public:
  using Levels = std::vector<MZTeamRuleModel>;
  using Completion = PLResultCompletion<Levels>;
  static constexpr PLServiceEndpoint kLevels{"mzv.membercard.freecards/1.0.0/get"};

  static MZUserLevelService& klass();
  // With needCache the reply is stored in the reply cache; it is never read from it here.
  static std::shared_ptr<platform::HttpTask> getTeamInfoWithPage(std::int64_t page, bool needCache, Completion resultBlock);
  static platform::Result<Levels> levelsFromReply(const nlohmann::json& reply);
};
