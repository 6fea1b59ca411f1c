/*
 * Turns the raw replies of the distribution calls into typed results, keeping "nothing there"
 * apart from a failure where the caller needs to know.
 */
#include "customers/MZDistributorReplies.h"

#include "service/PLServiceReply.h"

using nlohmann::json;

namespace MZDistributorReplies {

platform::Result<std::optional<MZDistributorInfoModel>> infoFromReply(const json& reply) {
  const auto& response = PLServiceReply::at(reply, {"response"});
  // The empty optional is a success, so callers must check for an error first and then for a
  // value.
  if (!response.is_object()) return std::optional<MZDistributorInfoModel>();
  auto info = PLServiceReply::model<MZDistributorInfoModel>(response, "distribution seller");
  if (!info) return info.error();
  return std::optional<MZDistributorInfoModel>(std::move(info).value());
}

platform::Result<std::optional<MZDistributorLevelListModel>> levelsFromReply(const json& reply) {
  const auto& response = PLServiceReply::at(reply, {"response"});
  if (!response.is_object()) return std::optional<MZDistributorLevelListModel>();
  auto levels = platform::fromJson<MZDistributorLevelListModel>(response);
  // The mapping error is dropped on purpose of the contract: callers see the same answer as for a
  // missing `response`, unlike in infoFromReply.
  if (!levels) return std::optional<MZDistributorLevelListModel>();
  return std::optional<MZDistributorLevelListModel>(std::move(levels).value());
}

platform::Result<bool> updatedFromReply(const json& reply) {
  const auto& response = PLServiceReply::at(reply, {"response"});
  if (!response.is_object() || !response.contains("is_success")) return false;
  return PLServiceReply::isSuccess(response);
}

}  // namespace MZDistributorReplies
