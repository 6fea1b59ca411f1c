#include "shop/MZShopReplies.h"

#include "service/PLServiceError.h"

std::vector<MZServerCustomPageModel> MZShopReplies::menuRows(const nlohmann::json& list) {
  std::vector<MZServerCustomPageModel> rows;
  if (!list.is_array()) return rows;
  for (const auto& row : list) {
    if (auto mapped = platform::fromJson<MZServerCustomPageModel>(row)) rows.push_back(std::move(mapped).value());
  }
  return rows;
}

platform::Result<MZShopCertificationRows> MZShopReplies::certificationRows(const nlohmann::json& response) {
  const bool listed = response.is_object() && response.contains("certificationinfo") &&
                      response.at("certificationinfo").is_array();
  if (!listed) {
    return platform::Error(platform::Error::kURLDomain, PLServiceError::kReplyWithoutResponse,
                           PLServiceError::kServerRequestErrorText)
        .addContext("certification rows without a list of groups");
  }
  MZShopCertificationRows rows;
  for (const auto& group : response.at("certificationinfo")) rows.groups.push_back(menuRows(group));
  rows.totalNum = response.value("total_certification_pass", nlohmann::json());
  return rows;
}
