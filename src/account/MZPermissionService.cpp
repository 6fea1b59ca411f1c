#include "account/MZPermissionService.h"

MZPermissionService& MZPermissionService::klass() {
  static MZPermissionService instance;
  return instance;
}

platform::Result<MZPermission> MZPermissionService::permissionFromReply(const nlohmann::json& reply) {
  nlohmann::json response = reply.is_object() && reply.contains("response") ? reply["response"] : nlohmann::json();
  auto permission = platform::fromJson<MZPermission>(response);
  if (!permission) return platform::Error(permission.error()).addContext("shop permissions");
  return permission;
}

std::shared_ptr<platform::HttpTask> MZPermissionService::getPermissionWithBlock(PermissionBlock block) {
  return klass().startDataTaskWithParameters(
      nlohmann::json::object(), "xsm.account.authority/1.0.0/get", PLCachePolicy::kNetworkOnly,
      [block = std::move(block)](const std::shared_ptr<platform::HttpTask>&, const PLServiceResponse& response,
                                 const std::optional<platform::Error>& error) {
        if (!block) return;
        if (error) {
          block(std::nullopt, error);
          return;
        }
        auto permission = permissionFromReply(response.object() ? *response.object() : nlohmann::json());
        if (permission) {
          block(*permission, std::nullopt);
        } else {
          block(std::nullopt, permission.error());
        }
      });
}
