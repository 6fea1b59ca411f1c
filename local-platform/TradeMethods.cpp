// The shop's trades: categories and states, the trade list by category, buyer or keyword with
// has_next paging, one trade, and the actions that change a trade (memo, closing, price, delivery).
// A trade record is {"status": state code, "safeguard": refund state code (optional), "trade": the
// trade as the client reads it}; the buttons a trade offers follow from its state.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "local-platform/DataReaders.h"
#include "local-platform/GatewayMethods.h"

namespace localplatform {

namespace {

using nlohmann::json;

constexpr int kNoTrade = 41301;
constexpr int kWrongState = 41302;
constexpr int kBadParameter = 41303;

// Makes the error checkTrades reports; the prefix names the data file it concerns.
platform::Error problem(const std::string& what) {
  return platform::Error(SampleData::kErrorDomain, 1, "trades.json: " + what);
}

// Hands out the shop's own list, not a copy, so what the actions write is seen by the next lookup.
// A shop without a list gets an empty one here, which lets callers iterate without checking.
json& tradesOf(GatewayCall& call) {
  auto& shops = call.data.trades["shops"];
  auto& list = shops[std::to_string(call.shopId())];
  if (!list.is_array()) list = json::array();
  return list;
}

// Linear search that returns a pointer into the shop's list, or null when no trade has the tid.
// The pointer holds only while the list isn't resized, so don't add or remove records while using
// it. If two records share a tid, the first one wins.
json* recordOf(GatewayCall& call, const std::string& tid) {
  for (auto& record : tradesOf(call)) {
    if (textAt(record["trade"], "tid") == tid) return &record;
  }
  return nullptr;
}

// The kind goes behind "goto_native:" in tool_type. The detail page cuts it out again at the colon
// to build its link, so the two must change together.
json button(const std::string& title, const std::string& kind) {
  return {{"tool_icon", ""},   {"tool_title", title}, {"tool_value", ""},
          {"new_sign", 0},     {"tool_type", "goto_native:" + kind}, {"tool_parameter", "{}"}};
}

// The trade as the client sees it, with the buttons of its state.
json shown(const json& record) {
  // A copy, so that button_list is added to the answer and never stored in the record.
  json trade = at(record, "trade");
  const std::string status = textAt(record, "status");
  json buttons = json::array();
  if (status == "topay") {
    buttons.push_back(button("改价", "trade_change_price"));
    buttons.push_back(button("关闭", "trade_close"));
  }
  if (status == "tosend") buttons.push_back(button("发货", "trade_send_goods"));
  // Pushed outside the state checks: a memo can be written in every state, also on a closed or
  // sent trade.
  buttons.push_back(button("备注", "trade_memo"));
  trade["button_list"] = std::move(buttons);
  return trade;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Plain substring search, case-sensitive, over the tid, the receiver's name, the buyer's nickname
// and then the item titles. An empty keyword matches every trade.
bool matchesKeyword(const json& trade, const std::string& keyword) {
  if (keyword.empty()) return true;
  if (contains(textAt(trade, "tid"), keyword) || contains(textAt(trade, "receiver_name"), keyword) ||
      contains(textAt(at(trade, "fans_info"), "fans_nickname"), keyword)) {
    return true;
  }
  for (const auto& item : at(trade, "orders")) {
    if (item.is_object() && contains(textAt(item, "title"), keyword)) return true;
  }
  return false;
}

// Ids may be stored as text or as whole numbers, while parameters arrive as text. The number 123
// and the text "123" both match "123"; null, a fraction or an object matches nothing.
bool sameId(const json& value, const std::string& wanted) {
  if (value.is_string()) return value.get<std::string>() == wanted;
  return value.is_number_integer() && value.dump() == wanted;
}

// Which records a list call asks for: by buyer, by keyword, or by category and state.
bool wanted(GatewayCall& call, const json& record) {
  const json& trade = at(record, "trade");
  // The mere presence of a buyer parameter settles the kind of search: keyword, type and status
  // are then ignored. An id that is empty or "0" counts as not given, so a call with only such ids
  // lists nothing instead of everything.
  if (call.has("weixin_user_id") || call.has("buyer_id")) {
    const json& fans = at(trade, "fans_info");
    const std::string buyer = call.param("buyer_id");
    const std::string fansId = call.param("weixin_user_id");
    // Either id is enough. A buyer_id that doesn't match still leaves the fans id to be tried.
    if (!buyer.empty() && buyer != "0" && sameId(at(fans, "buyer_id"), buyer)) return true;
    return !fansId.empty() && fansId != "0" && sameId(at(fans, "fans_id"), fansId);
  }
  if (call.has("keyword")) return matchesKeyword(trade, call.param("keyword"));
  const std::string type = call.param("type");
  const std::string status = call.param("status");
  // For refunds the status parameter is compared with the record's refund code, not with its trade
  // state, and here "all" has no special meaning.
  if (type == "safeguard") return textAt(record, "safeguard") == status;
  return status.empty() || status == "all" || textAt(record, "status") == status;
}

// Filters the whole shop first and cuts out the page afterwards, because total_results and
// has_next need the count of all matches.
json tradeList(GatewayCall& call) {
  const auto page = call.number("page_no").value_or(1);
  const auto size = call.number("page_size").value_or(40);
  // The upper limits also keep page * size at 20,000,000 or less, far from overflow.
  if (page < 1 || page > 100000 || size < 1 || size > 200) return gatewayError(kBadParameter, "分页参数错误");
  json matching = json::array();
  for (const auto& record : tradesOf(call)) {
    if (wanted(call, record)) matching.push_back(shown(record));
  }
  const auto total = static_cast<std::int64_t>(matching.size());
  json trades = json::array();
  // With 45 matches and 40 a page, page 2 copies indexes 40 to 44. A page past the end starts
  // beyond total, so the loop doesn't run and the answer is an empty list, not an error.
  for (std::int64_t i = (page - 1) * size; i < std::min(total, page * size); ++i) trades.push_back(matching[i]);
  json response = {{"trades", std::move(trades)}, {"total_results", total}};
  // Sent only on request. With 45 matches and 40 a page, page 1 gives 40 < 45, true, and page 2
  // gives 80 < 45, false.
  if (call.param("use_has_next") == "1") response["has_next"] = page * size < total;
  return gatewayResponse(std::move(response));
}

// An amount that can't be read counts as 0, so the sums below need no check of their own.
double amountOf(const json& trade, const char* key) { return amount(textAt(trade, key)).value_or(0); }

// Sets a new price on an unpaid trade. The payment field holds goods plus postage; price_change
// moves the goods part by a signed amount, while post_fee replaces the postage outright.
json changePrice(GatewayCall& call) {
  json* record = recordOf(call, call.param("tid"));
  if (!record) return gatewayError(kNoTrade, "没有这笔订单");
  if (textAt(*record, "status") != "topay") return gatewayError(kWrongState, "订单已付款，不能改价");
  const auto change = amount(call.param("price_change"));
  const auto postFee = amount(call.param("post_fee"));
  // Only the postage must not be negative here. A negative price_change is an ordinary discount,
  // limited below by the goods amount.
  if (!change || !postFee || *postFee < 0) return gatewayError(kBadParameter, "金额格式错误");
  json& trade = (*record)["trade"];
  // The change counts from the goods amount before the first change.
  if (!record->contains("origin_payment")) {
    (*record)["origin_post_fee"] = amountOf(trade, "post_fee");
    (*record)["origin_payment"] = amountOf(trade, "payment") - amountOf(trade, "post_fee");
  }
  // Changes don't add up. Take a payment of 110 with 10 postage: the origin is 100. A change of
  // -20 with postage 5 gives goods 80 and payment 85; a later change of -30 gives goods 70, not
  // 50, since it starts from 100 again.
  const double goods = numberAt(*record, "origin_payment") + *change;
  if (goods < 0) return gatewayError(kBadParameter, "改价后金额不能小于零");
  trade["post_fee"] = money(*postFee);
  trade["payment"] = money(goods + *postFee);
  (*record)["operation_id"] = static_cast<std::int64_t>(numberAt(*record, "operation_id")) + 1;
  return gatewayResponse({{"is_success", true}});
}

// Reports the original and the current price side by side. The four price fields are present only
// once origin_payment has been recorded by changePrice; before that the client gets just the
// operation number, the tid and the preference flag.
json lastPriceChange(GatewayCall& call) {
  json* record = recordOf(call, call.param("tid"));
  if (!record) return gatewayError(kNoTrade, "没有这笔订单");
  const json& trade = (*record)["trade"];
  json response = {{"operation_id", static_cast<std::int64_t>(numberAt(*record, "operation_id"))},
                   {"tid", textAt(trade, "tid")},
                   {"is_allow_preference", 1}};
  if (record->contains("origin_payment")) {
    response["origin_payment"] = (*record)["origin_payment"];
    response["origin_post_fee"] = (*record)["origin_post_fee"];
    // The goods part alone, to compare with origin_payment, which is also without postage: a
    // payment of 85 with postage 5 reports 80.
    response["new_payment"] = amountOf(trade, "payment") - amountOf(trade, "post_fee");
    response["new_post_fee"] = amountOf(trade, "post_fee");
  }
  return gatewayResponse(std::move(response));
}

// Closes an unpaid trade, and only with a reason from the file's close_reasons, the same list the
// client gets from the close reasons method.
json closeTrade(GatewayCall& call) {
  json* record = recordOf(call, call.param("tid"));
  if (!record) return gatewayError(kNoTrade, "没有这笔订单");
  if (textAt(*record, "status") != "topay") return gatewayError(kWrongState, "订单已付款，不能关闭");
  const auto reason = call.number("close_reason_id");
  bool known = false;
  for (const auto& r : call.data.trades["close_reasons"]) {
    // A missing or unreadable close_reason_id leaves reason empty, so no entry matches and the
    // call is refused. The is_object test comes before the id is read, as checkTrades doesn't look
    // inside the reasons.
    known = known || (reason && r.is_object() && numberAt(r, "id") == static_cast<double>(*reason));
  }
  if (!known) return gatewayError(kBadParameter, "请选择关闭理由");
  (*record)["status"] = "closed";
  (*record)["trade"]["status_str"] = "已关闭";
  // A closed trade has nothing left to deliver, so its items must stop offering it to the client.
  for (auto& item : (*record)["trade"]["orders"]) item["allow_send"] = false;
  return gatewayResponse({{"is_success", true}});
}

json updateMemo(GatewayCall& call) {
  json* record = recordOf(call, call.param("tid"));
  if (!record) return gatewayError(kNoTrade, "没有这笔订单");
  // Tests for presence, not for content: an empty memo is accepted and clears the old one.
  if (!call.has("memo")) return gatewayError(kBadParameter, "缺少备注");
  (*record)["trade"]["trade_memo"] = call.param("memo");
  return gatewayResponse({{"is_success", true}});
}

// The client sends the delivered items' oids as a comma-separated text; none means every item.
std::set<std::string> oidsOf(const std::string& text) {
  std::set<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    // With no comma left, find gives npos and min turns it into the text's length. The last piece
    // is then cut normally, and start becomes size + 1, which ends the loop.
    const auto comma = std::min(text.find(',', start), text.size());
    // Empty pieces are dropped: "7,,9," gives 7 and 9, and an empty text gives the empty set that
    // deliver reads as every item.
    if (comma > start) out.insert(text.substr(start, comma - start));
    start = comma + 1;
  }
  return out;
}

// Marks the chosen items as sent and moves the trade to "sent" once none is left. A trade can be
// delivered in several calls, staying in "tosend" in between.
json deliver(GatewayCall& call) {
  json* record = recordOf(call, call.param("tid"));
  if (!record) return gatewayError(kNoTrade, "没有这笔订单");
  if (textAt(*record, "status") != "tosend") return gatewayError(kWrongState, "订单不是待发货状态");
  const bool noExpress = call.param("is_no_express") == "1";
  // Carrier and tracking number are both required unless the call says the goods go without
  // express.
  if (!noExpress && (call.param("out_stype").empty() || call.param("out_sid").empty())) {
    return gatewayError(kBadParameter, "请填写物流公司和快递单号");
  }
  const auto oids = oidsOf(call.param("oids"));
  json& items = (*record)["trade"]["orders"];
  std::size_t delivered = 0;
  for (auto& item : items) {
    // An item whose allow_send is missing or isn't a boolean counts as not deliverable.
    const bool allowed = at(item, "allow_send").is_boolean() && item["allow_send"].get<bool>();
    // The oid is a whole number, as checkTrades ensures, so dump gives bare digits that compare
    // with the client's text. Oids that aren't in the trade are ignored, as are items already
    // sent.
    if ((!oids.empty() && !oids.count(item["oid"].dump())) || !allowed) continue;
    item["is_send"] = true;
    item["allow_send"] = false;
    ++delivered;
  }
  // Catches a repeated delivery and a list of unknown oids. It also means the all_of below never
  // runs on an empty list, for which it would be true.
  if (delivered == 0) return gatewayError(kBadParameter, "没有可发货的商品");
  const bool allSent = std::all_of(items.begin(), items.end(), [](const json& i) { return at(i, "is_send") == true; });
  if (allSent) {
    (*record)["status"] = "sent";
    (*record)["trade"]["status_str"] = "已发货";
  }
  return gatewayResponse({{"shipping", {{"is_success", true}}}});
}

// The trading settings of a shop start as the file's "settings" and change for the run.
json& settingsOf(GatewayCall& call) {
  auto& perShop = call.data.trades["settings_of_shop"];
  auto& settings = perShop[std::to_string(call.shopId())];
  // The shop's first access copies the file's defaults. From then on the shop has its own object,
  // and a change in one shop reaches neither the defaults nor another shop.
  if (!settings.is_object()) settings = call.data.trades["settings"];
  return settings;
}

// Three outcomes: on, off, or nothing for other text. The caller can so refuse "yes" instead of
// reading it as off.
std::optional<bool> flag(const std::string& text) {
  if (text == "1" || text == "true") return true;
  if (text == "0" || text == "false") return false;
  return std::nullopt;
}

json updateSettings(GatewayCall& call) {
  // Works on a copy that is stored only at the end. A bad value in a later key therefore leaves
  // the earlier ones unapplied too.
  json changed = settingsOf(call);
  bool any = false;
  for (const char* key : {"is_auto_cancel", "is_auto_urge", "is_send_pay_success", "is_send_when_deliver", "is_send_feedback"}) {
    if (!call.has(key)) continue;
    auto value = flag(call.param(key));
    if (!value) return gatewayError(kBadParameter, std::string("开关格式错误：") + key + "=" + call.param(key));
    changed[key] = *value;
    any = true;
  }
  // Minutes the platform accepts: a day at most.
  for (const char* key : {"auto_cancel_minutes", "auto_urge_minutes"}) {
    if (!call.has(key)) continue;
    auto minutes = call.number(key);
    if (!minutes || *minutes < 1 || *minutes > 1440) {
      return gatewayError(kBadParameter, std::string("时间须为1到1440分钟：") + key + "=" + call.param(key));
    }
    changed[key] = *minutes;
    any = true;
  }
  // A call that names none of the known keys is refused, so a misspelt key sent alone doesn't pass
  // as a successful change.
  if (!any) return gatewayError(kBadParameter, "没有要修改的设置");
  settingsOf(call) = std::move(changed);
  return gatewayResponse({{"is_success", true}});
}

}  // namespace

// Checks the shape that the methods above rely on when they index a record without asking, such as
// its trade, orders and oid. It stops at the first problem. Money amounts and item titles aren't
// checked here, so the code that uses them reads them through the tolerant readers.
platform::Result<void> checkTrades(const nlohmann::json& trades) {
  if (!trades.contains("categories") || !trades["categories"].is_array()) return problem("\"categories\" is not a list");
  for (const auto& category : trades["categories"]) {
    // value() throws on anything but an object, so is_object must come first. A missing key yields
    // the null default, which fails the type test like a wrong type does.
    if (!category.is_object() || !category.value("code", json()).is_string() ||
        !category.value("name", json()).is_string() || !category.value("status", json()).is_array()) {
      return problem("a category needs a text \"code\" and \"name\" and a list \"status\"");
    }
  }
  if (!trades.contains("close_reasons") || !trades["close_reasons"].is_array()) {
    return problem("\"close_reasons\" is not a list");
  }
  if (!trades.contains("shops") || !trades["shops"].is_object()) return problem("\"shops\" is not an object");
  for (const auto& [shop, list] : trades["shops"].items()) {
    if (!list.is_array()) return problem("the trades of shop " + shop + " are not a list");
    for (const auto& record : list) {
      if (!record.is_object() || !record.value("status", json()).is_string() || !record.contains("trade") ||
          !record["trade"].is_object() || !record["trade"].value("tid", json()).is_string() ||
          !record["trade"].value("orders", json()).is_array() || !record["trade"].value("fans_info", json()).is_object()) {
        return problem("a trade of shop " + shop + " needs a text \"status\" and a \"trade\" with \"tid\", \"orders\" and \"fans_info\"");
      }
      for (const auto& item : record["trade"]["orders"]) {
        // Deliveries are matched by the digits of the oid, so a text oid would never match: its
        // dump carries quotes.
        if (!item.is_object() || !item.value("oid", json()).is_number_integer()) {
          return problem("an item of trade " + record["trade"]["tid"].get<std::string>() + " has no whole-number \"oid\"");
        }
      }
    }
  }
  if (!trades.contains("settings") || !trades["settings"].is_object()) return problem("\"settings\" is not an object");
  return {};
}

// Registers each handler under "name/version/verb". The same name may stand for several handlers,
// as mzv.trade does with get and close, so the whole key must match.
void addTradeMethods(GatewayMethods& methods) {
  methods["mzv.tradecategories/1.0.0/get"] = [](GatewayCall& call) {
    return gatewayResponse({{"categories", call.data.trades["categories"]}});
  };
  methods["xsm.trade.closereasons/1.0.0/get"] = [](GatewayCall& call) {
    return gatewayResponse({{"close_reasons", call.data.trades["close_reasons"]}});
  };
  methods["mzv.trades.sold/1.0.0/get"] = tradeList;
  // Passes through shown() like the list does, so a single trade offers the same buttons as its
  // row.
  methods["mzv.trade/1.0.0/get"] = [](GatewayCall& call) {
    json* record = recordOf(call, call.param("tid"));
    if (!record) return gatewayError(kNoTrade, "没有这笔订单");
    return gatewayResponse({{"trade", shown(*record)}});
  };
  methods["mzv.trade.memo/1.0.0/update"] = updateMemo;
  methods["mzv.trade/1.0.0/close"] = closeTrade;
  methods["mzv.trade.price.lastupdate/1.0.0/get"] = lastPriceChange;
  methods["mzv.trade.price/1.0.0/update"] = changePrice;
  methods["mzv.logistics.online/1.0.0/confirm"] = deliver;
  methods["mzv.trading.setting/1.0.0/get"] = [](GatewayCall& call) { return gatewayResponse(settingsOf(call)); };
  methods["mzv.trading.setting/1.0.0/update"] = updateSettings;
}

// What the platform's trade detail page shows of a trade, and its actions as the page's bridge links:
// those of the trade's state (as its buttons in the lists) and the buyer's profile.
void addTradePages(WebPages& pages) {
  pages["/v2/mzvapp/order/detail"] = [](GatewayCall& call) {
    const std::string tid = call.param("order_number");
    const json* record = recordOf(call, tid);
    if (!record) return htmlPage("订单详情", "<p>没有这笔订单。</p>");
    // Uses the same buttons as the lists; a state that gains a button in shown() gains its link
    // here as well.
    const json trade = shown(*record);
    std::string body = "<p>订单号 " + htmlEscaped(tid) + "</p><p>" + htmlEscaped(textAt(trade, "status_str")) + "</p><p>买家 " +
                       htmlEscaped(textAt(at(trade, "fans_info"), "fans_nickname")) + "</p>";
    for (const auto& item : at(trade, "orders")) {
      body += "<p>" + htmlEscaped(textAt(item, "title")) + " ×" + std::to_string(static_cast<long long>(numberAt(item, "num"))) +
              "</p>";
    }
    body += "<p>合计 ¥" + htmlEscaped(textAt(trade, "payment")) + "</p>";
    if (const auto memo = textAt(trade, "trade_memo"); !memo.empty()) body += "<p>备注 " + htmlEscaped(memo) + "</p>";
    body += "<p>";
    for (const auto& b : trade["button_list"]) {
      const std::string type = textAt(b, "tool_type");
      // "goto_native:trade_memo" becomes "trade_memo". Without a colon, npos + 1 wraps to 0 and
      // the whole text is kept.
      const std::string kind = type.substr(type.find(':') + 1);
      body += "<a href=\"pelorajs://gotoNative?page=" + kind + "\">" + htmlEscaped(textAt(b, "tool_title")) + "</a> ";
    }
    body += "<a href=\"pelorajs://gotoNative?page=trade_user\">买家资料</a></p>";
    return htmlPage("订单详情", body);
  };
}

}  // namespace localplatform
