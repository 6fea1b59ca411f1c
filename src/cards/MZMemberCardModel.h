#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "marketing/MZMemberOptionItem.h"
#include "platform/foundation/JsonMapper.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"

// The member-card data as the gateway gives them and the card screens edit them. Keys are the
// reply's; "description" fills `describe`. Every key is expected in a reply unless said otherwise.

// The term of a timed card; the screens use only a card's first one.
struct MZMemberCardSkuModel {
  std::string name;
  std::int32_t days = 0;
  // The `value` of one of the selections' `downgrade_cards`, as an integer.
  std::int32_t downgrade_to = 0;
  double price = 0;
  std::int32_t stock = 0;
  std::optional<std::string> start_at;
  std::optional<std::string> end_at;

  static const platform::JsonModel<MZMemberCardSkuModel>& jsonModel();
};

// A card's look: a colour, or an uploaded picture (`front_img_id` above 0).
struct MZMemberCardStyleModel {
  std::string background_color_name = "Color010";
  std::string background_color_value = "#55bd47";
  std::int32_t front_img_id = 0;
  std::optional<std::string> front_img_url;

  static const platform::JsonModel<MZMemberCardStyleModel>& jsonModel();
};

// A store of the shop as a card's store list and the store chooser show it.
struct MZMemberCardDoorShopModel {
  std::optional<std::string> store_id;
  std::string name;
  std::optional<std::string> phone1;
  std::optional<std::string> phone2;
  std::optional<std::string> area;
  std::optional<std::string> county;
  std::optional<std::string> address;
  std::vector<std::string> image;
  std::optional<std::vector<std::string>> image_thumb;
  std::optional<std::string> business_hours;
  std::optional<nlohmann::json> business_hours_advanced;
  std::optional<nlohmann::json> support_self_fetch;
  std::optional<std::string> describe;
  std::optional<std::string> lng;
  std::optional<std::string> lat;
  // Chosen in the store chooser; the screens' own state, never sent.
  bool checked = false;

  static const platform::JsonModel<MZMemberCardDoorShopModel>& jsonModel();
};

// One member card. `membercard_type` 1 is a normal card (reached by upgrade conditions), 2 a timed
// card (bought, valid `days`, listed or delisted). The defaults are those of a new card.
struct MZMemberCardModel {
  static constexpr std::int32_t kNormal = 1;
  static constexpr std::int32_t kTimed = 2;

  std::int32_t membercard_id = 0;
  std::string name;
  // The level times ten: 10 is level 1, up to 100 for level 10.
  std::int32_t level_num = 10;
  // Tenths of the full price; only 0 < d < 10 counts as a discount.
  std::string discount;
  std::int32_t is_postage_free = 1;
  std::int32_t is_need_activate = 1;
  std::string describe;
  std::string service_tel;
  std::int32_t is_display = 0;
  std::int32_t membercard_type = kNormal;
  std::vector<MZMemberCardSkuModel> membercard_skus{MZMemberCardSkuModel{}};
  std::int32_t trade_limit = 0;
  double amount_limit = 0;
  std::int32_t points_limit = 0;
  std::optional<MZMemberCardStyleModel> membercard_style = MZMemberCardStyleModel{};
  std::optional<std::string> buy_url;
  std::vector<MZMemberCardDoorShopModel> store_list;
  std::int32_t member_amount = 0;
  // 1 the chosen stores of `store_list`, 2 only the merchant's app, 3 no store restriction.
  std::int32_t apply_type = 3;
  // A background picture chosen on the device and not uploaded yet; no part of the JSON form.
  std::optional<platform::Image> bgImage;

  bool isTimed() const { return membercard_type == kTimed; }
  // The discount as a number and whether it counts as one.
  double discountValue() const;
  bool hasDiscount() const;
  // A copy through the JSON form: every mapped field, and no `bgImage`.
  std::shared_ptr<MZMemberCardModel> copy() const;

  static const platform::JsonModel<MZMemberCardModel>& jsonModel();
};

// One take of a card by a customer.
struct MZCardBuyLogModel {
  std::int32_t is_refund = 0;
  std::int32_t can_refund = 0;
  std::string take_id;
  std::string fans_id;
  std::int64_t fans_type = 0;
  std::string buyer_id;
  std::string membercard_id;
  std::string card_no;
  std::string fans_nickname;
  std::string name;
  std::string price;
  std::string take_at;
  std::string expire_at;
  std::string order_no;
  std::string status;
  std::optional<MZMemberCardStyleModel> membercard_style;

  static const platform::JsonModel<MZCardBuyLogModel>& jsonModel();
};

// One refund of a take.
struct MZCardRefundLogModel {
  std::string fans_id;
  std::int64_t fans_type = 0;
  std::string buyer_id;
  std::string card_no;
  std::string fans_nickname;
  std::string name;
  std::string price;
  std::string membercard_id;
  std::string refund_amt;
  std::string refund_at;
  std::string take_at;
  std::string order_no;
  std::string admin_account;
  std::string admin_nickname;
  std::optional<MZMemberCardStyleModel> membercard_style;

  static const platform::JsonModel<MZCardRefundLogModel>& jsonModel();
};

// The selections the gateway offers new cards: what a timed card falls back to, and the colours.
struct MZMemberOptionModel {
  std::vector<mzMemberOptionItem> downgrade_cards;
  std::vector<mzMemberOptionItem> colors;

  static const platform::JsonModel<MZMemberOptionModel>& jsonModel();
};

// The logs of one records tab: takes (record type 0) or refunds (record type 1).
struct MZCardRecords {
  std::vector<std::shared_ptr<MZCardBuyLogModel>> buyLogs;
  std::vector<std::shared_ptr<MZCardRefundLogModel>> refundLogs;
  std::size_t size() const { return buyLogs.size() + refundLogs.size(); }
};

// A customer's base information as the card records show it: avatar, name, the merchant's remark
// and region; a missing part is the empty text.
struct MZCardFansInfo {
  std::string avatar;
  std::string name;
  std::string remark;
  std::string country;
  std::string province;
  std::string city;

  static const platform::JsonModel<MZCardFansInfo>& jsonModel();
};
