/*
 * Ties the member-card structs to their JSON keys, one table per struct, and computes what a card
 * derives from its own fields. A table pairs a key with a pointer to the member it fills, so the
 * struct's own default decides what a missing optional key leaves behind. The tables work in both
 * directions: copy() writes a card out and reads it back through them, so a field without an entry
 * here is lost in a copy. The discount stays text in the card and is turned into a number on
 * demand by discountValue(), on which hasDiscount() builds.
 */
#include "cards/MZMemberCardModel.h"

#include <cstdlib>

// A missing `start_at` or `end_at` leaves the optional unset, which callers can tell apart from an
// empty text. The other keys have no such fallback and belong in the data of a term.
const platform::JsonModel<MZMemberCardSkuModel>& MZMemberCardSkuModel::jsonModel() {
  using M = MZMemberCardSkuModel;
  // A function-local static is built once, on the first call, even when threads race for it. The
  // reference handed out therefore stays valid for the rest of the program and callers need not
  // store a copy.
  static const auto model = platform::JsonModel<M>("MZMemberCardSkuModel")
                                .required("name", &M::name)
                                .required("days", &M::days)
                                .required("downgrade_to", &M::downgrade_to)
                                .required("price", &M::price)
                                .required("stock", &M::stock)
                                .optional("start_at", &M::start_at)
                                .optional("end_at", &M::end_at);
  return model;
}

// The picture id defaults to 0, so a style without picture keys reads as a colour card under the
// rule that a picture has an id above 0. The colour keys are required for picture cards too.
const platform::JsonModel<MZMemberCardStyleModel>& MZMemberCardStyleModel::jsonModel() {
  using M = MZMemberCardStyleModel;
  // A colour card may leave the picture keys out.
  static const auto model = platform::JsonModel<M>("MZMemberCardStyleModel")
                                .required("background_color_name", &M::background_color_name)
                                .required("background_color_value", &M::background_color_value)
                                .optional("front_img_id", &M::front_img_id)
                                .optional("front_img_url", &M::front_img_url);
  return model;
}

// The key `description` fills the member `describe`; keep the two apart when renaming. Missing
// `image` leaves an empty list, while missing `image_thumb` leaves no list at all, so the second
// needs a check before it is read.
const platform::JsonModel<MZMemberCardDoorShopModel>& MZMemberCardDoorShopModel::jsonModel() {
  using M = MZMemberCardDoorShopModel;
  // `checked` has an entry like the store's other fields, so the choice made in the store chooser
  // survives MZMemberCardModel::copy(). Without the entry a copied card's stores would all come
  // back unchosen.
  static const auto model = platform::JsonModel<M>("MZMemberCardDoorShopModel")
                                .required("store_id", &M::store_id)
                                .required("name", &M::name)
                                .optional("phone1", &M::phone1)
                                .optional("phone2", &M::phone2)
                                .optional("area", &M::area)
                                .optional("county", &M::county)
                                .optional("address", &M::address)
                                .optional("image", &M::image)
                                .optional("image_thumb", &M::image_thumb)
                                .optional("business_hours", &M::business_hours)
                                .optional("business_hours_advanced", &M::business_hours_advanced)
                                .optional("support_self_fetch", &M::support_self_fetch)
                                .optional("description", &M::describe)
                                .optional("lng", &M::lng)
                                .optional("lat", &M::lat)
                                .optional("checked", &M::checked);
  return model;
}

// Defaults matter here because they are visible results: without `membercard_skus` a card keeps
// one blank term (0 days, price 0), and without `apply_type` it keeps 3, no store restriction.
// `bgImage` has no entry since a picture held on the device has no JSON form.
const platform::JsonModel<MZMemberCardModel>& MZMemberCardModel::jsonModel() {
  using M = MZMemberCardModel;
  // What a card screen needs to show a card is required; the rest keeps the new card's default.
  static const auto model = platform::JsonModel<M>("MZMemberCardModel")
                                .required("membercard_id", &M::membercard_id)
                                .required("name", &M::name)
                                .required("level_num", &M::level_num)
                                .optional("discount", &M::discount)
                                .optional("is_postage_free", &M::is_postage_free)
                                .optional("is_need_activate", &M::is_need_activate)
                                .optional("description", &M::describe)
                                .optional("service_tel", &M::service_tel)
                                .optional("is_display", &M::is_display)
                                .required("membercard_type", &M::membercard_type)
                                .optional("membercard_skus", &M::membercard_skus)
                                .optional("trade_limit", &M::trade_limit)
                                .optional("amount_limit", &M::amount_limit)
                                .optional("points_limit", &M::points_limit)
                                .optional("membercard_style", &M::membercard_style)
                                .optional("buy_url", &M::buy_url)
                                .optional("store_list", &M::store_list)
                                .optional("member_amount", &M::member_amount)
                                .optional("apply_type", &M::apply_type);
  return model;
}

// strtod reads the leading number and ignores what follows, so "8.5" gives 8.5. An empty text or
// one that does not start with a number gives 0 instead of an error, which hasDiscount() then
// takes as no discount.
double MZMemberCardModel::discountValue() const { return std::strtod(discount.c_str(), nullptr); }

// Both bounds are exclusive because the value counts tenths of the full price: "8.5" means paying
// 85 percent and is a discount, "10" is the full price and is not. Unset, unreadable and negative
// texts fail the lower bound.
bool MZMemberCardModel::hasDiscount() const {
  // Parsed once and kept, so both comparisons look at the same number without reading the text
  // twice.
  const double d = discountValue();
  return d > 0 && d < 10;
}

// Going through JSON gives the copy its own terms, style and stores, so editing it leaves this
// card untouched. Callers have to allow for a null result, and must carry `bgImage` over
// themselves if they need it.
std::shared_ptr<MZMemberCardModel> MZMemberCardModel::copy() const {
  auto mapped = platform::fromJson<MZMemberCardModel>(platform::toJson(*this));
  // Our own JSON form always maps back; a card that did not would be a fault of the table above.
  if (!mapped) return nullptr;
  // A card without a look stays without one (mapping alone would give it the new card's look).
  if (!membercard_style) mapped->membercard_style.reset();
  // The mapped card is a local about to go away, so its texts and lists are moved into the shared
  // object instead of being copied again.
  return std::make_shared<MZMemberCardModel>(std::move(*mapped));
}

// `order_no` is the one plain text that may be missing, and it is then empty. `membercard_style`
// has no default look in this struct, so a log without one stays without one and needs no reset
// after mapping, unlike a card.
const platform::JsonModel<MZCardBuyLogModel>& MZCardBuyLogModel::jsonModel() {
  using M = MZCardBuyLogModel;
  // `membercard_id` is text here but an integer in MZMemberCardModel, so matching a log to its
  // card needs a conversion. The price is text as well, where a card's term holds a number.
  static const auto model = platform::JsonModel<M>("MZCardBuyLogModel")
                                .required("is_refund", &M::is_refund)
                                .required("can_refund", &M::can_refund)
                                .required("take_id", &M::take_id)
                                .required("fans_id", &M::fans_id)
                                .required("fans_type", &M::fans_type)
                                .required("buyer_id", &M::buyer_id)
                                .required("membercard_id", &M::membercard_id)
                                .required("card_no", &M::card_no)
                                .required("fans_nickname", &M::fans_nickname)
                                .required("name", &M::name)
                                .required("price", &M::price)
                                .required("take_at", &M::take_at)
                                .required("expire_at", &M::expire_at)
                                .optional("order_no", &M::order_no)
                                .required("status", &M::status)
                                .optional("membercard_style", &M::membercard_style);
  return model;
}

// Follows the take log's rules for a missing order number or look, but carries the refund's
// amount, time and handling admin. There is no `take_id` here, so code shared by both kinds of log
// cannot rely on one.
const platform::JsonModel<MZCardRefundLogModel>& MZCardRefundLogModel::jsonModel() {
  using M = MZCardRefundLogModel;
  static const auto model = platform::JsonModel<M>("MZCardRefundLogModel")
                                .required("fans_id", &M::fans_id)
                                .required("fans_type", &M::fans_type)
                                .required("buyer_id", &M::buyer_id)
                                .required("card_no", &M::card_no)
                                .required("fans_nickname", &M::fans_nickname)
                                .required("name", &M::name)
                                .required("price", &M::price)
                                .required("membercard_id", &M::membercard_id)
                                .required("refund_amt", &M::refund_amt)
                                .required("refund_at", &M::refund_at)
                                .required("take_at", &M::take_at)
                                .optional("order_no", &M::order_no)
                                .required("admin_account", &M::admin_account)
                                .required("admin_nickname", &M::admin_nickname)
                                .optional("membercard_style", &M::membercard_style);
  return model;
}

// Both lists are required, so selections with just one of them do not map. The `value` of a
// downgrade card is what a term stores, as an integer, in `downgrade_to`.
const platform::JsonModel<MZMemberOptionModel>& MZMemberOptionModel::jsonModel() {
  using M = MZMemberOptionModel;
  static const auto model = platform::JsonModel<M>("MZMemberOptionModel")
                                .required("downgrade_cards", &M::downgrade_cards)
                                .required("colors", &M::colors);
  return model;
}

// With no required key, an object holding none of these still maps, to six empty texts. Telling
// "no information" from "empty information" is therefore left to MZMemberCardReplies::fansInfo(),
// which looks before it maps.
const platform::JsonModel<MZCardFansInfo>& MZCardFansInfo::jsonModel() {
  using M = MZCardFansInfo;
  // Every part may be missing: a missing one shows as the empty text.
  static const auto model = platform::JsonModel<M>("MZCardFansInfo")
                                .optional("avatar", &M::avatar)
                                .optional("name", &M::name)
                                .optional("remark", &M::remark)
                                .optional("country", &M::country)
                                .optional("province", &M::province)
                                .optional("city", &M::city);
  return model;
}
