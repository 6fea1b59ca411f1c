/*
 * Holds a distribution seller's data and the levels it can have, as plain values filled from JSON.
 * Each struct carries a table tying JSON keys to its fields, which the mapper uses to build it.
 * The list type nests the level type, so mapping the list relies on the level's own table.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/JsonMapper.h"

// A distribution seller as this shop sees it; every key is required.
struct MZDistributorInfoModel {
  std::string logo;
  std::string remark;
  std::string team_name;
  std::string level;
  // Whole seconds since 1970, as decimal text; empty when the seller never bought.
  std::string first_buy_time;
  std::string last_buy_time;
  std::int64_t buy_cnt = 0;
  // Cents.
  float average_pay = 0;

  static const platform::JsonModel<MZDistributorInfoModel>& jsonModel() {
    using M = MZDistributorInfoModel;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A new field needs an entry here too, or it keeps its default.
    static const auto model = platform::JsonModel<M>("MZDistributorInfoModel")
                                  .required("logo", &M::logo)
                                  .required("remark", &M::remark)
                                  .required("team_name", &M::team_name)
                                  .required("level", &M::level)
                                  .required("first_buy_time", &M::first_buy_time)
                                  .required("last_buy_time", &M::last_buy_time)
                                  .required("buy_cnt", &M::buy_cnt)
                                  .required("average_pay", &M::average_pay);
    return model;
  }
};

// One distribution level; `discount` is shown as the server formats it.
struct MZDistributorLevelModel {
  // Text here, while MZDistributorService::updateDistributorLevel takes a 64-bit integer: a caller
  // has to convert it first.
  std::string level_id;
  std::string level_name;
  std::string discount;
  // Nothing here makes sure that exactly one level is current, so code looking for it must cope
  // with none or several.
  bool is_current = false;

  static const platform::JsonModel<MZDistributorLevelModel>& jsonModel() {
    using M = MZDistributorLevelModel;
    static const auto model = platform::JsonModel<M>("MZDistributorLevelModel")
                                  .required("level_id", &M::level_id)
                                  .required("level_name", &M::level_name)
                                  .required("discount", &M::discount)
                                  .required("is_current", &M::is_current);
    return model;
  }
};

// `levels` is required: without it the mapping fails, and levelsFromReply then answers with an
// empty optional.
struct MZDistributorLevelListModel {
  std::vector<MZDistributorLevelModel> levels;

  static const platform::JsonModel<MZDistributorLevelListModel>& jsonModel() {
    using M = MZDistributorLevelListModel;
    static const auto model = platform::JsonModel<M>("MZDistributorLevelListModel").required("levels", &M::levels);
    return model;
  }
};
