/*
 * Holds a shop's full record and maps it from JSON through a mapping built on first use. A record
 * can also be started from a shop list entry, in which case just the id and name are filled and
 * the rest keeps its defaults.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "account/MZTeamModel.h"
#include "platform/foundation/JsonMapper.h"

// One shop's full record.
struct TeamModel {
  std::optional<std::string> team_id;  // from "mzv_id"
  std::string team_name;
  std::string contact_name;
  std::string mobile;
  std::string qq;
  std::string business;  // JSON text: [{"text": name, "value": id}]
  std::string intro;
  std::string created_time;
  std::int32_t company_id = 0;
  std::optional<std::string> address;
  std::optional<std::string> area;
  std::optional<std::string> city;
  std::optional<std::string> province;
  std::int32_t is_lock = 0;

  // The id and the four address parts may be absent from the JSON and then stay unset; the other
  // keys have to be there.
  static const platform::JsonModel<TeamModel>& jsonModel() {
    static const auto model = platform::JsonModel<TeamModel>("TeamModel")
                                  .optional("mzv_id", &TeamModel::team_id)
                                  .required("team_name", &TeamModel::team_name)
                                  .required("contact_name", &TeamModel::contact_name)
                                  .required("mobile", &TeamModel::mobile)
                                  .required("qq", &TeamModel::qq)
                                  .required("business", &TeamModel::business)
                                  .required("intro", &TeamModel::intro)
                                  .required("created_time", &TeamModel::created_time)
                                  .required("company_id", &TeamModel::company_id)
                                  .optional("address", &TeamModel::address)
                                  .optional("area", &TeamModel::area)
                                  .optional("city", &TeamModel::city)
                                  .optional("province", &TeamModel::province)
                                  .required("is_lock", &TeamModel::is_lock);
    return model;
  }

  // A record that knows only the list entry's id and name.
  static TeamModel initWithMZModel(const MZTeamModel& entry) {
    // Fields not set below stay at their defaults: empty texts, unset address parts, and zero for
    // company_id and is_lock. The entry's own is_lock is not copied, so a zero here says nothing
    // about the shop's lock.
    TeamModel record;
    // The list entry holds the id as a number and this record as text, so 42 becomes "42".
    record.team_id = std::to_string(entry.mzv_id);
    record.team_name = entry.team_name;
    return record;
  }
};
