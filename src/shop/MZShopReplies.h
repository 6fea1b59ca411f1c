#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonMapper.h"
#include "platform/foundation/Result.h"
#include "service/MZServerCustomPageModel.h"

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

// The shop record. The keys without `std::optional` are required: a record without one of them
// does not map, so no screen works on a shop whose id or contacts read as nothing.
struct MZShopInfoModel {
  std::optional<std::string> team_name, address, area;
  std::string business;
  std::optional<std::string> city;
  std::string contact_mobile, contact_name, contact_qq, contact_weixin;
  std::optional<std::string> county_id;
  std::string intro, logo, name;
  std::optional<std::string> province;
  std::string sid;
  std::optional<std::string> bind_weibo, bind_weixin, service_qq;
  std::optional<nlohmann::json> status;  // flags; "is_secured_transactions"
  std::optional<std::string> lat, lng;
  static const platform::JsonModel<MZShopInfoModel>& jsonModel();
};

// The record read's "response": the shop (required) and the server-driven rows the hub shows
// under it. The rows are read one by one: a row that does not map is left out, the others stay.
struct MZNewShopInfoModel {
  MZShopInfoModel shop;
  std::vector<MZServerCustomPageModel> menu;
  static const platform::JsonModel<MZNewShopInfoModel>& jsonModel();

  std::optional<std::string> logo() const;
  // The shop's contact mobile; none when empty.
  std::optional<std::string> contact_mobile() const;
  // A text field of the record by its key (a number as its digits); empty when absent or of another kind.
  std::string text(const std::string& field) const;
  // Whether the record holds the field (a required one always does).
  bool has(const std::string& field) const;
  // Sets a field by its key, read as a reply's value is; false, and nothing changed, when the
  // value does not map (a required field cannot be removed).
  bool set(const std::string& field, const nlohmann::json& value);
  // `sid` as the positive whole number an update sends; none otherwise.
  std::optional<std::int64_t> shopId() const;
};

// Readers of the shop's replies that the hub shows: rows that do not map are dropped, never the
// whole answer.
namespace MZShopReplies {
// The rows of a reply's "response" (or of a dictionary shaped like it); a group stays in place
// when its rows are dropped. A missing or malformed "certificationinfo" is an error.
platform::Result<MZShopCertificationRows> certificationRows(const nlohmann::json& response);
// The server-driven rows of a list (the shop record's "menu"); anything but a list gives none.
std::vector<MZServerCustomPageModel> menuRows(const nlohmann::json& list);
// The shop record read's "response": the mapping error when it is no object or its shop lacks a
// required key; the menu rows as `menuRows` reads them.
platform::Result<MZNewShopInfoModel> shopRecord(const nlohmann::json& response);
}  // namespace MZShopReplies
