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

std::optional<MZCertificateCheckResultModel> MZCertificateCheckResultModel::fromJson(const nlohmann::json& object) {
  if (!object.is_object()) return std::nullopt;
  MZCertificateCheckResultModel model;
  for (std::size_t i = 0; i < kItemCount; ++i) {
    const std::string name = kItems[i];
    if (auto check = object.find(name + "_check"); check != object.end() && !check->is_null()) {
      if (check->is_boolean()) {
        model.items[i].check = check->get<bool>();
      } else if (auto number = PLServiceError::integerValue(*check)) {
        model.items[i].check = *number != 0;
      } else {
        return std::nullopt;
      }
    }
    if (auto text = object.find(name + "_text"); text != object.end() && !text->is_null()) {
      if (text->is_string()) {
        model.items[i].text = text->get<std::string>();
      } else if (text->is_number()) {
        model.items[i].text = text->dump();
      } else {
        return std::nullopt;
      }
    }
  }
  return model;
}

bool MZCertificateCheckResultModel::empty() const {
  for (const auto& item : items) {
    if (item.check || item.text) return false;
  }
  return true;
}
