// One customer's profile beyond the inbox: the summary with level, tags, points and vouchers, the
// base information and remark, the vouchers held and their uses, a distribution seller's data and
// level, and the chat uid of a customer. Profiles live in customers.json; customers of the chat
// sample without a profile keep the inbox's plain summary.
#include <algorithm>
#include <cstdlib>

#include "local-platform/GatewayMethods.h"

namespace localplatform {

namespace {

using nlohmann::json;

// Profiles are matched by the positive id, so -7 from a caller finds the profile with buyer_id 7.
std::int64_t magnitude(std::int64_t id) { return id < 0 ? -id : id; }

// The profile a call names: by the buyer id's magnitude when it is given and not 0, else by fan id.
json* profileOf(GatewayCall& call) {
  // A buyer id other than 0 decides alone: if no profile has it, the fans id is not tried, even
  // when it was sent.
  const auto buyer = magnitude(call.number("buyer_id").value_or(0));
  const auto fansId = call.number("fans_id").value_or(0);
  auto& profiles = call.data.customers["profiles"];
  for (auto& profile : profiles) {
    // The test against 0 keeps a call without ids from matching a profile whose fans_id is 0.
    const bool match = buyer != 0 ? profile.value("buyer_id", 0) == buyer : (fansId != 0 && profile.value("fans_id", 0) == fansId);
    if (match) return &profile;
  }
  return nullptr;
}

// Every field is present in the answer, with a default where the profile lacks it. total_amount is
// text, "0.00" by default, while trade_total is a number.
json fansInfo(const json& p) {
  return {{"fans_id", p.value("fans_id", 0)},
          {"fans_type", p.value("fans_type", 0)},
          {"buyer_id", p.value("buyer_id", 0)},
          {"is_follow", p.value("is_follow", 0)},
          {"name", p.value("name", "")},
          {"telephone", p.value("telephone", "")},
          {"avatar", p.value("avatar", "")},
          {"gender", p.value("gender", 0)},
          {"trade_total", p.value("trade_total", 0)},
          {"trade_count", p.value("trade_count", 0)},
          {"total_amount", p.value("total_amount", "0.00")},
          {"remark", p.value("remark", "")},
          {"country", p.value("country", "")},
          {"province", p.value("province", "")},
          {"city", p.value("city", "")},
          {"points", p.value("points", 0)},
          {"follow_date", p.value("follow_date", "")},
          {"last_talk_date", p.value("last_talk_date", "")}};
}

// coupon_num counts every voucher in the profile. fans_level is left out, not sent empty, for a
// customer without a level.
json summaryOf(const json& p) {
  json summary = {{"coupon_num", static_cast<std::int64_t>(p.value("vouchers", json::array()).size())},
                  {"fans_info", fansInfo(p)},
                  {"fans_tags", p.value("tags", json::array())}};
  if (p.contains("level")) summary["fans_level"] = p["level"];
  return summary;
}

// One page of a profile's list: page_no from 1, page_size rows.
json pageOf(GatewayCall& call, const char* list) {
  json* profile = profileOf(call);
  // A customer without a profile gets an empty page and a total of 0, not an error.
  const json all = profile ? profile->value(list, json::array()) : json::array();
  const auto page = std::max<std::int64_t>(1, call.number("page_no").value_or(1));
  // Paging values out of range are pulled in: page 0 becomes 1 and a size of 500 becomes 100.
  const auto size = std::clamp<std::int64_t>(call.number("page_size").value_or(20), 1, 100);
  json details = json::array();
  // With 25 rows and a size of 10, page 3 gives rows 20 to 24 and page 4 gives none.
  for (auto i = (page - 1) * size; i < page * size && i < static_cast<std::int64_t>(all.size()); ++i) details.push_back(all[i]);
  return gatewayResponse({{"details", details}, {"total_results", all.size()}});
}

// Points into the sample data, so the level update writes through it; null when no seller has the
// id.
json* sellerOf(GatewayCall& call) {
  const auto id = call.number("seller_mzv_id").value_or(0);
  for (auto& seller : call.data.customers["sellers"]) {
    if (seller.value("seller_mzv_id", 0) == id) return &seller;
  }
  return nullptr;
}

// Level ids are compared as text. An unknown id gives "", which the update call uses as its test
// for whether the level exists.
std::string levelName(const SampleData& data, const std::string& id) {
  for (const auto& level : data.customers["seller_levels"]) {
    if (level.value("level_id", "") == id) return level.value("level_name", "");
  }
  return "";
}

// A tag's name by id: the shop's tags, else a tag some profile carries.
std::string tagName(const SampleData& data, std::int64_t id) {
  // The shop's own tags win over a name carried by a profile. Mind the keys: a shop tag has "id"
  // and "name", a profile's tag has "tag_id" and "tag_name".
  for (const auto& tag : data.goods.value("customer_tags", json::array())) {
    if (tag.value("id", std::int64_t{0}) == id) return tag.value("name", "");
  }
  for (const auto& profile : data.customers["profiles"]) {
    for (const auto& tag : profile.value("tags", json::array())) {
      if (tag.value("tag_id", std::int64_t{0}) == id) return tag.value("tag_name", "");
    }
  }
  return "";
}

// Splits at commas and drops empty parts, so "3,,5," gives "3" and "5" and empty text gives no
// parts.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  // The added comma closes the last part, which would otherwise never be pushed.
  for (char c : text + ",") {
    if (c != ',') {
      part += c;
      continue;
    }
    if (!part.empty()) parts.push_back(part);
    part.clear();
  }
  return parts;
}

}  // namespace

// Must run after the inbox's summary is registered: that method is kept as the fallback before its
// name is taken over here.
void addCustomerProfileMethods(GatewayMethods& methods) {
  // Customers with a profile answer it in full; the others keep the inbox's summary.
  auto plain = methods["mzv.crm.user.info/1.0.0/summary"];
  methods["mzv.crm.user.info/1.0.0/summary"] = [plain](GatewayCall& call) {
    if (json* profile = profileOf(call)) return gatewayResponse(summaryOf(*profile));
    return plain ? plain(call) : gatewayError(kNoSuchRecord, "没有这个客户");
  };
  methods["mzv.crm.user.info/1.0.0/base"] = [plain](GatewayCall& call) {
    if (json* profile = profileOf(call)) return gatewayResponse({{"fans_info", fansInfo(*profile)}});
    // The fallback is the inbox's summary method as a whole; there is no separate plain answer for
    // the base information.
    return plain ? plain(call) : gatewayError(kNoSuchRecord, "没有这个客户");
  };
  methods["mzv.crm.user.remark/1.0.0/set"] = [](GatewayCall& call) {
    // Only a missing remark is refused. An empty one is accepted and clears the stored text.
    if (!call.has("remark")) return gatewayError(40001, "缺少备注");
    const auto remark = call.param("remark");
    const auto buyer = magnitude(call.number("buyer_id").value_or(0));
    const auto fansId = call.number("fans_id").value_or(0);
    bool found = false;
    // The remark is kept in two places, the profile and the inbox's fans. Finding the customer in
    // either one is enough for success.
    if (json* profile = profileOf(call)) {
      (*profile)["remark"] = remark;
      found = true;
    }
    // The inbox's lists show the remark too.
    for (auto& fan : call.data.chat["fans"]) {
      // A "pelora" fan may be known by the buyer id in its fans_id field, so both fields are tried
      // for that type. The loop does not stop at a match, so several entries of the same customer
      // all get the remark.
      const bool match = buyer != 0 ? fan.value("buyer_id", 0) == buyer || (fan.value("register_type", "") == "pelora" && fan.value("fans_id", 0) == buyer)
                                    : fan.value("fans_id", 0) == fansId;
      if (!match) continue;
      fan["comment"] = remark;
      found = true;
    }
    if (!found) return gatewayError(kNoSuchRecord, "没有这个客户");
    return gatewayResponse({{"is_success", true}});
  };
  // One customer's tags, as the tag editor reads and replaces them.
  methods["mzv.crm.tags.user/1.0.0/get"] = [](GatewayCall& call) {
    json* profile = profileOf(call);
    json list = json::array();
    if (profile) {
      // The answer uses "id" and "name", while the profile stores "tag_id" and "tag_name".
      for (const auto& tag : profile->value("tags", json::array())) list.push_back({{"id", tag.value("tag_id", 0)}, {"name", tag.value("tag_name", "")}});
    }
    return gatewayResponse({{"tags", list}});
  };
  // Replaces all the customer's tags. The new list is completed before it is stored, so one
  // unknown id refuses the call and leaves the old tags. An empty tag_ids removes them all.
  methods["mzv.crm.tags.user/1.0.0/set"] = [](GatewayCall& call) {
    json* profile = profileOf(call);
    if (!profile) return gatewayError(kNoSuchRecord, "没有这个客户");
    json tags = json::array();
    for (const auto& id : split(call.param("tag_ids"))) {
      // strtoll does not throw: text that does not start with a number becomes 0 and goes through
      // the same lookup.
      const auto number = std::strtoll(id.c_str(), nullptr, 10);
      const auto name = tagName(call.data, number);
      if (name.empty()) return gatewayError(40001, "没有这个标签: " + id);
      tags.push_back({{"tag_id", number}, {"tag_name", name}});
    }
    (*profile)["tags"] = tags;
    return gatewayResponse({{"is_success", true}});
  };
  // New tags of the shop by name, one limit per name; answers the new ids in the names' order.
  methods["mzv.crm.tags/1.0.0/add"] = [](GatewayCall& call) {
    const auto names = split(call.param("name"));
    // The limits are only counted against the names, not stored. Empty parts are dropped on both
    // sides before counting.
    if (names.empty() || split(call.param("trade_limit")).size() != names.size()) return gatewayError(40001, "标签名称与条件不符");
    auto& shopTags = call.data.goods["customer_tags"];
    if (!shopTags.is_array()) shopTags = json::array();
    std::int64_t next = 900;
    // Ids start at 900 and go above the highest in use: after 900 and 905 the next tag gets 906,
    // and a second name in the same call 907.
    for (const auto& tag : shopTags) next = std::max(next, tag.value("id", std::int64_t{0}) + 1);
    std::vector<std::string> ids;
    for (const auto& name : names) {
      shopTags.push_back({{"id", next}, {"name", name}});
      ids.push_back(std::to_string(next++));
    }
    std::string text;
    for (const auto& id : ids) text += (text.empty() ? "" : ",") + id;
    return gatewayResponse({{"tag_ids", text}});
  };
  methods["mzv.ump.promocards.user/1.0.0/get"] = [](GatewayCall& call) { return pageOf(call, "vouchers"); };
  methods["mzv.ump.promocard.user.uselogs/1.0.0/get"] = [](GatewayCall& call) { return pageOf(call, "uses"); };
  methods["mzv.fenxiao.supplier.seller.team/1.0.0/get"] = [](GatewayCall& call) {
    json* seller = sellerOf(call);
    if (!seller) return gatewayError(kNoSuchRecord, "没有这个分销商");
    // Works on a copy, so removing the ids from the answer leaves the stored seller whole. The
    // level id is replaced by the level's name.
    json record = *seller;
    record.erase("seller_mzv_id");
    record.erase("level_id");
    record["level"] = levelName(call.data, seller->value("level_id", ""));
    return gatewayResponse(record);
  };
  methods["mzv.fenxiao.supplier.seller.level/1.0.0/get"] = [](GatewayCall& call) {
    json* seller = sellerOf(call);
    if (!seller) return gatewayError(kNoSuchRecord, "没有这个分销商");
    json levels = json::array();
    // Each level is copied, so the is_current mark of this one seller does not get into the shared
    // list.
    for (auto level : call.data.customers["seller_levels"]) {
      level["is_current"] = level.value("level_id", "") == seller->value("level_id", "");
      levels.push_back(level);
    }
    return gatewayResponse({{"levels", levels}});
  };
  methods["mzv.fenxiao.supplier.seller.level/1.0.0/update"] = [](GatewayCall& call) {
    json* seller = sellerOf(call);
    if (!seller) return gatewayError(kNoSuchRecord, "没有这个分销商");
    // Turned back into text because sellers and levels store their level ids as text. A missing
    // number becomes "0".
    const auto id = std::to_string(call.number("level_id").value_or(0));
    // An unknown level is answered as is_success false, unlike an unknown seller, which is an
    // error.
    if (levelName(call.data, id).empty()) return gatewayResponse({{"is_success", false}});
    (*seller)["level_id"] = id;
    return gatewayResponse({{"is_success", true}});
  };
}

void addCustomerProfileChatMethods(ChatMethods& methods) {
  // The chat uid of a customer of the sample, by the id its register type names it by.
  methods["get/fans/uid"] = [](GatewayCall& call) {
    const auto id = call.number("fans_id").value_or(0);
    const auto type = call.param("fans_type");
    if (id == 0 || type.empty()) return chatError(10001, "参数错误");
    for (const auto& fan : call.data.chat["fans"]) {
      // An id counts only within its register type, so the type is compared before the number.
      if (fan.value("register_type", "") != type) continue;
      // "fenxiao" customers go by external_id, "pelora" ones by buyer_id or fans_id, and the other
      // types by fans_id. The first match in list order is answered.
      const bool match = type == "fenxiao" ? fan.value("external_id", 0) == id
                         : type == "pelora" ? (fan.value("buyer_id", 0) == id || fan.value("fans_id", 0) == id)
                                            : fan.value("fans_id", 0) == id;
      if (match) return chatData({{"uid", fan.value("uid", "")}});
    }
    return chatError(kNoSuchRecord, "没有这个客户");
  };
}

// Reports the first problem found. The three lists are checked before their entries, because the
// loops below index a const json with [], which needs the key to exist; levelName does the same
// with "seller_levels" at run time.
platform::Result<void> checkCustomers(const nlohmann::json& customers) {
  auto problem = [](const std::string& what) {
    return platform::Error(SampleData::kErrorDomain, 1, "customers.json: " + what);
  };
  for (const char* list : {"profiles", "sellers", "seller_levels"}) {
    if (!customers.contains(list) || !customers[list].is_array()) return problem(std::string("\"") + list + "\" is not a list");
    for (const auto& entry : customers[list]) {
      if (!entry.is_object()) return problem(std::string("an entry of \"") + list + "\" is not an object");
    }
  }
  for (const auto& profile : customers["profiles"]) {
    for (const char* key : {"fans_id", "buyer_id"}) {
      // Both ids must be present as integers, 0 included, since profileOf compares them in every
      // lookup.
      if (!profile.contains(key) || !profile[key].is_number_integer()) return problem(std::string("a profile's \"") + key + "\" is not a whole number");
    }
    for (const char* list : {"tags", "vouchers", "uses"}) {
      // These lists may be absent, as their readers fall back to an empty one, but another type
      // would break the readers.
      if (profile.contains(list) && !profile[list].is_array()) return problem(std::string("a profile's \"") + list + "\" is not a list");
    }
  }
  for (const auto& seller : customers["sellers"]) {
    if (!seller.contains("seller_mzv_id") || !seller["seller_mzv_id"].is_number_integer()) return problem("a seller's \"seller_mzv_id\" is not a whole number");
  }
  return {};
}

}  // namespace localplatform
