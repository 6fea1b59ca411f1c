// Shop content sent to a customer from the send-to-customer screen: the news article the back end
// builds for a WeChat fan from the kind and id, and the goods card a platform user gets as written.
#include "local-platform/SendContentMethods.h"

#include <cstdint>
#include <optional>
#include <string>

#include "local-platform/ReadJson.h"

namespace localplatform {

namespace {

using nlohmann::json;

// A decimal id of at least 1; nullopt for anything else ("", "12a", "-3", too long).
std::optional<std::int64_t> idOf(const json& text) {
  if (!text.is_string()) return std::nullopt;
  const auto& s = text.get_ref<const std::string&>();
  if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const auto id = std::stoll(s);
  return id > 0 ? std::optional(id) : std::nullopt;
}

std::int64_t wholeOf(const json& record, const char* key) {
  if (!record.is_object() || !record.contains(key)) return 0;
  const auto& v = record[key];
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_string()) return idOf(v).value_or(0);
  return 0;
}

std::string textOf(const json& record, const char* key) {
  return record.is_object() && record.contains(key) && record[key].is_string() ? record[key].get<std::string>() : "";
}

// The record of `list` whose `key` is `id`, or null.
const json* findIn(const json& list, const char* key, std::int64_t id) {
  if (!list.is_array()) return nullptr;
  for (const auto& record : list) {
    if (wholeOf(record, key) == id) return &record;
  }
  return nullptr;
}

// A member of an object, or null; never a copy, so records found in it stay the data's own.
const json& member(const json& object, const std::string& key) {
  static const json none;
  return object.is_object() && object.contains(key) ? object[key] : none;
}

// The chosen shop's part of an area of the data ("shops" -> shop id).
const json& shopPart(const json& area, GatewayCall& call) { return member(member(area, "shops"), std::to_string(call.shopId())); }

std::string yuan(std::int64_t cents) {
  const auto part = cents % 100;
  return std::to_string(cents / 100) + (part < 10 ? ".0" : ".") + std::to_string(part);
}

// The article of the content, as the back end lists a news message's items; null when the shop has
// no such content.
json article(GatewayCall& call, const std::string& kind, std::int64_t id) {
  const std::string page = call.webBase + "/v2/showcase/";
  const std::string number = std::to_string(id);
  json item = {{"id", 1}, {"data_id", id}, {"data_type", kind}, {"cover_attachment_url", ""}};
  if (kind == "goods") {
    const json* goods = findIn(member(shopPart(call.data.goods, call), "items"), "num_iid", id);
    if (!goods) return nullptr;
    const auto& pictures = member(*goods, "item_imgs");
    item["title"] = textOf(*goods, "title");
    item["digest"] = "¥" + textOf(*goods, "price");
    item["cover_attachment_url"] = !pictures.is_array() || pictures.empty() ? "" : absolute(call.staticBase, textOf(pictures.front(), "thumbnail"));
    item["url"] = page + "goods?num_iid=" + number;
  } else if (kind == "couponGroup") {
    const json* voucher = findIn(member(member(call.data.marketing, "vouchers"), std::to_string(call.shopId())), "group_id", id);
    if (!voucher) return nullptr;
    item["title"] = textOf(*voucher, "title");
    item["digest"] = "优惠券 " + textOf(*voucher, "value") + "元";
    item["url"] = page + "coupon?group_id=" + number;
  } else if (kind == "membercard") {
    const json* card = findIn(member(shopPart(call.data.cards, call), "cards"), "membercard_id", id);
    if (!card) return nullptr;
    item["title"] = textOf(*card, "name");
    item["digest"] = textOf(*card, "description");
    item["url"] = page + "membercard?id=" + number;
  } else if (kind == "qrpay") {
    const json* code = findIn(member(member(shopPart(call.data.finance, call), "cashier"), "codes"), "qr_id", id);
    if (!code) return nullptr;
    item["title"] = textOf(*code, "qr_name");
    item["digest"] = "向你收款" + yuan(wholeOf(*code, "qr_price")) + "元";
    item["url"] = "https://pay.local.test/qr/" + std::to_string(call.shopId()) + "/" + number;
  } else if (kind == "tag") {
    const json* tag = findIn(member(shopPart(call.data.goods, call), "tags"), "id", id);
    if (!tag) return nullptr;
    item["title"] = textOf(*tag, "name");
    item["digest"] = "";
    item["url"] = page + "tag?tag_id=" + number;
  } else if (kind == "brochure") {
    const json* brochure = findIn(shopPart(call.data.brochures, call), "id", id);
    if (!brochure) return nullptr;
    item["title"] = textOf(*brochure, "title");
    item["digest"] = textOf(*brochure, "sub_title");
    item["url"] = page + "brochure?id=" + number;
  } else {
    return nullptr;
  }
  return item;
}

// A goods card: an object whose members are all texts, with at least a title or a link.
bool isGoodsCard(const json& card) {
  if (!card.is_object()) return false;
  for (const auto& [key, value] : card.items()) {
    if (!value.is_string()) return false;
  }
  return !textOf(card, "title").empty() || !textOf(card, "link").empty();
}

}  // namespace

SharedContent sharedContent(GatewayCall& call, const json& posted, const json& buyer) {
  SharedContent out;
  const std::string response = textOf(posted, "response_type");
  if (response != "news" && response != "card") return out;
  out.shared = true;
  const std::string kind = textOf(posted, "data_type");
  const std::string registerType = buyer.is_object() && buyer.contains("register_type") && buyer["register_type"].is_string()
                                       ? buyer["register_type"].get<std::string>()
                                       : "weixin";
  if (registerType == "fenxiao") {
    out.refusal = chatError(20005, "分销商不能接收店铺内容");
    return out;
  }
  if (response == "news") {
    if (registerType != "weixin") {
      out.refusal = chatError(20004, "该客户不是微信粉丝，不能接收图文消息");
      return out;
    }
    const auto id = idOf(posted.value("content", json()));
    const json item = id ? article(call, kind, *id) : json();
    if (item.is_null()) {
      out.refusal = chatError(20003, "要发送的内容不存在");
      return out;
    }
    out.fields = {{"message_type", "news"}, {"content", item["title"]}, {"news_list", json::array({item})}};
    return out;
  }
  const std::string cardText = textOf(posted, "content");
  if (kind != "goods" || textOf(posted, "message_type") != "card" || !isGoodsCard(readJson(cardText))) {
    out.refusal = chatError(20006, "商品卡片不完整");
    return out;
  }
  out.fields = {{"message_type", "card"}, {"content", cardText}};
  return out;
}

}  // namespace localplatform
