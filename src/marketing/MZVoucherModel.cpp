/*
 * Turns voucher replies into the record the screens edit, and back. Reading maps the plain keys
 * first, then rejects impossible amounts, clamps counts, reads the goods list and finally derives
 * the local fields, so the derived values rest on cleaned input. Writing adds the goods list to
 * the mapped keys again. The comparison and the preview work on the finished record and expect the
 * derived fields to be filled in.
 */
#include "marketing/MZVoucherModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "web/MZURLHelper.h"

// The goods list is left out because its elements come in two shapes; `fromDictionary` and
// `toDictionary` handle it. `minValue`, `isUsedOnAllProducts`, `limitedText` and `checked` have no
// key either, so they are not written to a reply object.
const platform::JsonModel<MZVoucherModel>& MZVoucherModel::jsonModel() {
  using M = MZVoucherModel;
  static const auto model = platform::JsonModel<M>("MZVoucherModel")
                                .optional("group_id", &M::groupId)
                                .optional("is_sync_weixin", &M::isWXCardOn)
                                .optional("status", &M::status)
                                .optional("weixin_title", &M::wxCardName)
                                .optional("weixin_color", &M::wxCardColor)
                                .optional("weixin_sub_title", &M::wxCardSubName)
                                .optional("weixin_color_rgb", &M::wxCardColorRGB)
                                .optional("is_random", &M::isRandomValue)
                                .optional("title", &M::name)
                                .optional("total", &M::quantity)
                                .optional("stock", &M::stock)
                                .optional("value", &M::value)
                                .optional("value_random_to", &M::maxValue)
                                .optional("start_at", &M::startDate)
                                .optional("end_at", &M::expireDate)
                                .optional("expire_notice", &M::isRemindOnTime)
                                .optional("is_forbid_preference", &M::isUseOnOriginalPrice)
                                .optional("description", &M::usedDesc)
                                .optional("service_phone", &M::servicePhone)
                                .optional("mark_tags", &M::tagsArray)
                                .optional("is_at_least", &M::isLimitOrderPrice)
                                .optional("is_share", &M::canShare)
                                .optional("can_give_friend", &M::asGiftShare)
                                .optional("at_least", &M::orderPrice)
                                .optional("need_user_level", &M::level)
                                .optional("user_level_name", &M::userLevel)
                                .optional("quota", &M::limitedNum)
                                .optional("fetch_url", &M::fetchUrl)
                                .optional("stat_fetch_user_num", &M::fetchUserNum)
                                .optional("stat_fetch_num", &M::fetchNum)
                                .optional("stat_use_num", &M::useNum)
                                .optional("is_expired", &M::isExpired)
                                .optional("is_ongoing", &M::isOnGoing)
                                .optional("range_type", &M::range_type);
  return model;
}

// A voucher's or activity's goods come as short records (an id, a title, a picture, a price) or as
// whole goods items. The id is required; the rest is taken when it is there and reads as text.
platform::Result<std::vector<MZProductModel>> marketingGoodsFromJson(const nlohmann::json& list,
                                                                     const std::string& model) {
  std::vector<MZProductModel> goods;
  if (list.is_null()) return goods;
  if (!list.is_array())
    return platform::Error("platform.json-mapping", 3, "cannot map " + model + ".specify_items: is not a list");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& element = list[i];
    // The whole record is tried first, since the fallback below keeps only the id and four texts
    // and would drop the other fields of a full item.
    if (auto whole = platform::fromJson<MZProductModel>(element)) {
      goods.push_back(std::move(whole).value());
      continue;
    }
    MZProductModel item;
    platform::json_detail::Failure failure;
    // `find` is called on objects only. For other elements the first test below already ends the
    // condition, so this iterator is not dereferenced. One element without a readable id fails the
    // whole list, not just that element.
    const auto id = element.is_object() ? element.find("num_iid") : element.end();
    if (!element.is_object() || id == element.end() ||
        !platform::json_detail::Value<std::int32_t>::read(*id, item.num_iid, failure))
      return platform::Error("platform.json-mapping", 2,
                             "cannot map " + model + ".specify_items[" + std::to_string(i) + "]: no goods id");
    for (auto [key, member] : {std::pair{"title", &MZProductModel::title}, std::pair{"price", &MZProductModel::price},
                               std::pair{"pic_url", &MZProductModel::pic_url},
                               std::pair{"pic_thumb_url", &MZProductModel::pic_thumb_url}}) {
      // A missing or unreadable text leaves the member at its default and does not fail the item.
      // `text` is fresh for each key, so nothing carries over from the one before.
      const auto found = element.find(key);
      std::string text;
      if (found != element.end() && platform::json_detail::Value<std::string>::read(*found, text, failure))
        item.*member = std::move(text);
    }
    goods.push_back(std::move(item));
  }
  return goods;
}

nlohmann::json MZVoucherModel::toDictionary() const {
  auto object = platform::toJson(*this);
  object["specify_items"] = platform::toJsonArray(productArray);
  return object;
}

namespace {

// A text that reads whole as a number below 0 ("-5", "-0.01") or as no finite number ("NaN").
bool readsBelowZero(const std::string& text) {
  // An empty amount means not given and is accepted.
  if (text.empty()) return false;
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  // The whole text must parse, so "12abc" is not judged here and passes. The comparison is negated
  // because NaN fails `>= 0`: "NaN" and "inf" both count as bad, while "0" and "-0" do not.
  return end == text.c_str() + text.size() && !(number >= 0 && std::isfinite(number));
}

}  // namespace

platform::Result<MZVoucherModel> MZVoucherModel::fromDictionary(const nlohmann::json& dictionary) {
  auto mapped = platform::fromJson<MZVoucherModel>(dictionary);
  if (!mapped) return mapped;
  MZVoucherModel voucher = std::move(mapped).value();
  // No face value or order minimum is below 0 (or not a number at all): such a voucher cannot be
  // read, so it is not shown.
  for (const auto& [key, amount] : {std::pair{"value", &voucher.value}, std::pair{"value_random_to", &voucher.maxValue},
                                    std::pair{"at_least", &voucher.orderPrice}}) {
    // A single bad amount fails the whole voucher, unlike the counts below, which are corrected
    // and kept.
    if (readsBelowZero(*amount))
      return platform::Error(platform::kJsonMappingDomain, platform::kJsonOutOfRange,
                             std::string("cannot map MZVoucherModel.") + key + ": the amount " + *amount + " is no amount");
  }
  // Nor is a count: one below 0 reads as none.
  for (auto* count : {&voucher.stock, &voucher.fetchUserNum, &voucher.fetchNum, &voucher.useNum, &voucher.limitedNum})
    *count = std::max(*count, 0);
  // The quantity is a count carried as text, so it gets the same treatment in text form: "-5"
  // becomes "0", while an empty text stays empty.
  if (readsBelowZero(voucher.quantity)) voucher.quantity = "0";
  auto goods = marketingGoodsFromJson(dictionary.value("specify_items", nlohmann::json()), "MZVoucherModel");
  if (!goods) return goods.error();
  voucher.productArray = std::move(goods).value();
  // A random voucher's `value` is its lower bound.
  if (voucher.isRandomValue) voucher.minValue = voucher.value;
  // Must come after the clamping above: a `quota` of -1 has become 0 by now and so shows the
  // no-limit text.
  voucher.limitedText = voucher.limitedNum != 0 ? "" : kNoLimit;
  // Case is ignored, so "part" and "PART" both limit the voucher to chosen goods. A missing or
  // unknown range leaves the default, all goods.
  if (voucher.range_type) {
    std::string upper = *voucher.range_type;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    if (upper == "PART") voucher.isUsedOnAllProducts = false;
    if (upper == "ALL") voucher.isUsedOnAllProducts = true;
  }
  // Level 0 overrides whatever level name the reply carried.
  if (voucher.level == 0) voucher.userLevel = kAllLevels;
  return voucher;
}

// A voucher not created yet has id 0 and is never invalid here, even when `isExpired` is set.
bool MZVoucherModel::isInvalid() const { return groupId != 0 && (status == 1 || isExpired || status == 2); }

namespace {

// Every element of `mine` has an equal somewhere in `theirs`.
template <class T>
bool eachFoundIn(const std::vector<T>& mine, const std::vector<T>& theirs) {
  // Position does not matter: [a, b] is found in [b, a]. An empty `mine` passes against any list,
  // so the caller has to compare the sizes itself.
  return std::all_of(mine.begin(), mine.end(), [&](const T& item) {
    return std::find(theirs.begin(), theirs.end(), item) != theirs.end();
  });
}

}  // namespace

bool MZVoucherModel::isEqualToVoucher(const MZVoucherModel& o) const {
  // Server-side values such as `status`, `stock` and the fetch and use counts are left out, so a
  // change in them alone does not make two vouchers differ.
  const bool main = isRandomValue == o.isRandomValue && value == o.value && maxValue == o.maxValue &&
                    minValue == o.minValue && startDate == o.startDate && expireDate == o.expireDate &&
                    quantity == o.quantity && isWXCardOn == o.isWXCardOn && usedDesc == o.usedDesc &&
                    isRemindOnTime == o.isRemindOnTime && isUseOnOriginalPrice == o.isUseOnOriginalPrice &&
                    isUsedOnAllProducts == o.isUsedOnAllProducts && level == o.level &&
                    isLimitOrderPrice == o.isLimitOrderPrice && canShare == o.canShare && orderPrice == o.orderPrice &&
                    limitedNum == o.limitedNum && groupId == o.groupId && name == o.name;
  if (!main) return false;
  // The card's colour counts only while the card is on.
  if (isWXCardOn && (wxCardColor != o.wxCardColor || wxCardColorRGB != o.wxCardColorRGB)) return false;
  // Unlike the colours, the card's name and subtitle count even while the card is off.
  if (wxCardName != o.wxCardName || wxCardSubName != o.wxCardSubName || servicePhone != o.servicePhone ||
      asGiftShare != o.asGiftShare || isOnGoing != o.isOnGoing)
    return false;
  // Without the size test, a list with one item removed would still pass, as each remaining item
  // is found in the longer list.
  if (productArray.size() != o.productArray.size() || tagsArray.size() != o.tagsArray.size()) return false;
  return eachFoundIn(productArray, o.productArray) && eachFoundIn(tagsArray, o.tagsArray);
}

// Copies values only, so later edits of the voucher do not reach a preview already made. A new
// field for the preview pages has to be copied here too.
MZVoucherPreview MZVoucherModel::preview() const {
  MZVoucherPreview p;
  p.name = name;
  p.userLevel = userLevel;
  p.value = value;
  p.minValue = minValue;
  p.maxValue = maxValue;
  p.level = level;
  p.limitedNum = limitedNum;
  p.orderPrice = orderPrice;
  p.quantity = quantity;
  p.startDate = startDate;
  p.expireDate = expireDate;
  p.usedDesc = usedDesc;
  p.isRandomValue = isRandomValue;
  p.isLimitOrderPrice = isLimitOrderPrice;
  p.isRemindOnTime = isRemindOnTime;
  p.isUseOnOriginalPrice = isUseOnOriginalPrice;
  p.isWXCardOn = isWXCardOn;
  p.canShare = canShare;
  // The preview carries just each tag's value, in the order of the voucher's tags.
  for (const auto& tag : tagsArray) p.tagsArray.push_back(tag.value);
  p.wxCardName = wxCardName;
  p.wxCardSubName = wxCardSubName;
  p.wxCardColorRGB = wxCardColorRGB;
  return p;
}
