// The shop's customer tags with their auto-tag conditions, and the shop's point rules. The tags
// are the one list of goods.json ("customer_tags", which the goods form and a customer's tag editor
// read too); a tag's members are the customers cards.json lists under "tagged". Point rules live in
// customers.json ("point_rules", "next_point_rule_id").
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "local-platform/GatewayMethods.h"

namespace localplatform {

namespace {

using nlohmann::json;

// The reply code these handlers give for a parameter that is missing, malformed or out of range;
// an id that finds no record answers kNoSuchRecord instead.
constexpr int kBadParameter = 40001;

// Decimal text with at most two fraction digits and no sign: how the platform keeps an amount.
bool isAmountText(const std::string& text) {
  // Splitting at the first point leaves a second one inside the fraction, where the digit test
  // refuses it: "1.2.3" gives the fraction "2.3". Without a point, substr takes the whole text.
  const auto point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
  auto digits = [](const std::string& s) { return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; }); };
  // Needs at least one digit before the point, so "" and ".5" are refused, and so is "1.234" with
  // three fraction digits.
  if (whole.empty() || !digits(whole) || !digits(fraction) || fraction.size() > 2) return false;
  // A point must be followed by something: "12" and "12.5" pass, "12." does not.
  return point == std::string::npos || !fraction.empty();
}

// Works on the characters alone, so "0", "0.00" and "000" are all zero. It expects text already in
// amount form, as readRule gives it from wholeYuan.
bool isZeroAmount(const std::string& text) { return text.find_first_not_of("0.") == std::string::npos; }

// A point rule's amount is whole yuan: digits only, kept as decimal text like every amount.
std::optional<std::string> wholeYuan(const std::string& text) {
  // The limit of nine digits keeps std::stoll in range, and the digit test keeps it from throwing.
  // A point is no digit, so even "100.00" is refused here.
  if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
    return std::nullopt;
  // Going through a number drops leading zeros: "007" becomes "7.00". The result ends in ".00",
  // and readRule relies on that when it cuts three characters off for the rule's name.
  return std::to_string(std::stoll(text)) + ".00";
}

// Returns the live list, not a copy, so pushing to it or erasing from it changes the shop's data.
// A missing key is created by operator[] as null and then becomes an empty list, so callers can
// loop without a check, and even a mere read may add the empty list.
json& shopTags(GatewayCall& call) {
  auto& tags = call.data.goods["customer_tags"];
  if (!tags.is_array()) tags = json::array();
  return tags;
}

// The pointer leads into the live list and holds only until a tag is added or removed. A tag
// without an id is treated as having id 0.
json* tagById(GatewayCall& call, std::int64_t id) {
  for (auto& tag : shopTags(call)) {
    if (tag.value("id", std::int64_t{0}) == id) return &tag;
  }
  return nullptr;
}

// The count is taken from the cards on each call and not stored in the tag, so it can't drift from
// the member lists. JSON object keys are texts, hence the id as text; a tag without a list there
// has 0 members.
std::int64_t membersOf(GatewayCall& call, std::int64_t id) {
  const auto& tagged = call.data.cards.value("tagged", json::object());
  auto it = tagged.find(std::to_string(id));
  return it != tagged.end() && it->is_array() ? static_cast<std::int64_t>(it->size()) : 0;
}

// Builds the reply row with defaults for absent limits, so a stored tag may leave them out and the
// client still gets each field.
json shownTag(GatewayCall& call, const json& tag) {
  const auto id = tag.value("id", std::int64_t{0});
  return {{"id", id},
          {"name", tag.value("name", "")},
          {"amount_limit", tag.value("amount_limit", "0.00")},
          {"trade_limit", tag.value("trade_limit", 0)},
          {"points_limit", tag.value("points_limit", 0)},
          {"user_count", membersOf(call, id)}};
}

// A whole-number parameter of at least 0; an absent one is 0.
std::optional<std::int64_t> limitOf(GatewayCall& call, const char* name) {
  // Absent and invalid are kept apart: an absent parameter gives 0, while an empty optional means
  // the caller must refuse the call.
  if (!call.has(name)) return 0;
  auto value = call.number(name);
  if (!value || *value < 0) return std::nullopt;
  return value;
}

// Reads the fields of a tag change into `tag`; the error reply, or null.
json readTag(GatewayCall& call, json& tag, std::optional<std::int64_t> self) {
  const auto name = call.param("name");
  if (name.find_first_not_of(" \t") == std::string::npos) return gatewayError(kBadParameter, "标签名称不能为空");
  // Names are compared exactly as sent. On an update `self` is the tag's own id, so keeping its
  // name is no duplicate; on an add it is empty and a match with any tag refuses.
  for (const auto& other : shopTags(call)) {
    if (other.value("name", "") == name && (!self || other.value("id", std::int64_t{0}) != *self)) return gatewayError(41002, "标签名称重复");
  }
  // A limit left out of the call is stored as zero, also on an update: the tag's earlier value is
  // not kept.
  const auto trades = limitOf(call, "trade_limit");
  const auto points = limitOf(call, "points_limit");
  const auto amount = call.has("amount_limit") ? call.param("amount_limit") : std::string("0.00");
  if (!trades) return gatewayError(kBadParameter, "参数错误: trade_limit");
  if (!points) return gatewayError(kBadParameter, "参数错误: points_limit");
  if (!isAmountText(amount)) return gatewayError(kBadParameter, "参数错误: amount_limit");
  // The fields are written only after all checks have passed, so a refused call leaves `tag` as it
  // was.
  tag["name"] = name;
  tag["trade_limit"] = *trades;
  tag["points_limit"] = *points;
  tag["amount_limit"] = amount;
  // Becomes a JSON null, which the add and update handlers test with is_null() to tell success
  // from an error reply.
  return nullptr;
}

// Like shopTags: the live list, created empty when missing or not a list.
json& pointRules(GatewayCall& call) {
  auto& rules = call.data.customers["point_rules"];
  if (!rules.is_array()) rules = json::array();
  return rules;
}

// The pointer is good only until the rule list grows or shrinks, so the update handler uses it
// before anything else touches the list.
json* ruleById(GatewayCall& call, std::int64_t id) {
  for (auto& rule : pointRules(call)) {
    if (rule.value("id", std::int64_t{0}) == id) return &rule;
  }
  return nullptr;
}

// Reads the fields of a rule change into `rule` and names it by its condition; the error reply, or null.
json readRule(GatewayCall& call, json& rule) {
  const auto points = call.number("give_points");
  if (!points || *points <= 0) return gatewayError(kBadParameter, "积分奖励值必须大于0");
  // The two flags have different defaults: a rule sends its notice unless told otherwise, but
  // rewards following only when asked to.
  const auto notice = call.number("is_send_notice").value_or(1);
  const auto follow = call.number("fans_follow").value_or(0);
  const auto trades = limitOf(call, "trade_limit");
  // An absent amount becomes "0.00", which counts as no condition below.
  const auto whole = wholeYuan(call.has("amount_limit") ? call.param("amount_limit") : std::string("0"));
  if ((notice != 0 && notice != 1) || (follow != 0 && follow != 1) || !trades) return gatewayError(kBadParameter, "参数错误");
  if (!whole) return gatewayError(kBadParameter, "参数错误: amount_limit");
  const std::string& amount = *whole;
  // Each comparison adds 0 or 1. Following alone gives 1 and passes; 5 trades together with an
  // amount of 100 give 2, and a rule with nothing set gives 0, both refused.
  const int conditions = (follow == 1) + (*trades > 0) + !isZeroAmount(amount);
  if (conditions != 1) return gatewayError(kBadParameter, "积分规则须有且只有一个奖励条件");
  rule["give_points"] = *points;
  rule["is_send_notice"] = notice;
  rule["fans_follow"] = follow;
  rule["trade_limit"] = *trades;
  rule["amount_limit"] = amount;
  // Exactly one condition holds by now, so the last branch can only be the amount. The name is
  // made anew on each change, so it follows the condition when that changes.
  if (follow == 1) {
    rule["name"] = "关注我的微信";
  } else if (*trades > 0) {
    rule["name"] = "成交满" + std::to_string(*trades) + "笔";
  } else {
    // Cuts the ".00" off: "100.00" has six characters, the first three stay, and the name reads
    // "购买满100元".
    rule["name"] = "购买满" + amount.substr(0, amount.size() - 3) + "元";
  }
  return nullptr;
}

json done() { return gatewayResponse({{"is_success", true}}); }

}  // namespace

// Stops at the first problem. The handlers read these fields with typed defaults, and the JSON
// library throws when a stored value has another type, so wrong types are caught here. A tag may
// lack its limits, since shownTag fills them in; a rule must be complete, since the rules are sent
// to the client just as stored.
platform::Result<void> checkCustomerSettings(const SampleData& data) {
  auto problem = [](const std::string& what) { return platform::Error(SampleData::kErrorDomain, 1, what); };
  for (const auto& tag : data.goods.value("customer_tags", json::array())) {
    if (tag.contains("amount_limit") && (!tag["amount_limit"].is_string() || !isAmountText(tag["amount_limit"].get<std::string>())))
      return problem("goods.json: a customer tag's \"amount_limit\" is not decimal text");
    for (const char* key : {"trade_limit", "points_limit"}) {
      if (tag.contains(key) && !tag[key].is_number_integer()) return problem(std::string("goods.json: a customer tag's \"") + key + "\" is not a whole number");
    }
  }
  const auto rules = data.customers.value("point_rules", json::array());
  if (!rules.is_array()) return problem("customers.json: \"point_rules\" is not a list");
  for (const auto& rule : rules) {
    if (!rule.is_object()) return problem("customers.json: a point rule is not an object");
    for (const char* key : {"id", "give_points", "is_send_notice", "trade_limit", "fans_follow"}) {
      if (!rule.contains(key) || !rule[key].is_number_integer()) return problem(std::string("customers.json: a point rule's \"") + key + "\" is not a whole number");
    }
    if (!rule.contains("name") || !rule["name"].is_string()) return problem("customers.json: a point rule without a name");
    if (!rule.contains("amount_limit") || !rule["amount_limit"].is_string() || !isAmountText(rule["amount_limit"].get<std::string>()))
      return problem("customers.json: a point rule's \"amount_limit\" is not decimal text");
  }
  return platform::success();
}

void addCustomerTagMethods(GatewayMethods& methods) {
  // The shop's tags; asked with "fields" (the per-customer editor), only ids and names.
  methods["mzv.crm.tags/1.0.0/get"] = [](GatewayCall& call) {
    const bool namesOnly = call.has("fields[]") || call.has("fields");
    json tags = json::array();
    for (const auto& tag : shopTags(call)) {
      if (namesOnly) {
        tags.push_back({{"id", tag.value("id", std::int64_t{0})}, {"name", tag.value("name", "")}});
      } else {
        tags.push_back(shownTag(call, tag));
      }
    }
    return gatewayResponse({{"tags", std::move(tags)}});
  };
  methods["mzv.crm.tag/1.0.0/add"] = [](GatewayCall& call) {
    // The id is given out below, so a call that brings one is refused before anything is read or
    // stored.
    if (call.has("id")) return gatewayError(kBadParameter, "新建标签不带 id");
    json tag = json::object();
    if (auto refused = readTag(call, tag, std::nullopt); !refused.is_null()) return refused;
    // New ids start at 900 and go past the highest in use: no tags gives 900, tags 3 and 905 give
    // 906.
    std::int64_t next = 900;
    for (const auto& other : shopTags(call)) next = std::max(next, other.value("id", std::int64_t{0}) + 1);
    tag["id"] = next;
    shopTags(call).push_back(std::move(tag));
    return done();
  };
  methods["mzv.crm.tag/1.0.0/update"] = [](GatewayCall& call) {
    const auto id = call.number("id");
    json* tag = id ? tagById(call, *id) : nullptr;
    if (!tag) return gatewayError(kNoSuchRecord, "没有这个标签");
    // The change is made on a copy, which keeps the id and any field readTag does not write. The
    // stored tag is replaced only once the copy is accepted.
    json changed = *tag;
    if (auto refused = readTag(call, changed, id); !refused.is_null()) return refused;
    *tag = std::move(changed);
    return done();
  };
  methods["mzv.crm.tag/1.0.0/delete"] = [](GatewayCall& call) {
    const auto id = call.number("id");
    if (!id || !tagById(call, *id)) return gatewayError(kNoSuchRecord, "没有这个标签");
    auto& tags = shopTags(call);
    // Removes all entries with this id, so duplicates in the data go together.
    tags.erase(std::remove_if(tags.begin(), tags.end(), [&](const json& tag) { return tag.value("id", std::int64_t{0}) == *id; }), tags.end());
    // The member list must go with the tag, because the add handler can hand the id out again:
    // with tags 900 and 901, deleting 901 lets the next tag be 901, and it would start with the
    // old members.
    if (call.data.cards.contains("tagged") && call.data.cards["tagged"].is_object()) call.data.cards["tagged"].erase(std::to_string(*id));
    return done();
  };

  methods["mzv.crm.pointrules/1.0.0/get"] = [](GatewayCall& call) { return gatewayResponse({{"rules", pointRules(call)}}); };
  methods["mzv.crm.pointrule/1.0.0/add"] = [](GatewayCall& call) {
    if (call.has("id")) return gatewayError(kBadParameter, "新建积分规则不带 id");
    json rule = json::object();
    if (auto refused = readRule(call, rule); !refused.is_null()) return refused;
    auto& next = call.data.customers["next_point_rule_id"];
    if (!next.is_number_integer()) next = 1;
    // Takes the stored counter or one past the highest rule id, whichever is larger, so a counter
    // that lags behind the data can't produce a duplicate: counter 4 with a highest id of 6 gives
    // 7, and the counter becomes 8.
    std::int64_t id = next.get<std::int64_t>();
    for (const auto& other : pointRules(call)) id = std::max(id, other.value("id", std::int64_t{0}) + 1);
    rule["id"] = id;
    next = id + 1;
    pointRules(call).push_back(std::move(rule));
    return done();
  };
  methods["mzv.crm.pointrule/1.0.0/update"] = [](GatewayCall& call) {
    const auto id = call.number("id");
    json* rule = id ? ruleById(call, *id) : nullptr;
    if (!rule) return gatewayError(kNoSuchRecord, "没有这个积分规则");
    // As with tags, a refused change touches only the copy.
    json changed = *rule;
    if (auto refused = readRule(call, changed); !refused.is_null()) return refused;
    *rule = std::move(changed);
    return done();
  };
  methods["mzv.crm.pointrule/1.0.0/delete"] = [](GatewayCall& call) {
    const auto id = call.number("id");
    if (!id || !ruleById(call, *id)) return gatewayError(kNoSuchRecord, "没有这个积分规则");
    auto& rules = pointRules(call);
    // The id counter stays as it is, so the id of a rule made by the add handler is not given out
    // again after its deletion.
    rules.erase(std::remove_if(rules.begin(), rules.end(), [&](const json& rule) { return rule.value("id", std::int64_t{0}) == *id; }), rules.end());
    return done();
  };
}

}  // namespace localplatform
