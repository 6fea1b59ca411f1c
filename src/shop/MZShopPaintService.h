#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "service/MZOauthEntryService.h"

// The shop's decoration on the gateway: whether a template solution has been set up for it.
class MZShopPaintService : public MZOauthEntryService {
 public:
  using StateBlock = std::function<void(bool isInit, const std::optional<platform::Error>&)>;

  static MZShopPaintService& klass();

  // The network activity indicator is on while the question runs.
  static std::shared_ptr<platform::HttpTask> getShopSolutionStateWithResult(StateBlock result);
  // "is_init" of the reply's "response", read as a boolean (numbers and numeric text too).
  static bool isInitFromReply(const nlohmann::json& reply);
};
