/*
 * Holds a voucher reply field by field, with one JSON mapping that ties each member to its key and
 * marks it required or optional. Nothing is derived, clamped or checked against other fields here,
 * in contrast to `MZVoucherModel::fromDictionary`, which maps many of the same keys as optional
 * and then adjusts the result. Members typed `std::optional` can tell an absent value from an
 * empty one.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "goods/lists/MZProductModel.h"
#include "platform/foundation/JsonMapper.h"

// A voucher under the server's own field names. The voucher screens read `MZVoucherModel`; this
// record is for callers that want the reply as it stands.
struct MZPromoCardModel {
  std::int32_t group_id = 0;
  // `MZVoucherModel` compares this text without regard to case: PART means chosen goods and ALL
  // means all goods.
  std::string range_type;
  std::string title;
  bool is_random = false;
  // 0 stands for all member levels in `MZVoucherModel`, which then replaces the level's name with
  // its own text.
  std::int32_t need_user_level = 0;
  // 0 means no limit; `MZVoucherModel` shows its no-limit text for it.
  std::int32_t quota = 0;
  bool is_at_least = false;
  std::string at_least;
  // An amount as text, like `at_least`; for a random voucher it is the lower bound, and
  // `value_random_to` holds the other end.
  std::string value;
  std::optional<std::string> value_random_to;
  std::string start_at;
  std::string end_at;
  // The one member whose name differs from its key, which is `description`.
  std::string desc;
  bool is_forbid_preference = false;
  bool is_sync_weixin = false;
  bool is_share = false;
  // A number here, while `MZVoucherModel` reads the same key into a text.
  std::int32_t total = 0;
  std::int32_t stock = 0;
  // Kept as raw JSON, so the shape of a tag is not checked when the voucher is mapped.
  std::vector<nlohmann::json> mark_tags;
  // Mapped as whole `MZProductModel` records, without the fallback to short records that
  // `marketingGoodsFromJson` offers.
  std::vector<MZProductModel> specify_items;
  bool expire_notice = false;
  std::int32_t stat_fetch_num = 0;
  std::int32_t status = 0;
  std::int32_t stat_fetch_user_num = 0;
  std::int32_t stat_use_num = 0;
  std::string fetch_url;
  std::string user_level_name;
  std::optional<std::string> service_phone;
  bool can_give_friend = false;
  // A number that may be absent, whereas `MZVoucherModel` holds the same key as a plain bool.
  std::optional<double> is_expired;
  std::optional<std::string> weixin_color;
  std::optional<std::string> weixin_color_rgb;
  std::optional<std::string> weixin_title;
  std::optional<std::string> weixin_sub_title;
  std::optional<std::string> coupon_type;
  bool is_ongoing = false;

  static const platform::JsonModel<MZPromoCardModel>& jsonModel() {
    using M = MZPromoCardModel;
    // Built on the first call and shared by later ones. A new member must be added to this chain
    // as well, or it keeps its default whatever the reply holds.
    static const auto model = platform::JsonModel<M>("MZPromoCardModel")
                                  .required("group_id", &M::group_id)
                                  .required("range_type", &M::range_type)
                                  .required("title", &M::title)
                                  .required("is_random", &M::is_random)
                                  .required("need_user_level", &M::need_user_level)
                                  .required("quota", &M::quota)
                                  .required("is_at_least", &M::is_at_least)
                                  .required("at_least", &M::at_least)
                                  .required("value", &M::value)
                                  .optional("value_random_to", &M::value_random_to)
                                  .required("start_at", &M::start_at)
                                  .required("end_at", &M::end_at)
                                  .required("description", &M::desc)
                                  .required("is_forbid_preference", &M::is_forbid_preference)
                                  .required("is_sync_weixin", &M::is_sync_weixin)
                                  .required("is_share", &M::is_share)
                                  .required("total", &M::total)
                                  .required("stock", &M::stock)
                                  .optional("mark_tags", &M::mark_tags)
                                  .optional("specify_items", &M::specify_items)
                                  .required("expire_notice", &M::expire_notice)
                                  .required("stat_fetch_num", &M::stat_fetch_num)
                                  .required("status", &M::status)
                                  .required("stat_fetch_user_num", &M::stat_fetch_user_num)
                                  .required("stat_use_num", &M::stat_use_num)
                                  .required("fetch_url", &M::fetch_url)
                                  .required("user_level_name", &M::user_level_name)
                                  .optional("service_phone", &M::service_phone)
                                  .required("can_give_friend", &M::can_give_friend)
                                  .optional("is_expired", &M::is_expired)
                                  .optional("weixin_color", &M::weixin_color)
                                  .optional("weixin_color_rgb", &M::weixin_color_rgb)
                                  .optional("weixin_title", &M::weixin_title)
                                  .optional("weixin_sub_title", &M::weixin_sub_title)
                                  .optional("coupon_type", &M::coupon_type)
                                  .required("is_ongoing", &M::is_ongoing);
    return model;
  }
};
