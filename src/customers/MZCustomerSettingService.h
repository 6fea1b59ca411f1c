#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "customers/MZCustomerTagModel.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpTask.h"
#include "service/MZOauthEntryService.h"

// The shop's customer tags, all at once.
class MZCustomerSettingService : public MZOauthEntryService {
 public:
  using Tags = std::vector<MZCustomerTagModel>;
  using Completion = PLResultCompletion<Tags>;
  static constexpr PLServiceEndpoint kTags{"mzv.crm.tags/1.0.0/get"};

  static MZCustomerSettingService& klass();
  static std::shared_ptr<platform::HttpTask> getTagRulesWithResult(Completion result);
  static platform::Result<Tags> tagsFromReply(const nlohmann::json& reply);
};
