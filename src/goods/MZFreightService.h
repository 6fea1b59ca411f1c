#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "goods/MZFreightModel.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpTask.h"
#include "service/MZOauthEntryService.h"

// The shop's freight templates, all in one call.
class MZFreightService : public MZOauthEntryService {
 public:
  using Templates = std::vector<std::shared_ptr<MZFreightModel>>;
  using Completion = PLResultCompletion<Templates>;
  static constexpr PLServiceEndpoint kTemplates{"trade.delivery.templates/1.0.0/get", "GET"};

  static MZFreightService& klass();
  static std::shared_ptr<platform::HttpTask> getFreightTemplatesWithCompletionBlock(Completion completion);

  // A reply without its list (missing, null, a null `response`), with something else there, or with
  // a template or rule that does not map is a failure: only an empty list means no templates.
  static platform::Result<Templates> templatesFromReply(const nlohmann::json& reply);
};
