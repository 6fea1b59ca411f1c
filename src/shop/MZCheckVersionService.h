#pragma once

#include <memory>
#include <optional>

#include "service/MZAPIEntryService.h"
#include "shop/MZUpgradeModel.h"

// Whether the running version may still be used and whether a newer one is offered.
class MZCheckVersionService : public MZAPIEntryService {
 public:
  static constexpr PLServiceEndpoint kValid{"xsm.version/1.0.0/valid"};

  static MZCheckVersionService& klass();

  // "version" = the bundle's short version, "type" "ios", signed. A "response" that is not an
  // object answers no model and no error; an object that does not map answers the mapping error.
  static std::shared_ptr<platform::HttpTask> checkeVersionWithBlock(
      PLResultCompletion<std::optional<MZUpgradeModel>> completion);
  static platform::Result<std::optional<MZUpgradeModel>> upgradeFromReply(const nlohmann::json& reply);
};
