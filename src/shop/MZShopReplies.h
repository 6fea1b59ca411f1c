#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Result.h"
#include "shell/MZServerCustomPageModel.h"

// The shop's certification rows as the platform groups them, with its count of passed
// certifications (handed on as it came).
struct MZShopCertificationRows {
  std::vector<std::vector<MZServerCustomPageModel>> groups;
  nlohmann::json totalNum;
};

// Readers of the shop's replies that the hub shows: rows that do not map are dropped, never the
// whole answer.
namespace MZShopReplies {
// The rows of a reply's "response" (or of a dictionary shaped like it); a group stays in place
// when its rows are dropped. A missing or malformed "certificationinfo" is an error.
platform::Result<MZShopCertificationRows> certificationRows(const nlohmann::json& response);
// The server-driven rows of a list (the shop record's "menu"); anything but a list gives none.
std::vector<MZServerCustomPageModel> menuRows(const nlohmann::json& list);
}  // namespace MZShopReplies
