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

  // An unreadable list (a template or rule lacking a key, or no "list") reads as no templates: the
  // screen then offers the uniform fee alone, as with a shop without templates.
  static platform::Result<Templates> templatesFromReply(const nlohmann::json& reply);
};
