// The shop's member cards: the list in pages, one card, add, update of the fields sent, delete,
// listing and delisting; the take and refund logs, refunds, the store list, the selections, the
// holders of a card (or the customers of a tag) with the nickname search, the customers' base
// information; and each card's take page on the web host. A card is kept as the client reads it;
// its `buy_url` and `member_amount` are made when it is answered.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "local-platform/GatewayMethods.h"

namespace localplatform {

namespace {

using nlohmann::json;

// Also used when a refund names a take record that does not exist.
constexpr int kNoCard = 42001;
constexpr int kBadParameter = 42002;
constexpr int kRefused = 42003;
// Shared by the address put into each card and the page that answers it, so the two cannot drift
// apart.
constexpr const char* kTakePage = "/v2/membercard/take";

platform::Error problem(const std::string& what) {
  return platform::Error(SampleData::kErrorDomain, 1, "cards.json: " + what);
}

// Returns the shop's stored record after making sure that its three lists and the holders object
// exist. Handlers index these names without testing them, also through const references, where a
// missing key would be undefined behaviour. A shop seen for the first time gets an empty record.
json& shopOf(GatewayCall& call) {
  auto& shop = call.data.cards["shops"][std::to_string(call.shopId())];
  if (!shop.is_object()) shop = json::object();
  for (const char* list : {"cards", "takes", "refunds"}) {
    if (!shop[list].is_array()) shop[list] = json::array();
  }
  if (!shop["holders"].is_object()) shop["holders"] = json::object();
  return shop;
}

// Reads a whole number kept either as a number or as text: 12 and "12" both give 12. A missing
// key, a fraction or text without leading digits gives 0, so callers cannot tell those from a real
// 0.
std::int64_t wholeAt(const json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end()) return 0;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_string()) return std::strtoll(it->get<std::string>().c_str(), nullptr, 10);
  return 0;
}

// Searches the calling shop only. The pointer leads into the stored list, so changes through it
// last, and inserting or erasing a card makes it stale.
json* cardOf(GatewayCall& call, std::int64_t id) {
  for (auto& card : shopOf(call)["cards"]) {
    if (wholeAt(card, "membercard_id") == id) return &card;
  }
  return nullptr;
}

// A store as the client reads it: the data names its pictures by path on the static-file host.
json storeAnswered(const GatewayCall& call, json store) {
  // The store is a copy, so the stored record keeps its bare path. A store whose pictures are not
  // a list goes out unchanged.
  if (store.value("image", json()).is_array()) {
    for (auto& address : store["image"]) {
      if (address.is_string()) address = absolute(call.staticBase, address.get<std::string>());
    }
  }
  return store;
}

// The card as the client reads it: with its take page, its holder count and its stores' pictures.
json answered(GatewayCall& call, const json& card) {
  // Everything below is set on a copy: the address and the holder count are worked out anew for
  // each answer and never saved with the card.
  json out = card;
  if (out.value("store_list", json()).is_array()) {
    for (auto& store : out["store_list"]) store = storeAnswered(call, store);
  }
  const auto id = wholeAt(card, "membercard_id");
  out["buy_url"] = call.webBase + kTakePage + "?id=" + std::to_string(id);
  // Holders are kept beside the cards, under the card id as text. A card with no entry there has 0
  // members.
  const auto& holders = shopOf(call)["holders"];
  const auto listed = holders.find(std::to_string(id));
  out["member_amount"] = listed != holders.end() && listed->is_array() ? listed->size() : 0;
  return out;
}

// A page of `list` by page_no and page_size (20 unless given), or the platform's refusal of a bad page.
struct Page {
  json items;
  // Null when the page is good. Callers must test this before using the items, because a refused
  // page also carries an empty list.
  json refusal;
};
Page pageOf(const GatewayCall& call, const json& list, std::int64_t defaultSize = 20) {
  const auto page = call.number("page_no").value_or(1);
  const auto size = call.number("page_size").value_or(defaultSize);
  // A size of 100 is the largest allowed. Refusing pages and sizes below 1 also keeps the start
  // index below from turning into a huge unsigned value.
  if (page < 1 || size < 1 || size > 100) return {json::array(), gatewayError(kBadParameter, "分页参数错误")};
  json out = json::array();
  // Page 3 with size 20 starts at index 40 and ends before 60 or at the end of the list. A start
  // past the end gives an empty page.
  const auto from = static_cast<std::size_t>((page - 1) * size);
  for (std::size_t i = from; i < list.size() && i < from + static_cast<std::size_t>(size); ++i) out.push_back(list[i]);
  return {out, json()};
}

// Gives nothing both for a missing parameter and for an unreadable one; a caller that must tell
// them apart asks has() first.
std::optional<double> decimalParam(const GatewayCall& call, const char* key) {
  if (!call.has(key)) return std::nullopt;
  const auto text = call.param(key);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The whole text must be a finite number: "12.5" passes, while "12.5x", "abc", "inf" and "nan"
  // do not. Empty text needs its own test, because there the end pointer already stands on the
  // closing zero and would look like a full match.
  if (text.empty() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Copies the card fields the call sends onto `card`; an unreadable number is refused.
std::optional<std::string> applyFields(const GatewayCall& call, json& card) {
  // The card is changed step by step and a refusal can come halfway through, so callers pass a
  // card that can be thrown away. An empty text is copied too; just the name is checked, at the
  // end.
  for (const char* key : {"name", "discount", "service_tel"}) {
    if (call.has(key)) card[key] = call.param(key);
  }
  if (call.has("description")) card["description"] = call.param("description");
  for (const char* key : {"level_num", "is_postage_free", "membercard_type", "trade_limit", "points_limit",
                          "is_need_activate", "apply_type"}) {
    if (!call.has(key)) continue;
    const auto value = call.number(key);
    if (!value) return std::string("参数错误: ") + key;
    card[key] = *value;
  }
  if (call.has("amount_limit")) {
    const auto value = decimalParam(call, "amount_limit");
    if (!value) return std::string("参数错误: amount_limit");
    card["amount_limit"] = *value;
  }
  // The term fields belong together: sending a name, days or price requires days, price, stock and
  // downgrade level to be readable as well, or the call is refused.
  if (call.has("sku_names") || call.has("sku_days") || call.has("sku_prices")) {
    // Starts from the card's first term so that fields not set here survive. The list is then
    // replaced, which leaves a card with a single term.
    json sku = card.value("membercard_skus", json::array()).empty() ? json::object() : card["membercard_skus"][0];
    sku["name"] = call.param("sku_names");
    const auto days = call.number("sku_days");
    const auto price = decimalParam(call, "sku_prices");
    const auto stock = call.number("sku_stocks");
    const auto downgrade = call.number("sku_downgrade_to");
    if (!days || !price || !stock || !downgrade) return std::string("计时卡期限参数错误");
    sku["days"] = *days;
    sku["price"] = *price;
    sku["stock"] = *stock;
    sku["downgrade_to"] = *downgrade;
    card["membercard_skus"] = json::array({sku});
  }
  // The look is merged into the stored one: changing the colour name alone leaves the colour value
  // and the picture as they are.
  json style = card.value("membercard_style", json::object());
  for (const char* key : {"background_color_name", "background_color_value", "front_img_url"}) {
    if (call.has(key)) style[key] = call.param(key);
  }
  // A picture id wins over the colour rule below, so a call with both keeps its picture. An id
  // that is not a number is stored as 0.
  if (call.has("front_img_id")) {
    style["front_img_id"] = call.number("front_img_id").value_or(0);
  } else if (call.has("background_color_value")) {
    // The look sent without a picture is a colour look: the earlier photo goes, or the card
    // would keep showing it over the colour the merchant chose.
    style["front_img_id"] = 0;
    style["front_img_url"] = "";
  }
  card["membercard_style"] = style;
  // Each id between commas must name a known store, or the whole change is refused: "12,15" needs
  // both, and "12," fails on its empty last piece. The card gets full copies of the store records,
  // so it keeps them as they were at that moment. A call without this parameter leaves the card's
  // stores alone.
  if (call.has("store_ids")) {
    json stores = json::array();
    const auto& known = call.data.cards.value("stores", json::array());
    std::string ids = call.param("store_ids");
    std::size_t start = 0;
    while (start <= ids.size()) {
      const auto comma = ids.find(',', start);
      const auto id = ids.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      const auto found = std::find_if(known.begin(), known.end(), [&](const json& s) { return s.value("store_id", "") == id; });
      if (found == known.end()) return "没有店铺 " + id;
      stores.push_back(*found);
      // The last id has no comma after it, so the loop ends here.
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    card["store_list"] = stores;
  }
  // Checked on the finished card, which covers both cases: an add must send a name, while an
  // update may leave it out but may not blank it.
  if (card.value("name", "").empty()) return std::string("会员卡名称不能为空");
  return std::nullopt;
}

json cardsPage(GatewayCall& call) {
  json list = json::array();
  // Every card is prepared before the page is cut. The total counts all of the shop's cards: with
  // 45 cards, page 3 of size 20 holds 5 and the total is still 45.
  for (const auto& card : shopOf(call)["cards"]) list.push_back(answered(call, card));
  auto page = pageOf(call, list);
  if (!page.refusal.is_null()) return page.refusal;
  return gatewayResponse({{"membercards", page.items}, {"total_results", list.size()}});
}

json cardDetail(GatewayCall& call) {
  // A missing or unreadable id is looked up as 0 and normally ends as card not found.
  const auto* card = cardOf(call, call.number("membercard_id").value_or(0));
  if (!card) return gatewayError(kNoCard, "会员卡不存在");
  return gatewayResponse({{"membercard", answered(call, *card)}});
}

json addCard(GatewayCall& call) {
  // Defaults for a new card; applyFields writes the sent values over them. The level and the type
  // are filled in after that, if the call left them out.
  json card = {{"is_display", 1},      {"membercard_skus", json::array()}, {"trade_limit", 0}, {"amount_limit", 0},
               {"points_limit", 0},    {"store_list", json::array()},      {"apply_type", 3},  {"is_need_activate", 1},
               {"is_postage_free", 1}, {"discount", ""},                   {"description", ""}, {"service_tel", ""}};
  if (auto refused = applyFields(call, card)) return gatewayError(kBadParameter, *refused);
  auto& cards = call.data.cards;
  // The number is taken after the fields have been accepted, so a refused add uses none up. The
  // counter is shared by all shops, and the take page relies on that because it gets a card id
  // without a shop.
  const auto id = cards.value("next_id", 100);
  cards["next_id"] = id + 1;
  card["membercard_id"] = id;
  if (!card.contains("level_num")) card["level_num"] = 10;
  if (!card.contains("membercard_type")) card["membercard_type"] = 1;
  // The newest card goes first, so it opens the first page of the list.
  shopOf(call)["cards"].insert(shopOf(call)["cards"].begin(), card);
  return gatewayResponse({{"is_success", true}, {"membercard_id", id}});
}

json updateCard(GatewayCall& call) {
  auto* card = cardOf(call, call.number("membercard_id").value_or(0));
  if (!card) return gatewayError(kNoCard, "会员卡不存在");
  // The fields are applied to a copy, which replaces the card only when all of them are accepted.
  // Without it, a bad number halfway through would leave the card partly changed.
  json changed = *card;
  if (auto refused = applyFields(call, changed)) return gatewayError(kBadParameter, *refused);
  *card = changed;
  return gatewayResponse({{"is_success", true}});
}

json deleteCard(GatewayCall& call) {
  const auto id = call.number("membercard_id").value_or(0);
  auto& list = shopOf(call)["cards"];
  const auto found = std::find_if(list.begin(), list.end(), [&](const json& c) { return wholeAt(c, "membercard_id") == id; });
  if (found == list.end()) return gatewayError(kNoCard, "会员卡不存在");
  // Cards of other types stay. The caller learns this from a false "is_success" in a normal answer
  // and not from an error code.
  if (wholeAt(*found, "membercard_type") != 1) return gatewayResponse({{"is_success", false}});
  list.erase(found);
  return gatewayResponse({{"is_success", true}});
}

// Builds the handler for both directions; `shown` is captured by value, since the handler runs
// long after this function has returned.
GatewayMethod listing(bool shown) {
  return [shown](GatewayCall& call) {
    auto* card = cardOf(call, call.number("membercard_id").value_or(0));
    if (!card) return gatewayError(kNoCard, "会员卡不存在");
    // Only timed cards are offered for sale.
    if (wholeAt(*card, "membercard_type") != 2) return gatewayResponse({{"is_success", false}});
    (*card)["is_display"] = shown ? 1 : 0;
    return gatewayResponse({{"is_success", true}});
  };
}

// `list` names the stored list and `key` the field it is answered under, so "takes" go out as
// "buy_logs". The handler keeps the bare pointers, so both must be string literals or live just as
// long.
GatewayMethod logs(const char* list, const char* key) {
  return [list, key](GatewayCall& call) {
    auto page = pageOf(call, shopOf(call)[list]);
    if (!page.refusal.is_null()) return page.refusal;
    return gatewayResponse({{key, page.items}});
  };
}

json refund(GatewayCall& call) {
  const auto takeId = call.param("take_id");
  const auto type = call.number("refund_type");
  const auto amount = decimalParam(call, "refund_amt");
  // The amount must be a readable number even for type 1, which pays nothing back and whose amount
  // is not used further.
  if (takeId.empty() || !type || (*type != 1 && *type != 2) || !amount || call.param("admin_id").empty()) {
    return gatewayError(kBadParameter, "退卡参数错误");
  }
  auto& shop = shopOf(call);
  auto& takes = shop["takes"];
  const auto found = std::find_if(takes.begin(), takes.end(), [&](const json& t) { return t.value("take_id", "") == takeId; });
  if (found == takes.end()) return gatewayError(kNoCard, "领卡记录不存在");
  auto& take = *found;
  // A take is refunded at most once: the mark set below makes a second call end here.
  if (wholeAt(take, "is_refund") != 0 || take.value("status", "") == "已过期") return gatewayError(kRefused, "该会员卡已退卡或已过期");
  // The price is stored as text and has to become a number before it can be compared with the
  // amount.
  const double price = std::strtod(take.value("price", "0").c_str(), nullptr);
  // A type 2 refund needs a take that still allows it and an amount above 0 and up to the price.
  // For a price of "19.90", 19.9 passes and 19.91 does not; the tiny margin keeps rounding from
  // refusing a full refund.
  if (*type == 2 && (wholeAt(take, "can_refund") == 0 || *amount <= 0 || *amount > price + 1e-9)) {
    return gatewayError(kRefused, "退款金额错误");
  }
  // `take` refers to the stored record, so these marks last. They are set after all checks, so a
  // refused refund changes nothing about the take's state.
  take["is_refund"] = 1;
  take["can_refund"] = 0;
  take["status"] = "已退卡";
  char refunded[32];
  // The log keeps the amount as text with two decimals: 5 becomes "5.00", and type 1 is logged as
  // "0.00" whatever amount was sent.
  std::snprintf(refunded, sizeof refunded, "%.2f", *type == 2 ? *amount : 0.0);
  // The refund log copies what it needs from the take, so the entry does not depend on the take
  // later on. Fields read by index become null if the take lacks them; a missing order number
  // becomes empty text.
  json record = {{"fans_id", take["fans_id"]},     {"fans_type", take["fans_type"]},   {"buyer_id", take["buyer_id"]},
                 {"card_no", take["card_no"]},     {"fans_nickname", take["fans_nickname"]}, {"name", take["name"]},
                 {"price", take["price"]},         {"membercard_id", take["membercard_id"]}, {"refund_amt", refunded},
                 {"refund_at", "2026-12-13 10:00:00"}, {"take_at", take["take_at"]},  {"order_no", take.value("order_no", "")},
                 {"admin_account", "13800000000"}, {"admin_nickname", "店长"}};
  if (take.contains("membercard_style")) record["membercard_style"] = take["membercard_style"];
  shop["refunds"].insert(shop["refunds"].begin(), record);
  return gatewayResponse({{"is_success", true}});
}

json stores(GatewayCall& call) {
  const auto keyword = call.param("keyword");
  json list = json::array();
  for (const auto& store : call.data.cards.value("stores", json::array())) {
    // The keyword matches any part of the name, byte for byte, so upper and lower case differ.
    // Without a keyword every store is listed.
    if (keyword.empty() || store.value("name", "").find(keyword) != std::string::npos) list.push_back(storeAnswered(call, store));
  }
  auto page = pageOf(call, list);
  if (!page.refusal.is_null()) return page.refusal;
  return gatewayResponse({{"stores", page.items}});
}

json followers(GatewayCall& call) {
  const auto& shop = shopOf(call);
  json list = json::array();
  // A card id takes precedence when a tag id is sent as well. Sending neither is refused, so the
  // search never lists all customers.
  if (call.has("membercard_id")) {
    const auto id = call.number("membercard_id");
    if (!id) return gatewayError(kBadParameter, "参数错误: membercard_id");
    // A card without holders gives an empty list, not an error. The card itself is not looked up.
    list = shop["holders"].value(std::to_string(*id), json::array());
  } else if (call.has("tag_id")) {
    const auto tag = call.number("tag_id");
    if (!tag) return gatewayError(kBadParameter, "参数错误: tag_id");
    // Tagged customers are kept once for all shops, unlike the holders, which belong to the
    // calling shop's record.
    list = call.data.cards.value("tagged", json::object()).value(std::to_string(*tag), json::array());
  } else {
    return gatewayError(kBadParameter, "缺少参数 membercard_id 或 tag_id");
  }
  // The nickname filter runs before paging, so the pages and the total cover the matches alone: 30
  // holders with 4 matches give a total of 4. An empty nickname matches everyone.
  if (call.has("nickname")) {
    json matched = json::array();
    for (const auto& user : list) {
      if (user.value("nick", "").find(call.param("nickname")) != std::string::npos) matched.push_back(user);
    }
    list = matched;
  }
  auto page = pageOf(call, list);
  if (!page.refusal.is_null()) return page.refusal;
  return gatewayResponse({{"users", page.items}, {"total_results", list.size()}});
}

json baseInfo(GatewayCall& call) {
  // value() returns a copy; binding it to this reference keeps it alive to the end of the method,
  // so `found` below stays valid.
  const auto& customers = call.data.cards.value("customers", json::object());
  std::string key;
  if (call.has("buyer_id")) {
    key = "buyer:" + call.param("buyer_id");
  } else {
    // The sign is dropped, so fans ids 25 and -25 both read the record "fans:25". A buyer id is
    // used as the text that was sent.
    key = "fans:" + std::to_string(std::llabs(call.number("fans_id").value_or(0)));
  }
  const auto found = customers.find(key);
  // An unknown customer gets an empty answer and not an error.
  if (found == customers.end()) return gatewayResponse(json::object());
  return gatewayResponse({{"fans_info", *found}});
}

}  // namespace

void addCardMethods(GatewayMethods& methods) {
  methods["mzv.membercards/1.0.0/get"] = cardsPage;
  methods["mzv.membercard/1.0.0/get"] = cardDetail;
  methods["mzv.membercard/1.0.0/add"] = addCard;
  methods["mzv.membercard/1.0.0/update"] = updateCard;
  methods["mzv.membercard/1.0.0/delete"] = deleteCard;
  // listing() and logs() are called here, once each per entry, and the handlers they return are
  // what gets stored.
  methods["mzv.membercard/1.0.0/listing"] = listing(true);
  methods["mzv.membercard/1.0.0/delisting"] = listing(false);
  methods["mzv.membercard/1.0.0/refund"] = refund;
  methods["mzv.membercard.buylogs/1.0.0/get"] = logs("takes", "buy_logs");
  methods["mzv.membercard.refundlogs/1.0.0/get"] = logs("refunds", "refund_logs");
  methods["mzv.membercard.stores/1.0.0/get"] = stores;
  methods["mzv.membercard.selections/1.0.0/get"] = [](GatewayCall& call) {
    return gatewayResponse(call.data.cards.value("selections", json::object()));
  };
  methods["mzv.users.weixin.followers/1.0.0/search"] = followers;
  methods["mzv.crm.user.info/1.0.0/base"] = baseInfo;
}

void addCardPages(WebPages& pages) {
  // A card's take page: what a customer sees after scanning the card's QR code.
  pages[kTakePage] = [](GatewayCall& call) -> WebAnswer {
    const auto id = call.request.param("id");
    std::string name = "会员卡";
    for (const auto& [shop, record] : call.data.cards.value("shops", json::object()).items()) {
      for (const auto& card : record.value("cards", json::array())) {
        if (std::to_string(wholeAt(card, "membercard_id")) == id) name = card.value("name", name);
      }
    }
    // The name is free text that came in through the gateway, so it is escaped in both places
    // where it enters the page.
    return {"text/html; charset=utf-8", "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + htmlEscaped(name) +
                                            "</title></head><body><p>" + htmlEscaped(name) + "</p><p>立即领取</p></body></html>"};
  };
}

// Checks the types the handlers take for granted. A missing key reads as null and fails like a
// wrong type.
platform::Result<void> checkCards(const nlohmann::json& cards) {
  if (!cards.value("shops", json()).is_object()) return problem("\"shops\" is not an object");
  for (const auto& [shop, record] : cards["shops"].items()) {
    if (!record.is_object()) return problem("shop " + shop + " is not an object");
    for (const char* list : {"cards", "takes", "refunds"}) {
      if (!record.value(list, json()).is_array()) return problem("the " + std::string(list) + " of shop " + shop + " are not a list");
    }
    for (const auto& card : record["cards"]) {
      if (!card.is_object() || !card.value("membercard_id", json()).is_number_integer() ||
          !card.value("name", json()).is_string() || !card.value("membercard_type", json()).is_number_integer() ||
          !card.value("level_num", json()).is_number_integer()) {
        return problem("a card of shop " + shop + " needs a whole \"membercard_id\", \"membercard_type\", \"level_num\" and a text \"name\"");
      }
    }
    for (const auto& take : record["takes"]) {
      // Refunds read both fields as text, and value() throws when the stored type differs from its
      // default's.
      if (!take.is_object() || !take.value("take_id", json()).is_string() || !take.value("price", json()).is_string()) {
        return problem("a take of shop " + shop + " needs a text \"take_id\" and \"price\"");
      }
    }
    // Holders may be left out, because shopOf() adds an empty object when the shop is first used.
    if (record.contains("holders") && !record["holders"].is_object()) return problem("the holders of shop " + shop + " are not an object");
  }
  if (!cards.value("next_id", json()).is_number_integer()) return problem("\"next_id\" is not a whole number");
  for (const char* key : {"selections", "customers"}) {
    if (!cards.value(key, json()).is_object()) return problem("\"" + std::string(key) + "\" is not an object");
  }
  if (!cards.value("stores", json()).is_array()) return problem("\"stores\" is not a list");
  for (const auto& store : cards["stores"]) {
    // The client tells stores apart by the number their id reads as: ids that are no number all
    // read as 0, and the client would take every such store for the same one.
    const auto id = store.is_object() ? store.value("store_id", json()) : json();
    // An id that is not text becomes empty and is refused with the rest. The empty test is needed
    // because all_of is true for an empty range.
    const auto text = id.is_string() ? id.get<std::string>() : std::string();
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; })) {
      return problem("a store needs a \"store_id\" of digits");
    }
  }
  return {};
}

}  // namespace localplatform
