// The shop's user levels and one customer's points. A user level is a free member card: the
// level list is the goods sample's "member_levels" (which the purchase rights read too), a normal
// card added by the card method becomes a level as well, and setting a customer's level writes
// the profile's "level". Points live in the profiles of customers.json ("points" and, newest
// first, "point_details"); giving or taking changes both.
#include <algorithm>
#include <ctime>

#include "local-platform/DataReaders.h"
#include "local-platform/GatewayMethods.h"

namespace localplatform {

namespace {

using nlohmann::json;

// Error codes of the level and points calls; a customer who is not found answers kNoSuchRecord
// instead.
constexpr int kNoLevel = 43301;
constexpr int kBadParameter = 43302;
constexpr int kTooFewPoints = 43303;

// Buyer ids may arrive negative: -7 and 7 name the same buyer.
std::int64_t magnitude(std::int64_t id) { return id < 0 ? -id : id; }

// Gives 0 for a missing key and also for a value that is not an integer, where value() would throw
// on text. Callers therefore can't tell a stored 0 from an absent one.
std::int64_t whole(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

// The profile of a buyer id (by magnitude) when `buyer` is not 0, else of a fans id.
json* profileFor(SampleData& data, std::int64_t fansId, std::int64_t buyer) {
  // A fans id of 0 must not match, because whole() also gives 0 for a profile without the field
  // and the first such profile would be taken. The result points into the sample data, so callers
  // write through it.
  for (auto& profile : data.customers["profiles"]) {
    const bool match = buyer != 0 ? whole(profile, "buyer_id") == magnitude(buyer) : (fansId != 0 && whole(profile, "fans_id") == fansId);
    if (match) return &profile;
  }
  return nullptr;
}

// With neither id given, both are 0 and the answer is a null pointer, which each caller turns into
// its "no such customer" error.
json* profileOf(GatewayCall& call) { return profileFor(call.data, call.number("fans_id").value_or(0), call.number("buyer_id").value_or(0)); }

// Local time of the machine, as text such as "2024-01-31 08:05:00".
std::string now() {
  const std::time_t t = std::time(nullptr);
  std::tm parts{};
  localtime_r(&t, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// Creates the list when it is missing, and returns a reference, so an added level is seen by every
// later reader of the goods sample.
json& levelsOf(SampleData& data) {
  auto& levels = data.goods["member_levels"];
  if (!levels.is_array()) levels = json::array();
  return levels;
}

// Keeps the levels in list order: by level number, a new one after those of the same number.
void addLevel(SampleData& data, json level) {
  auto& levels = levelsOf(data);
  const auto number = whole(level, "level_num");
  // Stops at the first greater number: into 1, 10, 20 a new 10 goes after the old 10 and before
  // 20. This keeps the order only if the list is already sorted.
  const auto at = std::find_if(levels.begin(), levels.end(), [&](const json& l) { return whole(l, "level_num") > number; });
  levels.insert(at, std::move(level));
}

// Finds the level first, then the customer, and writes last, so a refused call leaves the profile
// as it was. user_id wins over buyer_id when both are sent, and it is matched against the
// profile's fans_id. The level's name is copied into the profile beside its id.
json setFansLevel(GatewayCall& call) {
  const auto levelId = call.number("level_id");
  if (!levelId) return gatewayError(kBadParameter, "缺少参数 level_id");
  const auto& levels = levelsOf(call.data);
  const auto level = std::find_if(levels.begin(), levels.end(), [&](const json& l) { return whole(l, "membercard_id") == *levelId; });
  if (level == levels.end()) return gatewayError(kNoLevel, "等级不存在");
  json* profile = nullptr;
  if (call.has("user_id")) {
    const auto fan = call.number("user_id").value_or(0);
    if (fan == 0) return gatewayError(kBadParameter, "参数错误: user_id");
    profile = profileFor(call.data, fan, 0);
  } else if (call.has("buyer_id")) {
    const auto buyer = call.number("buyer_id").value_or(0);
    // A 0 must be refused here, since profileFor takes buyer 0 to mean a search by fans id.
    if (buyer == 0) return gatewayError(kBadParameter, "参数错误: buyer_id");
    profile = profileFor(call.data, 0, buyer);
  } else {
    return gatewayError(kBadParameter, "缺少参数 user_id 或 buyer_id");
  }
  if (!profile) return gatewayError(kNoSuchRecord, "没有这个客户");
  (*profile)["level"] = {{"level_id", *levelId}, {"level_name", textAt(*level, "name")}};
  return gatewayResponse({{"is_success", true}});
}

json readPoints(GatewayCall& call) {
  json* profile = profileOf(call);
  if (!profile) return gatewayError(kNoSuchRecord, "没有这个客户");
  return gatewayResponse({{"point", whole(*profile, "points")}});
}

// Gives points for a positive amount and takes them for a negative one. All checks come before the
// first write, so the balance and its list of changes are either both updated or both untouched.
json givePoints(GatewayCall& call) {
  const auto amount = call.number("amount");
  if (!amount) return gatewayError(kBadParameter, "参数错误: amount");
  // The parameter must be sent but may be empty; an empty one gets a standard text below.
  if (!call.has("reason")) return gatewayError(kBadParameter, "缺少参数 reason");
  json* profile = profileOf(call);
  if (!profile) return gatewayError(kNoSuchRecord, "没有这个客户");
  const auto before = whole(*profile, "points");
  // Taking may empty the balance but not go below 0: from 50 points, -50 leaves 0 and -80 is
  // refused.
  if (*amount < 0 && before < -*amount) return gatewayError(kTooFewPoints, "客户积分不足");
  // Compared by subtraction because the sum itself could overflow, which is undefined for signed
  // integers.
  if (*amount > 0 && before > INT64_MAX - *amount) return gatewayError(kBadParameter, "积分超出上限");
  (*profile)["points"] = before + *amount;
  std::string reason = call.param("reason");
  if (reason.empty()) reason = *amount >= 0 ? "商家发放积分" : "商家扣除积分";
  auto& details = (*profile)["point_details"];
  // A profile without earlier changes gets its list here. New entries go in at the front, which
  // pointDetails relies on to page from the newest.
  if (!details.is_array()) details = json::array();
  details.insert(details.begin(), json{{"description", reason},
                                       {"amount", *amount},
                                       {"operator", textAt(at(call.data.account, "account"), "nick_name")},
                                       {"created_time", now()}});
  return gatewayResponse({{"is_success", true}});
}

// Paging outside the limits is an error here, not pulled into range. total_results counts all
// changes, so a page past the end is empty but still tells the total.
json pointDetails(GatewayCall& call) {
  json* profile = profileOf(call);
  if (!profile) return gatewayError(kNoSuchRecord, "没有这个客户");
  const auto page = call.number("page_no").value_or(1);
  const auto size = call.number("page_size").value_or(20);
  if (page < 1 || size < 1 || size > 100) return gatewayError(kBadParameter, "分页参数错误");
  const json all = profile->value("point_details", json::array());
  json details = json::array();
  // With 45 changes and a size of 20, page 2 gives entries 20 to 39 and page 3 gives 40 to 44.
  for (auto i = (page - 1) * size; i < page * size && i < static_cast<std::int64_t>(all.size()); ++i) details.push_back(all[static_cast<std::size_t>(i)]);
  return gatewayResponse({{"details", details}, {"total_results", all.size()}});
}

}  // namespace

// Must run after the card method is registered, since it keeps the method found at that moment and
// puts its own wrapper in its place.
void addCustomerLevelMethods(GatewayMethods& methods) {
  // A normal card is a user level: the card method adds it, and it joins the level list.
  auto addCard = methods["mzv.membercard/1.0.0/add"];
  methods["mzv.membercard/1.0.0/add"] = [addCard](GatewayCall& call) {
    // [] above yields an empty method when none was registered, and calling that would fail.
    if (!addCard) return gatewayError(40004, "mzv.membercard/1.0.0/add");
    json reply = addCard(call);
    const auto& response = at(reply, "response");
    // A missing type counts as 1, a normal card.
    const bool normal = call.number("membercard_type").value_or(1) == 1;
    // The level is added only after the card method reports success, because its new card id
    // becomes the level's id. The reply goes back unchanged either way.
    if (normal && response.is_object() && response.value("is_success", false)) {
      addLevel(call.data, {{"membercard_id", whole(response, "membercard_id")},
                           {"name", call.param("name")},
                           {"level_num", call.number("level_num").value_or(10)}});
    }
    return reply;
  };
  methods["mzv.membercard.fanslevel/1.0.0/set"] = setFansLevel;
  methods["mzv.crm.point.user/1.0.0/get"] = readPoints;
  methods["mzv.crm.point.user/1.0.0/give"] = givePoints;
  methods["mzv.crm.point.user.details/1.0.0/get"] = pointDetails;
}

// Reports the first problem found. Points and their changes may be absent, but when present they
// must have the types that the calls above read and page through.
platform::Result<void> checkCustomerPoints(const nlohmann::json& customers) {
  auto problem = [](const std::string& what) { return platform::Error(SampleData::kErrorDomain, 1, "customers.json: " + what); };
  for (const auto& profile : customers.value("profiles", json::array())) {
    if (!profile.is_object()) continue;
    if (profile.contains("points") && !profile["points"].is_number_integer()) return problem("a profile's \"points\" is not a whole number");
    if (!profile.contains("point_details")) continue;
    if (!profile["point_details"].is_array()) return problem("a profile's \"point_details\" is not a list");
    for (const auto& change : profile["point_details"]) {
      // value() gives null for a missing key, so an absent field is refused like one of the wrong
      // type.
      if (!change.is_object() || !change.value("amount", json()).is_number_integer()) return problem("a change of points without a whole \"amount\"");
      for (const char* key : {"description", "operator", "created_time"}) {
        if (!change.value(key, json()).is_string()) return problem(std::string("a change of points without the text \"") + key + "\"");
      }
    }
  }
  return {};
}

}  // namespace localplatform
