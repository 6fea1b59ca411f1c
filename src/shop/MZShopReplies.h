#pragma once

#include <array>
#include <iterator>
#include <optional>
#include <string>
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

// The reviewer's verdict per submitted item, in the order the failure screen lists them: for each
// item whether it was rejected ("<item>_check") and why ("<item>_text"); every field optional.
struct MZCertificateCheckResultModel {
  static constexpr const char* kItems[] = {"company",   "address", "team",     "business",       "contact",
                                           "mobile",    "qq",      "weixin",   "store_url",      "goods_url",
                                           "keyword",   "license", "identity_front", "identity_back",
                                           "identity_hold", "id_number"};
  static constexpr std::size_t kItemCount = std::size(kItems);
  struct Item {
    std::optional<bool> check;
    std::optional<std::string> text;
    bool operator==(const Item&) const = default;
  };
  std::array<Item, kItemCount> items{};
  // Nothing when a present field has the wrong kind.
  static std::optional<MZCertificateCheckResultModel> fromJson(const nlohmann::json& object);
  bool empty() const;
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
