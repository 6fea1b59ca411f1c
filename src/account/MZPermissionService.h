#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "account/MZPermission.h"
#include "service/MZOauthEntryService.h"

// The shop's feature flags from the gateway.
class MZPermissionService : public MZOauthEntryService {
 public:
  using PermissionBlock =
      std::function<void(const std::optional<MZPermission>&, const std::optional<platform::Error>&)>;
  static MZPermissionService& klass();
  static std::shared_ptr<platform::HttpTask> getPermissionWithBlock(PermissionBlock block);
  // The flags of a reply's "response" object.
  static platform::Result<MZPermission> permissionFromReply(const nlohmann::json& reply);
};
