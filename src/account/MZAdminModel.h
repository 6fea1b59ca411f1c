#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonMapper.h"

// One admin (staff member) of the current shop.
struct MZAdminModel {
  static constexpr const char* kNoQqText = "还没有QQ";

  std::string avatar;
  std::string account;
  std::int64_t account_id = 0;
  std::int64_t level = 0;  // gateway code: 0 ordinary, 1 senior, 2 customer service
  std::string nick_name;
  std::string qq;
  std::string created;
  std::string creater;

  static const platform::JsonModel<MZAdminModel>& jsonModel() {
    static const auto model = platform::JsonModel<MZAdminModel>("MZAdminModel")
                                  .required("avatar", &MZAdminModel::avatar)
                                  .required("account", &MZAdminModel::account)
                                  .required("account_id", &MZAdminModel::account_id)
                                  .required("level", &MZAdminModel::level)
                                  .required("nick_name", &MZAdminModel::nick_name)
                                  .required("qq", &MZAdminModel::qq)
                                  .required("created", &MZAdminModel::created)
                                  .required("creater", &MZAdminModel::creater);
    return model;
  }

  // A record as the gateway sends it; an empty QQ text reads as the placeholder shown on screen.
  static platform::Result<MZAdminModel> fromDictionary(const nlohmann::json& record);
  // Back to the gateway's form: the placeholder goes back to the empty text.
  nlohmann::json toDictionary() const;
};
