/*
 * Fetches the shop's feature flags: getPermissionWithBlock sends an empty parameter object to
 * kGet, and permissionFromReply turns the "response" part of the reply into an MZPermission or an
 * error.
 */
#include "account/MZPermissionService.h"

#include "service/PLServiceReply.h"

MZPermissionService& MZPermissionService::klass() {
  static MZPermissionService instance;
  return instance;
}

platform::Result<MZPermission> MZPermissionService::permissionFromReply(const nlohmann::json& reply) {
  return PLServiceReply::model<MZPermission>(PLServiceReply::at(reply, {"response"}), "shop permissions");
}

std::shared_ptr<platform::HttpTask> MZPermissionService::getPermissionWithBlock(PLResultCompletion<MZPermission> completion) {
  return klass().call<MZPermission>(kGet, nlohmann::json::object(), permissionFromReply, std::move(completion));
}
