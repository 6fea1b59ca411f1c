#pragma once

#include <memory>

#include "service/MZOauthEntryService.h"

// The shop's decoration on the gateway: whether a template solution has been set up for it.
class MZShopPaintService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kState{"mzv.shop.solution/1.0.0/state"};

  static MZShopPaintService& klass();

  // The network activity indicator is on while the question runs; the answer is whether the
  // shop is set up.
  static std::shared_ptr<platform::HttpTask> getShopSolutionStateWithResult(PLResultCompletion<bool> completion);
  // "is_init" of the reply's "response", read as a boolean (numbers and numeric text too).
  static platform::Result<bool> isInitFromReply(const nlohmann::json& reply);
};
