#include "account/MZAdminModel.h"

platform::Result<MZAdminModel> MZAdminModel::fromDictionary(const nlohmann::json& record) {
  auto model = platform::fromJson<MZAdminModel>(record);
  if (!model) return model;
  // Only a text value can be empty here: numbers arrive as their digits.
  if (model->qq.empty()) model->qq = kNoQqText;
  return model;
}

nlohmann::json MZAdminModel::toDictionary() const {
  nlohmann::json dictionary = platform::toJson(*this);
  if (qq == kNoQqText) dictionary["qq"] = "";
  return dictionary;
}
