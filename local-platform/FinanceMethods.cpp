// The shop's money: balance, withdrawals, withdrawal accounts with their SMS code, supported
// banks, the consulting line, the certification, the region list and the payment trades.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "local-platform/GatewayMethods.h"

namespace localplatform {

namespace {

using nlohmann::json;

// The business part of the key under which sendSmsCode records a sent code. The card handlers look
// for this one only, so a code requested for another "biz" does not let a card be added or
// changed.
constexpr const char* kCardBiz = "update_cash_account";
// Page length of tradeList, which reads no page size from the call; the chat lists take theirs
// from "page_size".
constexpr std::size_t kTradePage = 10;

// Returns a reference into call.data.finance, so what a handler writes through it is seen by later
// calls on the same data. A shop without a record gets one here, which lets handlers call size(),
// push_back() or get<std::int64_t>() on the lists and the balance without testing them first.
json& shopMoney(GatewayCall& call) {
  json& shops = call.data.finance["shops"];
  json& shop = shops[std::to_string(call.shopId())];
  if (!shop.is_object()) shop = json::object();
  // Each member is repaired on its own, so a shop that has only a balance gains empty lists and
  // keeps that balance.
  for (const char* list : {"cards", "withdrawals"}) {
    if (!shop[list].is_array()) shop[list] = json::array();
  }
  // The balance is a whole number of cents; apply reads it as an integer and compares it with the
  // result of centsOf.
  if (!shop["balance"].is_number_integer()) shop["balance"] = 0;
  return shop;
}

// Cents from a yuan text with at most two decimals; none otherwise.
std::optional<std::int64_t> centsOf(const std::string& yuan) {
  // Without a point, find gives npos and substr(0, npos) takes the whole text, so "12" has no
  // fraction. The amount stays text until the end, which avoids the rounding of a binary fraction.
  const auto point = yuan.find('.');
  const std::string whole = yuan.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : yuan.substr(point + 1);
  // Twelve digits of yuan times 100 still fit in 64 bits, so the sum below cannot overflow. An
  // empty whole part refuses ".50", while "12." passes as 12 yuan.
  if (whole.empty() || whole.size() > 12 || fraction.size() > 2) return std::nullopt;
  // A sign, a space or a second point is not a digit and ends here, so a result is never negative
  // and stoll gets only digits.
  if (!std::all_of(whole.begin(), whole.end(), ::isdigit) || !std::all_of(fraction.begin(), fraction.end(), ::isdigit)) {
    return std::nullopt;
  }
  while (fraction.size() < 2) fraction += '0';
  // "12.5" has been padded to "12" and "50", giving 12 * 100 + 50 = 1250 cents. Without the
  // padding it would give 1205.
  return std::stoll(whole) * 100 + std::stoll(fraction);
}

// Copies the cards as they are at the moment of the call, so handlers call it after their change
// to answer with the new list.
json cardList(json& shop) { return {{"bank", shop["cards"]}}; }

// The pointer leads into the shop's own array, so writing through it changes the stored card. It
// holds only until a card is added or removed; null means no card has this id.
json* cardById(json& shop, const std::string& id) {
  for (auto& card : shop["cards"]) {
    // The type test comes first, so a card whose id is missing or not text is passed over and
    // never compared.
    if (card.value("id", json()).is_string() && card["id"] == id) return &card;
  }
  return nullptr;
}

// Gives a pointer into the loaded bank list, or null for an unknown id, which cardFields treats as
// a refused form.
const json* bankById(GatewayCall& call, std::int64_t id) {
  for (const auto& bank : call.data.finance["banks"]) {
    if (bank["id"] == id) return &bank;
  }
  return nullptr;
}

// Two things must hold: sendSmsCode has recorded this mobile for kCardBiz, and the captcha equals
// the one "sms_code" of the data. The key must be built exactly as sendSmsCode builds it, mobile
// first, then "|" and the business name.
bool smsCodeMatches(GatewayCall& call) {
  const json& sent = call.data.finance["sms_sent"];
  const std::string key = call.param("sms_mobile") + "|" + kCardBiz;
  return sent.is_object() && sent.contains(key) && call.param("sms_captcha") == call.data.finance["sms_code"];
}

// The card fields a person fills, taken from an add or update.
std::optional<json> cardFields(GatewayCall& call, json card) {
  // The card comes in by value, so filling it leaves the stored one untouched. An update passes
  // its present card and thereby keeps members not set here, such as "id" and "is_default"; an add
  // passes an empty object.
  const auto bankId = call.number("register_bank");
  const json* bank = bankId ? bankById(call, *bankId) : nullptr;
  const std::string number = call.param("card_no");
  // All refusals happen before the first field is written. The length test also guarantees the six
  // characters that "acct_no" takes from the end of the number.
  if (!bank || (number.size() != 16 && number.size() != 19) || call.param("card_holder").empty()) return std::nullopt;
  card["account_type"] = call.number("account_type").value_or(0);
  card["account_name"] = call.param("card_holder");
  card["account_no"] = number;
  card["register_bank"] = *bankId;
  card["bank_code"] = *bankId;
  card["bank_name"] = (*bank)["name"];
  // A number ending in 567890 gives "A567890". An update with another number can therefore change
  // "acct_no", which deleteCard, setDefaultCard and apply compare, so the client has to use the
  // value from the list it gets back.
  card["acct_no"] = "A" + number.substr(number.size() - 6);
  // Region and branch are kept only as a pair. An update that sends one or neither also removes
  // the earlier values, and apply then falls back to "0" for the region and an empty branch name.
  if (call.has("region_id") && call.has("branch_name")) {
    card["region_id"] = call.param("region_id");
    card["branch_name"] = call.param("branch_name");
  } else {
    card.erase("region_id");
    card.erase("branch_name");
  }
  return card;
}

// Rewrites the flag on every card, so the former default is cleared in the same pass. An id that
// matches no card would clear them all, which is why callers find or add the card first.
void makeDefault(json& shop, const std::string& id) {
  for (auto& card : shop["cards"]) card["is_default"] = card["id"] == id;
}

// A wrong code is answered as a gateway error, but refused fields are an ordinary answer with
// "is_success" false and the unchanged list. A card that is accepted becomes the default.
json addCard(GatewayCall& call) {
  if (!smsCodeMatches(call)) return gatewayError(50101, "验证码错误");
  json& shop = shopMoney(call);
  auto card = cardFields(call, json::object());
  if (!card) return gatewayResponse({{"is_success", false}, {"list", cardList(shop)}});
  // Counted from the cards held: "901" for the first, "903" when two are there. It is stored as
  // text because cardById accepts only text ids.
  const std::string id = std::to_string(900 + shop["cards"].size() + 1);
  (*card)["id"] = id;
  (*card)["is_default"] = true;
  // The card has to be in the list before makeDefault runs, since that call clears the flag of the
  // others by walking the whole list.
  shop["cards"].push_back(*card);
  makeDefault(shop, id);
  return gatewayResponse({{"is_success", true}, {"list", cardList(shop)}});
}

// Replaces the stored card in one assignment after all its fields have passed, so a refused update
// leaves it as it was.
json updateCard(GatewayCall& call) {
  if (!smsCodeMatches(call)) return gatewayError(50101, "验证码错误");
  json& shop = shopMoney(call);
  json* card = cardById(shop, call.param("card_id"));
  // An unknown card and refused fields both end as an empty optional and share the answer below.
  auto changed = card ? cardFields(call, *card) : std::nullopt;
  if (!changed) return gatewayResponse({{"is_success", false}, {"list", cardList(shop)}});
  *card = *changed;
  // Only "1" moves the default to this card; any other value leaves the flags of all cards as they
  // are.
  if (call.param("is_default") == "1") makeDefault(shop, call.param("card_id"));
  return gatewayResponse({{"is_success", true}, {"list", cardList(shop)}});
}

// The id and "acct_no" must both match, so a request made with an outdated "acct_no" removes
// nothing and answers "is_success" false.
json deleteCard(GatewayCall& call) {
  json& shop = shopMoney(call);
  json& cards = shop["cards"];
  const auto before = cards.size();
  for (auto it = cards.begin(); it != cards.end(); ++it) {
    if ((*it)["id"] == call.param("card_id") && (*it)["acct_no"] == call.param("acct_no")) {
      // Erasing invalidates the iterator, so the loop must be left at once.
      cards.erase(it);
      break;
    }
  }
  return gatewayResponse({{"is_success", cards.size() != before}, {"list", cardList(shop)}});
}

// Answers without the card list, unlike the add, update and delete handlers, and changes nothing
// unless both the id and "acct_no" match.
json setDefaultCard(GatewayCall& call) {
  json& shop = shopMoney(call);
  json* card = cardById(shop, call.param("card_id"));
  if (!card || (*card)["acct_no"] != call.param("acct_no")) return gatewayResponse({{"is_success", false}});
  makeDefault(shop, call.param("card_id"));
  return gatewayResponse({{"is_success", true}});
}

// Takes the amount in yuan text and books it in cents: "12.50" lowers the balance by 1250. Every
// check stands before the first write, so a refused request leaves both the balance and the list
// alone.
json apply(GatewayCall& call) {
  json& shop = shopMoney(call);
  const auto cents = centsOf(call.param("money"));
  json* card = cardById(shop, call.param("bank_id"));
  if (call.param("type") != "bank" || !cents || *cents <= 0) return gatewayError(50200, "提现金额不正确");
  if (!card || (*card)["acct_no"] != call.param("acct_no")) return gatewayError(50201, "提现账户不存在");
  // The comparison is strict, so the whole balance can be withdrawn, down to exactly 0.
  if (*cents > shop["balance"].get<std::int64_t>()) return gatewayError(50202, "提现金额超出可提现余额");
  shop["balance"] = shop["balance"].get<std::int64_t>() - *cents;
  // The number comes from the count of withdrawals before this one is inserted: with an empty list
  // it is "W20261213001", and "W20261213002" comes next. withdrawalDetail finds the record by it.
  const std::string water = "W" + std::to_string(20261213000 + shop["withdrawals"].size() + 1);
  const std::string number = (*card)["account_no"].get<std::string>();
  // The time is derived from the same count, 60 seconds per earlier withdrawal, so it does not
  // depend on the clock and repeated runs give equal records.
  json record = {{"create_time", 1765584000 + static_cast<std::int64_t>(shop["withdrawals"].size()) * 60},
                 {"apply_money", *cents},
                 {"state", 1},
                 {"water_no", water},
                 {"admin_name", "林老板"},
                 {"receive_account", "**** " + number.substr(number.size() - 4)},
                 {"receive_branch_name", (*card)["bank_name"].get<std::string>() + (*card).value("branch_name", "")},
                 {"receive_region_id", (*card).value("region_id", "0")},
                 {"service_fee", 0},
                 {"receive_money", *cents},
                 {"admin_mobile", "13800000000"}};
  // New records go to the front, because withdrawalList pages the array in stored order and so
  // shows the latest first.
  shop["withdrawals"].insert(shop["withdrawals"].begin(), record);
  return gatewayResponse({{"is_success", true}});
}

// A withdrawal as answered: the links of its failure text (`<a href='/card'>`) name pages by path,
// on the mobile web host, whose port changes every run.
json withdrawalOn(const std::string& webBase, json record) {
  // The record is a copy, so the web address of this run is not written into the stored data. One
  // without a failure text goes back unchanged.
  if (!record.value("failed_info", json()).is_string()) return record;
  std::string text = record["failed_info"].get<std::string>();
  for (const std::string quote : {"'", "\""}) {
    const std::string opening = "href=" + quote + "/";
    // The next search starts behind the inserted base and the matched opening, so the text just
    // added is not scanned again.
    for (auto at = text.find(opening); at != std::string::npos; at = text.find(opening, at + opening.size() + webBase.size())) {
      // The opening ends with the slash, so size() - 1 is the slash's own place: the base goes
      // between the quote and the path, and the slash is kept.
      text.insert(at + opening.size() - 1, webBase);
    }
  }
  record["failed_info"] = text;
  return record;
}

// Answers an unknown number with "is_success" false and an empty object, not with a gateway error.
json withdrawalDetail(GatewayCall& call) {
  for (const auto& record : shopMoney(call)["withdrawals"]) {
    if (record["water_no"] == call.param("water_no")) {
      return gatewayResponse({{"is_success", true}, {"data", withdrawalOn(call.webBase, record)}});
    }
  }
  return gatewayResponse({{"is_success", false}, {"data", json::object()}});
}

// Any level other than 4, or none, gets the complete region list; level 4 gets only the chain that
// leads to the given id.
json regions(GatewayCall& call) {
  const json& all = call.data.finance["regions"];
  if (call.number("level").value_or(0) != 4) return gatewayResponse({{"regions", all}});
  // A district with its city and province.
  json chain = json::array();
  // Climbs from the given region through "parent_id", putting each parent in front, so the chain
  // reads from the top region down to the district. It ends after three steps or at a parent that
  // is not in the list; a missing or unknown "id" gives an empty chain.
  auto id = call.number("id");
  for (int level = 0; id && level < 3; ++level) {
    const json* found = nullptr;
    for (const auto& region : all) {
      if (region["id"] == *id) found = &region;
    }
    if (!found) break;
    chain.insert(chain.begin(), *found);
    id = (*found)["parent_id"].get<std::int64_t>();
  }
  return gatewayResponse({{"regions", chain}});
}

// An uncertified shop is an error here. The presence test has to come first because the shop is
// const, and operator[] on a const object must not be used with a missing key.
json certification(GatewayCall& call) {
  const json& shop = shopMoney(call);
  if (!shop.contains("certification") || !shop["certification"].is_object()) return gatewayError(50300, "店铺尚未认证");
  // A copy, so the host address of this run goes into the answer and not into the stored
  // certification.
  json answer = shop["certification"];
  // Pictures the data names by path are on the static-file host, whose port changes every run.
  for (const char* picture : {"license", "identity_front", "identity_back", "identity_hold"}) {
    if (!answer.contains(picture) || !answer[picture].is_string()) continue;
    const std::string path = answer[picture];
    // Only a value that begins with a slash gets the host in front; any other text is answered as
    // it stands.
    if (!path.empty() && path.front() == '/') answer[picture] = call.staticBase + path;
  }
  return gatewayResponse({{"certification", answer}});
}

// The trades are stored per status, each with its own list. A shop without trades or a status
// without an entry gives an empty page, not an error.
json tradeList(GatewayCall& call) {
  const json& trades = shopMoney(call)["trades"];
  const std::string status = call.param("status");
  // Zero and negative pages count as the first; otherwise (page - 1) would be negative and turn
  // into a huge index.
  const auto page = std::max<std::int64_t>(1, call.number("page_no").value_or(1));
  json list = json::array();
  if (trades.is_object() && trades.contains(status)) {
    const auto& all = trades[status];
    // Page 3 starts at index 20 and stops after ten entries or at the end of the list, so a page
    // past the end is empty.
    for (std::size_t i = (page - 1) * kTradePage; i < all.size() && list.size() < kTradePage; ++i) list.push_back(all[i]);
  }
  return gatewayResponse({{"pay_trades", list}});
}

json tradeDetail(GatewayCall& call) {
  const json& details = shopMoney(call)["trade_details"];
  const std::string number = call.param("trade_no");
  if (!details.is_object() || !details.contains(number)) return gatewayError(50400, "没有这笔交易");
  // Works on a copy, so the stored detail keeps its path and can be joined with another base in a
  // later run.
  json detail = details[number];
  // The trade's page is named by path on the mobile web host, whose port changes every run.
  if (detail.value("detail_url", json()).is_string()) detail["detail_url"] = absolute(call.webBase, detail["detail_url"].get<std::string>());
  return gatewayResponse(std::move(detail));
}

// No message goes out: the handler only records that this mobile asked for a code for this "biz".
// The code expected later is the fixed "sms_code" of the data, and smsCodeMatches looks for the
// record made here.
json sendSmsCode(GatewayCall& call) {
  if (call.param("mobile").empty()) return gatewayError(50100, "手机号码不正确");
  call.data.finance["sms_sent"][call.param("mobile") + "|" + call.param("biz")] = true;
  return gatewayResponse({{"is_success", true}});
}

// ---- chat back end

json amount(GatewayCall& call) { return chatData({{"amount", shopMoney(call)["balance"]}}); }

// "count" is the length of the whole list, not of the page, so the client can tell whether more
// pages follow. The page size defaults to 10 and is at least 1.
json withdrawalList(GatewayCall& call) {
  const json& all = shopMoney(call)["withdrawals"];
  const auto page = std::max<std::int64_t>(1, call.number("page_no").value_or(1));
  const auto size = std::max<std::int64_t>(1, call.number("page_size").value_or(10));
  json list = json::array();
  for (std::size_t i = static_cast<std::size_t>((page - 1) * size); i < all.size() && list.size() < static_cast<std::size_t>(size); ++i) {
    list.push_back(withdrawalOn(call.webBase, all[i]));
  }
  return chatData({{"data_list", list}, {"count", all.size()}});
}

// The shop account's statement, generated: 12 movements so the list pages past its first ten.
json paymentList(GatewayCall& call) {
  json& shop = shopMoney(call);
  // Built once and then kept with the shop, so every page is cut from the same rows, and a later
  // withdrawal does not alter them. A shop that already has a payments list keeps its own.
  if (!shop["payments"].is_array()) {
    json list = json::array();
    std::int64_t balance = shop["balance"].get<std::int64_t>();
    for (int i = 0; i < 12; ++i) {
      // Every third movement, at i = 2, 5, 8 and 11, is money going out; the others are income.
      const bool in = i % 3 != 2;
      const std::int64_t money = 1000 + 150 * i;
      list.push_back({{"acct_no", 880011}, {"created_time", 1765500000 - 3600 * i}, {"in_out", in ? 1 : 2},
                      {"money", money}, {"change_type_name", in ? "订单收入" : "提现"},
                      {"channel_name", in ? "微信支付" : "银行卡"}, {"water_number", "P2026121" + std::to_string(100 + i)},
                      {"from_to", in ? "买家" + std::to_string(i) : ""}, {"order_no", in ? "E20261212" + std::to_string(1000 + i) : ""},
                      {"balance", balance}, {"url", in ? "https://back.local.test/v2/mzvapp/trade/detail" : ""}});
      // The rows run backwards in time, an hour apart, and each shows the balance after its
      // movement, so the movement is undone to get the older one. From 50000, an income of 1000
      // leaves 49000 for the second row; the payout of 1300 in the third row is added back for the
      // fourth.
      balance -= in ? money : -money;
    }
    shop["payments"] = list;
  }
  const json& all = shop["payments"];
  const auto page = std::max<std::int64_t>(1, call.number("page_no").value_or(1));
  const auto size = std::max<std::int64_t>(1, call.number("page_size").value_or(10));
  json list = json::array();
  for (std::size_t i = static_cast<std::size_t>((page - 1) * size); i < all.size() && list.size() < static_cast<std::size_t>(size); ++i) {
    list.push_back(withdrawalOn(call.webBase, all[i]));
  }
  return chatData({{"data_list", list}, {"count", all.size()}});
}

// One method reads and writes: a PUT switches one payment type and answers an empty object, any
// other request answers all the types.
json setting(GatewayCall& call) {
  json& shop = shopMoney(call);
  // The shop gets its own copy of the common defaults on first use, so switching a type here does
  // not affect other shops.
  if (!shop["pay_types"].is_object()) shop["pay_types"] = call.data.finance["pay_types"];
  if (call.request.method == "PUT") {
    const std::string type = call.param("type");
    // Assigning through operator[] would create a missing entry, so an unknown type has to be
    // refused first.
    if (!shop["pay_types"].contains(type)) return chatError(40001, "没有这个支付方式");
    // "1" and "true" switch the type on; any other state, including an absent one, switches it
    // off.
    shop["pay_types"][type] = call.param("state") == "1" || call.param("state") == "true";
    return chatData(json::object());
  }
  return chatData(shop["pay_types"]);
}

// The cashier of the calling shop: its offer, its notices and the fixed-amount codes it made.
json& shopCashier(GatewayCall& call) {
  // This refers to the stored cashier, so a code appended through the returned value stays for
  // later calls and shows up on the collection record page.
  json& cashier = shopMoney(call)["cashier"];
  if (!cashier.is_object()) cashier = json::object();
  if (!cashier["codes"].is_array()) cashier["codes"] = json::array();
  return cashier;
}

// The self-service code is fixed per shop; a fixed-amount code needs a name and a whole number of
// cents of at least 1, as the collection page would refuse anything else.
json createCode(GatewayCall& call) {
  const std::string type = call.param("qr_type");
  const std::string shop = std::to_string(call.shopId());
  // Answered before any name or price is read, and nothing is added to the stored codes.
  if (type == "QR_TYPE_FIXED") return gatewayResponse({{"qr_url", "https://pay.local.test/qr/" + shop + "/self"}});
  if (type != "QR_TYPE_NOLIMIT") return gatewayError(40001, "二维码类型错误");
  const auto price = call.number("qr_price");
  if (!price || *price < 1 || call.param("qr_name").empty()) return gatewayError(40002, "收款金额错误");
  json& codes = shopCashier(call)["codes"];
  // The first code of a shop gets 7001, the next 7002. The count must be read before the push
  // below.
  const std::int64_t id = 7000 + static_cast<std::int64_t>(codes.size()) + 1;
  codes.push_back({{"qr_id", id}, {"qr_name", call.param("qr_name")}, {"qr_price", *price}});
  return gatewayResponse({{"qr_url", "https://pay.local.test/qr/" + shop + "/" + std::to_string(id)}, {"qr_id", id}});
}

// A part that is absent or not an object is an error here, whereas shopPart answers an empty
// object in that case.
json cashierMember(GatewayCall& call, const char* key) {
  const json& member = shopCashier(call)[key];
  if (!member.is_object()) return gatewayError(40400, "暂无数据");
  return gatewayResponse(member);
}

// The revenue hub's server parts: the settled and frozen totals and the bottom bar, per shop.
json shopPart(GatewayCall& call, const char* key) {
  const json& part = shopMoney(call)[key];
  if (!part.is_object()) return gatewayResponse(json::object());
  return gatewayResponse(part);
}

// The body must already be HTML, as it is placed in the page unchanged. The charset is given in
// both the content type and the page, since the texts are Chinese.
WebAnswer moneyPage(const std::string& title, const std::string& body) {
  return {"text/html; charset=utf-8",
          "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>" + body + "</body></html>"};
}

}  // namespace

// Checks the shapes the handlers rely on without testing, such as a bank's "id" or a region's
// "parent_id", and reports the first problem found. Reading with a null default makes a missing
// member fail the same type test as a wrong one.
platform::Result<void> checkFinance(const nlohmann::json& finance) {
  const auto problem = [](const std::string& what) {
    return platform::Error(SampleData::kErrorDomain, 1, "finance.json: " + what);
  };
  // This has to come first: contains is false for anything but an object, so a document that is
  // not one is reported here, before value() below, which throws on such input.
  for (const char* list : {"banks", "regions"}) {
    if (!finance.contains(list) || !finance[list].is_array()) return problem(std::string("\"") + list + "\" is not a list");
  }
  for (const auto& bank : finance["banks"]) {
    if (!bank.is_object() || !bank.value("id", json()).is_number_integer() || !bank.value("name", json()).is_string()) {
      return problem("a bank needs a whole-number \"id\" and a text \"name\"");
    }
  }
  for (const auto& region : finance["regions"]) {
    if (!region.is_object() || !region.value("id", json()).is_number_integer() ||
        !region.value("parent_id", json()).is_number_integer() || !region.value("name", json()).is_string()) {
      return problem("a region needs whole-number \"id\" and \"parent_id\" and a text \"name\"");
    }
  }
  if (!finance.value("sms_code", json()).is_string()) return problem("\"sms_code\" is not text");
  if (!finance.value("pay_types", json()).is_object()) return problem("\"pay_types\" is not an object");
  if (!finance.value("consulting", json()).is_object()) return problem("\"consulting\" is not an object");
  if (!finance.value("shops", json()).is_object()) return problem("\"shops\" is not an object");
  // A shop listed in the file must state its balance; the fallback of 0 in shopMoney serves shops
  // that are not listed.
  for (const auto& [id, shop] : finance["shops"].items()) {
    if (!shop.is_object() || !shop.value("balance", json()).is_number_integer()) {
      return problem("shop " + id + " needs a whole-number \"balance\" in cents");
    }
    // Both lists may be left out, since shopMoney adds them empty; only one of the wrong kind is a
    // problem.
    for (const char* list : {"cards", "withdrawals"}) {
      if (shop.contains(list) && !shop[list].is_array()) return problem("the " + std::string(list) + " of shop " + id + " are not a list");
    }
    if (shop.contains("cashier")) {
      if (!shop["cashier"].is_object()) return problem("the cashier of shop " + id + " is not an object");
      // These are the three parts that cashierMember serves. Each may be absent, and the matching
      // method then answers its "no data" error.
      for (const char* part : {"discount", "notice", "bottom"}) {
        if (shop["cashier"].contains(part) && !shop["cashier"][part].is_object()) {
          return problem("the cashier " + std::string(part) + " of shop " + id + " is not an object");
        }
      }
    }
    for (const auto& card : shop.value("cards", json::array())) {
      // apply reads "account_no" as text and the card handlers compare "id" and "acct_no", so a
      // card without them is reported here and does not throw in the middle of a request.
      if (!card.is_object() || !card.value("id", json()).is_string() || !card.value("acct_no", json()).is_string() ||
          !card.value("account_no", json()).is_string()) {
        return problem("a card of shop " + id + " needs text \"id\", \"acct_no\" and \"account_no\"");
      }
    }
  }
  return {};
}

// Each key joins method name, version and action, so the same name can lead to different handlers,
// as the two "pay.withdraw.apply" entries do. Assigning replaces a handler already registered
// under the same key.
void addFinanceMethods(GatewayMethods& methods) {
  methods["pay.withdraw.apply/1.0.1/add"] = apply;
  methods["pay.withdraw.apply/1.0.0/get"] = withdrawalDetail;
  methods["pay.customer.user.card.list/1.0.0/get"] = [](GatewayCall& call) { return gatewayResponse(cardList(shopMoney(call))); };
  methods["pay.customer.user.card/1.0.0/add"] = addCard;
  methods["pay.customer.user.card/1.0.0/update"] = updateCard;
  methods["pay.customer.user.card/1.0.0/delete"] = deleteCard;
  methods["pay.customer.user.card.defaultwithdraw/1.0.0/set"] = setDefaultCard;
  methods["pay.config.withdraw.supportbank/1.0.0/get"] = [](GatewayCall& call) {
    return gatewayResponse(call.data.finance["banks"]);
  };
  methods["xsm.shop.withdrawals.consultway/1.0.0/get"] = [](GatewayCall& call) {
    return gatewayResponse(call.data.finance["consulting"]);
  };
  methods["mzv.shop.certification/1.0.0/get"] = certification;
  methods["mzv.regions/1.0.0/get"] = regions;
  methods["pay.trade/1.0.0/getlist"] = tradeList;
  methods["pay.trade/1.0.0/get"] = tradeDetail;
  methods["mzv.auth.sms/1.0.0/send"] = sendSmsCode;
  methods["mzv.pay.qrcode/1.0.0/createqrcode"] = createCode;
  methods["xsm.cashier.scanreduce/1.0.0/get"] = [](GatewayCall& call) { return cashierMember(call, "discount"); };
  methods["xsm.activity.cashier/1.0.0/get"] = [](GatewayCall& call) { return cashierMember(call, "notice"); };
  methods["xsm.activity.cashier.bottom/1.0.0/get"] = [](GatewayCall& call) { return cashierMember(call, "bottom"); };
  methods["mzv.dashboard.fund/1.0.0/summary"] = [](GatewayCall& call) { return shopPart(call, "fund_summary"); };
  methods["xsm.activity.fund.bottom/1.0.0/get"] = [](GatewayCall& call) { return shopPart(call, "fund_bottom"); };
}

// The first three pages are fixed texts that read nothing from the call; only the collection
// record page depends on the calling shop.
void addFinancePages(WebPages& pages) {
  pages["/v2/mzvapp/funds/waitSettledList"] = [](GatewayCall&) {
    return moneyPage("待结算", "<p>订单 E2026110200001 待结算 ￥120.00</p>");
  };
  pages["/v2/mzvapp/funds/freezelist"] = [](GatewayCall&) {
    return moneyPage("冻结资金", "<p>维权订单 E2026110200003 冻结 ￥88.00</p>");
  };
  pages["/v2/mzvapp/invoice/index"] = [](GatewayCall&) { return moneyPage("索取发票", "<p>可开票金额 ￥1200.00</p>"); };
  pages["/v2/mzvapp/pay/qrpay"] = [](GatewayCall& call) {
    std::string rows;
    // Lists the codes made by createCode, with the price printed in cents as stored, so 1250
    // appears as "1250分".
    for (const auto& code : shopCashier(call)["codes"]) {
      rows += "<p>" + code.value("qr_name", std::string()) + " " + std::to_string(code.value("qr_price", 0)) + "分</p>";
    }
    return moneyPage("收款记录", rows.empty() ? "<p>暂无收款记录</p>" : rows);
  };
}

// These keys carry no version or action, and the handlers answer through chatData or chatError
// instead of the gateway's envelope. They work on the same shop record, so a withdrawal booked by
// apply shows at once in the amount and the list.
void addFinanceChatMethods(ChatMethods& methods) {
  methods["withdrawal/amount"] = amount;
  methods["withdrawal/list"] = withdrawalList;
  methods["withdrawal/setting"] = setting;
  methods["payments/details"] = paymentList;
}

}  // namespace localplatform
