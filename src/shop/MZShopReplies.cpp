/*
 * Turns the JSON of shop replies into typed records and lets the shop record be read and changed
 * by key. Strictness depends on the data: menu and certification rows are mapped one by one and
 * bad ones dropped, while a shop record or a check result with a field of the wrong kind is
 * refused whole. `shopRecord` maps the shop first and then adds the menu through `menuRows`, which
 * also reads each certification group. Access by key goes through the record's JSON form, so it
 * uses the same key names as the mapping.
 */
#include "shop/MZShopReplies.h"

#include <charconv>

#include "service/PLServiceError.h"

std::vector<MZServerCustomPageModel> MZShopReplies::menuRows(const nlohmann::json& list) {
  std::vector<MZServerCustomPageModel> rows;
  // Null, an object or a text gives an empty vector and no error; `shopRecord` relies on this when
  // the reply has no menu.
  if (!list.is_array()) return rows;
  for (const auto& row : list) {
    // Order is kept but positions may shift: if the second of three entries does not map, the
    // third becomes row 1.
    if (auto mapped = platform::fromJson<MZServerCustomPageModel>(row)) rows.push_back(std::move(mapped).value());
  }
  return rows;
}

platform::Result<MZShopCertificationRows> MZShopReplies::certificationRows(const nlohmann::json& response) {
  // The order of the tests matters: `at` throws on a non-object or a missing key, so it runs only
  // after both have been ruled out.
  const bool listed = response.is_object() && response.contains("certificationinfo") &&
                      response.at("certificationinfo").is_array();
  if (!listed) {
    return platform::Error(platform::Error::kURLDomain, PLServiceError::kReplyWithoutResponse,
                           PLServiceError::kServerRequestErrorText)
        .addContext("certification rows without a list of groups");
  }
  MZShopCertificationRows rows;
  // A group is added even when it yields no rows, so group indexes still match those in the reply.
  for (const auto& group : response.at("certificationinfo")) rows.groups.push_back(menuRows(group));
  // The count's kind is not checked; a missing one becomes JSON null, which a reader must expect.
  rows.totalNum = response.value("total_certification_pass", nlohmann::json());
  return rows;
}

std::optional<MZCertificateCheckResultModel> MZCertificateCheckResultModel::fromJson(const nlohmann::json& object) {
  if (!object.is_object()) return std::nullopt;
  MZCertificateCheckResultModel model;
  for (std::size_t i = 0; i < kItemCount; ++i) {
    // Both keys are built from the item's name: index 0, "company", reads "company_check" and
    // "company_text". The order of `kItems` therefore fixes each verdict's place in `items`.
    const std::string name = kItems[i];
    // An absent key and a null both leave the field unset, which is different from a check that is
    // false.
    if (auto check = object.find(name + "_check"); check != object.end() && !check->is_null()) {
      if (check->is_boolean()) {
        model.items[i].check = check->get<bool>();
      } else if (auto number = PLServiceError::integerValue(*check)) {
        // Any whole number but 0 counts as true, so 1 and 5 both set the check and 0 clears it.
        model.items[i].check = *number != 0;
      } else {
        // One unreadable field discards the whole result, including the items already read.
        return std::nullopt;
      }
    }
    if (auto text = object.find(name + "_text"); text != object.end() && !text->is_null()) {
      if (text->is_string()) {
        model.items[i].text = text->get<std::string>();
      } else if (text->is_number()) {
        model.items[i].text = text->dump();
      } else {
        return std::nullopt;
      }
    }
  }
  return model;
}

bool MZCertificateCheckResultModel::empty() const {
  for (const auto& item : items) {
    // This tests whether a value is present, not what it is: a single check of false, or an empty
    // text, already makes the model non-empty.
    if (item.check || item.text) return false;
  }
  return true;
}

const platform::JsonModel<MZShopInfoModel>& MZShopInfoModel::jsonModel() {
  using M = MZShopInfoModel;
  static const auto model = platform::JsonModel<M>("MZShopInfoModel")
                                .optional("team_name", &M::team_name)
                                .optional("address", &M::address)
                                .optional("area", &M::area)
                                .required("business", &M::business)
                                .optional("city", &M::city)
                                .required("contact_mobile", &M::contact_mobile)
                                .required("contact_name", &M::contact_name)
                                .required("contact_qq", &M::contact_qq)
                                .required("contact_weixin", &M::contact_weixin)
                                .optional("county_id", &M::county_id)
                                .required("intro", &M::intro)
                                .required("logo", &M::logo)
                                .required("name", &M::name)
                                .optional("province", &M::province)
                                .required("sid", &M::sid)
                                .optional("bind_weibo", &M::bind_weibo)
                                .optional("bind_weixin", &M::bind_weixin)
                                .optional("service_qq", &M::service_qq)
                                .optional("status", &M::status)
                                .optional("lat", &M::lat)
                                .optional("lng", &M::lng);
  return model;
}

const platform::JsonModel<MZNewShopInfoModel>& MZNewShopInfoModel::jsonModel() {
  static const auto model =
      platform::JsonModel<MZNewShopInfoModel>("MZNewShopInfoModel").required("shop", &MZNewShopInfoModel::shop);
  return model;
}

std::optional<std::string> MZNewShopInfoModel::logo() const { return shop.logo; }

std::optional<std::string> MZNewShopInfoModel::contact_mobile() const {
  if (shop.contact_mobile.empty()) return std::nullopt;
  return shop.contact_mobile;
}

std::string MZNewShopInfoModel::text(const std::string& field) const {
  const auto record = platform::toJson(shop);
  auto found = record.find(field);
  if (found == record.end()) return {};
  if (found->is_string()) return found->get<std::string>();
  if (found->is_number()) return found->dump();
  return {};
}

bool MZNewShopInfoModel::has(const std::string& field) const { return platform::toJson(shop).contains(field); }

bool MZNewShopInfoModel::set(const std::string& field, const nlohmann::json& value) {
  auto record = platform::toJson(shop);
  record[field] = value;
  // The whole record is mapped again from an edited copy, and `shop` is replaced only if that
  // succeeds. Setting "name" to null, for example, is refused because the key is required, and the
  // old record stays. `menu` is not touched.
  auto changed = platform::fromJson<MZShopInfoModel>(record);
  if (!changed) return false;
  shop = std::move(changed).value();
  return true;
}

std::optional<std::int64_t> MZNewShopInfoModel::shopId() const {
  std::int64_t id = 0;
  const char* end = shop.sid.data() + shop.sid.size();
  const auto [stop, error] = std::from_chars(shop.sid.data(), end, id);
  // The entire text must be a number: "42" gives 42, while "42a" stops before the end and "0" or
  // "-3" fails the sign test. A value too large for 64 bits is reported through `error`.
  if (shop.sid.empty() || error != std::errc() || stop != end || id <= 0) return std::nullopt;
  return id;
}

platform::Result<MZNewShopInfoModel> MZShopReplies::shopRecord(const nlohmann::json& response) {
  auto info = platform::fromJson<MZNewShopInfoModel>(response);
  if (!info) return platform::Error(info.error()).addContext("shop record");
  // `value` throws when called on anything but an object, hence the guard; a missing "menu" is
  // passed on as null and gives no rows.
  if (response.is_object()) info->menu = menuRows(response.value("menu", nlohmann::json()));
  return info;
}
