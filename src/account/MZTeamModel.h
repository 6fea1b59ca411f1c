/*
 * Carries one shop as plain values and describes, in one shared mapping, which JSON key fills
 * which member. Keys and member names are the same, so a renamed key on the wire has to be changed
 * in the mapping string. Members start at zero or empty until they are filled.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/JsonMapper.h"

// One shop ("team") of the account's shop list.
class MZTeamModel {
 public:
  std::int32_t mzv_id = 0;
  std::int32_t mp_id = 0;
  std::int32_t is_lock = 0;
  std::string team_name;
  std::string weibo;
  std::string weixin;
  std::string logo;
  std::int32_t flag = 0;
  std::int32_t level = 0;
  std::int32_t support_purchase_right = 0;

  // The mapping is built on the first call and lives until the program ends, so the returned
  // reference stays valid; C++ runs that first construction once even when threads race. A new
  // field needs its own entry here, or the mapping never touches it.
  static const platform::JsonModel<MZTeamModel>& jsonModel() {
    static const auto model = platform::JsonModel<MZTeamModel>("MZTeamModel")
                                  .required("mzv_id", &MZTeamModel::mzv_id)
                                  .required("mp_id", &MZTeamModel::mp_id)
                                  .required("is_lock", &MZTeamModel::is_lock)
                                  .required("team_name", &MZTeamModel::team_name)
                                  .required("weibo", &MZTeamModel::weibo)
                                  .required("weixin", &MZTeamModel::weixin)
                                  .required("logo", &MZTeamModel::logo)
                                  .required("flag", &MZTeamModel::flag)
                                  .required("level", &MZTeamModel::level)
                                  .required("support_purchase_right", &MZTeamModel::support_purchase_right);
    return model;
  }
};
