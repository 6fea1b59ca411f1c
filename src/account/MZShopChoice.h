#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "account/MZTeamModel.h"

// The shop a merchant chose, as much of it as the road that chose it knows: the shop list has the
// whole entry and its company, the certification form only the shop's id and name.
struct MZShopChoice {
  std::int64_t id = 0;
  std::string name;
  std::optional<MZTeamModel> entry;
  std::optional<std::int64_t> companyId;
  std::optional<std::string> companyName;

  // A shop list entry and the company it is listed under.
  static MZShopChoice fromList(const MZTeamModel& entry, std::optional<std::int64_t> companyId,
                               std::optional<std::string> companyName) {
    return {entry.mzv_id, entry.team_name, entry, std::move(companyId), std::move(companyName)};
  }
};
