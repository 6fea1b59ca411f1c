/*
 * Describes one customer's profile summary as plain values filled from JSON. The summary is the
 * outer type and holds the information, level and tags as optional parts, each mapped by the table
 * of its own struct. Strictness differs by depth: the summary may lack whole parts, but a part
 * that is present needs all its keys. The structs only hold data; checking for absent parts is
 * left to the code that reads them.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/JsonMapper.h"

// The customer's information in the platform's profile summary; every key is required.
struct MZFansInfoModel {
  // The ids are 32-bit here, while MZCustomerTagsService takes 64-bit ones; passing them on widens
  // them without loss.
  std::int32_t fans_id = 0;
  std::int32_t fans_type = 0;
  std::int32_t buyer_id = 0;
  // Non-zero while a WeChat fan still follows the shop's account.
  std::int32_t is_follow = 0;
  std::string name;
  std::string telephone;
  std::string avatar;
  // 1 male, 2 female, anything else not disclosed.
  std::int32_t gender = 0;
  std::int32_t trade_total = 0;
  std::int32_t trade_count = 0;
  // Yuan, as decimal text.
  std::string total_amount;
  std::string remark;
  std::string country;
  std::string province;
  std::string city;
  std::int64_t points = 0;
  // Both dates stay as the text received; nothing here parses them or checks their form.
  std::string follow_date;
  std::string last_talk_date;

  static const platform::JsonModel<MZFansInfoModel>& jsonModel() {
    using M = MZFansInfoModel;
    // One missing key fails the mapping of the whole struct, so a key the server may leave out
    // must be declared optional. A field without an entry here would keep its default.
    static const auto model = platform::JsonModel<M>("MZFansInfoModel")
                                  .required("fans_id", &M::fans_id)
                                  .required("fans_type", &M::fans_type)
                                  .required("buyer_id", &M::buyer_id)
                                  .required("is_follow", &M::is_follow)
                                  .required("name", &M::name)
                                  .required("telephone", &M::telephone)
                                  .required("avatar", &M::avatar)
                                  .required("gender", &M::gender)
                                  .required("trade_total", &M::trade_total)
                                  .required("trade_count", &M::trade_count)
                                  .required("total_amount", &M::total_amount)
                                  .required("remark", &M::remark)
                                  .required("country", &M::country)
                                  .required("province", &M::province)
                                  .required("city", &M::city)
                                  .required("points", &M::points)
                                  .required("follow_date", &M::follow_date)
                                  .required("last_talk_date", &M::last_talk_date);
    return model;
  }
};

// Both keys are required, so a customer without a level is expressed by leaving out `fans_level`
// in the summary, not by an empty level.
struct MZFansLevelModel {
  std::int32_t level_id = 0;
  std::string level_name;

  static const platform::JsonModel<MZFansLevelModel>& jsonModel() {
    using M = MZFansLevelModel;
    static const auto model = platform::JsonModel<M>("MZFansLevelModel")
                                  .required("level_id", &M::level_id)
                                  .required("level_name", &M::level_name);
    return model;
  }
};

// Its keys are `tag_id` and `tag_name`, while MZCustomerTagNewModel maps `id` and `name`: neither
// struct can read the other's JSON, and moving between them means copying the fields.
struct MZFansTagModel {
  std::int32_t tag_id = 0;
  std::string tag_name;

  static const platform::JsonModel<MZFansTagModel>& jsonModel() {
    using M = MZFansTagModel;
    static const auto model = platform::JsonModel<M>("MZFansTagModel")
                                  .required("tag_id", &M::tag_id)
                                  .required("tag_name", &M::tag_name);
    return model;
  }
};

// The platform's profile of one customer: vouchers held, information, level and tags.
struct MZFansSummaryModel {
  // The one key the summary cannot do without: {"coupon_num": 3} alone maps to 3 and three empty
  // optionals.
  std::int32_t coupon_num = 0;
  // An optional member needs its type complete, so the structs for the parts have to stay above
  // this one.
  std::optional<MZFansInfoModel> fans_info;
  std::optional<MZFansLevelModel> fans_level;
  // No value and an empty list are separate states; check for a value before going through the
  // tags.
  std::optional<std::vector<MZFansTagModel>> fans_tags;

  static const platform::JsonModel<MZFansSummaryModel>& jsonModel() {
    using M = MZFansSummaryModel;
    static const auto model = platform::JsonModel<M>("MZFansSummaryModel")
                                  .required("coupon_num", &M::coupon_num)
                                  .optional("fans_info", &M::fans_info)
                                  .optional("fans_level", &M::fans_level)
                                  .optional("fans_tags", &M::fans_tags);
    return model;
  }
};
