/*
 * Maps one member card between JSON and three plain fields, all of them required.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/JsonMapper.h"

// A user level of the shop (a free member card).
class MZTeamRuleModel {
 public:
  std::int64_t membercard_id = 0;
  std::string name;
  // Levels added through MZUserLevelService carry a step of ten here: order 3 is sent as 30.
  std::int64_t level_num = 0;

  // The mapping is built once, on first use.
  static const platform::JsonModel<MZTeamRuleModel>& jsonModel() {
    static const auto model = platform::JsonModel<MZTeamRuleModel>("MZTeamRuleModel")
                                  .required("membercard_id", &MZTeamRuleModel::membercard_id)
                                  .required("name", &MZTeamRuleModel::name)
                                  .required("level_num", &MZTeamRuleModel::level_num);
    return model;
  }
};
