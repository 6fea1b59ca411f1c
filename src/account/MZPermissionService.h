#pragma once

#include <memory>
#include <optional>

#include "account/MZPermission.h"
#include "service/MZOauthEntryService.h"

// The shop's feature flags from the gateway.
class MZPermissionService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kGet{"xsm.account.authority/1.0.0/get"};

  static MZPermissionService& klass();
  static std::shared_ptr<platform::HttpTask> getPermissionWithBlock(PLResultCompletion<MZPermission> completion);
  // The flags of a reply's "response" object.
  static platform::Result<MZPermission> permissionFromReply(const nlohmann::json& reply);
};
