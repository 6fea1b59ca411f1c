// The marketing tab's tools and the shop's vouchers: lists by state with page_no/page_size,
// create, update, invalidate, and the editor's option lists. A voucher record is kept as the
// client reads it; its state follows from `status`, `is_expired` and `is_ongoing`.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

#include "local-platform/GatewayMethods.h"

namespace localplatform {

namespace {

using nlohmann::json;

// Returned by updateVoucher and invalidateVoucher when no voucher of the shop has the requested
// group_id.
constexpr int kNoVoucher = 41401;
// Shared by the vouchers, the activities and the word lists for a request refused over its
// contents, including a full word list or an unknown word id.
constexpr int kBadParameter = 41402;

// Gives each failure of checkMarketing the same prefix, so the text names the data at fault as
// well as the broken rule.
platform::Error problem(const std::string& what) {
  return platform::Error(SampleData::kErrorDomain, 1, "marketing.json: " + what);
}

// The shop's own list inside call.data.marketing, not a copy: what a caller changes through it is
// kept. A missing or wrongly typed level is replaced with an empty one first, so a shop without
// vouchers reads as an empty list.
json& vouchersOf(GatewayCall& call) {
  auto& all = call.data.marketing["vouchers"];
  if (!all.is_object()) all = json::object();
  auto& list = all[std::to_string(call.shopId())];
  if (!list.is_array()) list = json::array();
  return list;
}

// Accepts true/false as well as numbers, where any non-zero number is true. A missing key or a
// text, even "1", reads as false.
bool flagAt(const json& voucher, const char* key) {
  auto it = voucher.find(key);
  if (it == voucher.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  return false;
}

// A missing key, a text or a fraction reads as 0, so a voucher without a usable status counts as
// not invalidated.
int numberAt(const json& voucher, const char* key) {
  auto it = voucher.find(key);
  return it != voucher.end() && it->is_number_integer() ? it->get<int>() : 0;
}

// "unstarted", "ongoing" or "finished".
std::string phaseOf(const json& voucher) {
  // Tested before is_ongoing, because invalidateVoucher sets only the status and leaves is_ongoing
  // as it was; in the other order an invalidated voucher would still be listed as ongoing.
  if (flagAt(voucher, "is_expired") || numberAt(voucher, "status") == 1) return "finished";
  return flagAt(voucher, "is_ongoing") ? "ongoing" : "unstarted";
}

// Now in the platform's zone (UTC+8), as the vouchers' dates are written.
std::string nowText() {
  // The eight hours are added to the epoch time and the sum is then broken down as UTC, so the
  // result does not depend on the host's time zone: 20:30 UTC comes out as 04:30 of the next day.
  const std::time_t shanghai = std::time(nullptr) + 8 * 3600;
  std::tm parts{};
  gmtime_r(&shanghai, &parts);
  char buffer[32];
  // Fixed width, zero-padded and largest unit first, so comparing two such texts as strings also
  // orders them in time. addVoucher and rewardPhase rely on this. The text is 16 characters long
  // and stops at the minute.
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M", &parts);
  return buffer;
}

// Filters by phase first and cuts the page afterwards, so total_results counts every match and not
// just the page. With 45 matches and a page_size of 20, page 3 returns 5 vouchers and a total of
// 45. `key` names the list in the reply, which differs between methods.
json listOf(GatewayCall& call, const std::vector<std::string>& phases, const char* key) {
  // Without a value the page holds 20 entries and is the first one; zero or a negative number is
  // raised to 1, which keeps the start index below from going negative.
  const auto size = std::max<std::int64_t>(call.number("page_size").value_or(20), 1);
  const auto page = std::max<std::int64_t>(call.number("page_no").value_or(1), 1);
  json chosen = json::array();
  for (const auto& voucher : vouchersOf(call)) {
    if (std::find(phases.begin(), phases.end(), phaseOf(voucher)) != phases.end()) chosen.push_back(voucher);
  }
  json pageItems = json::array();
  // Pages count from 1: page 2 of size 20 covers indexes 20 to 39. The second bound ends a short
  // last page, and a page past the end stays empty rather than failing.
  for (std::int64_t i = (page - 1) * size; i < page * size && i < static_cast<std::int64_t>(chosen.size()); ++i)
    pageItems.push_back(chosen[static_cast<std::size_t>(i)]);
  return gatewayResponse({{key, pageItems}, {"total_results", chosen.size()}});
}

// Returns a pointer into the stored list, so callers edit the voucher in place. It holds only
// until something is inserted into or erased from that list. Null means the shop has no such
// voucher.
json* voucherWithId(GatewayCall& call, std::int64_t groupId) {
  for (auto& voucher : vouchersOf(call)) {
    if (voucher.value("group_id", 0LL) == groupId) return &voucher;
  }
  return nullptr;
}

// Only the exact text "1" is true; "true" and an empty text both give false.
bool flagParam(GatewayCall& call, const char* name) { return call.param(name) == "1"; }

// The goods and tags a voucher is limited to, from the id texts.
json itemsOf(const std::string& ids, const char* idKey, const char* textKey, const char* prefix) {
  // With the goods' keys and prefix, "12,,34" gives two items, num_iid 12 titled "商品12" and
  // num_iid 34 titled "商品34"; the empty piece between the commas is skipped. The title is made up
  // from the id, as no goods are looked up here.
  json items = json::array();
  std::size_t start = 0;
  while (start < ids.size()) {
    const auto comma = ids.find(',', start);
    const std::string id = ids.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!id.empty()) items.push_back({{idKey, std::atoll(id.c_str())}, {textKey, prefix + id}});
    // No further comma means this was the last piece; going on would compute the next start from
    // npos.
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

// The fields that may change after creation, shared by addVoucher and updateVoucher. Each one is
// overwritten from the request, so an update has to send them all, not just those that differ.
// Value, dates, quota and user level are set in addVoucher alone and survive an update.
void applyChangeable(GatewayCall& call, json& voucher) {
  voucher["range_type"] = call.param("range_type");
  voucher["title"] = call.param("title");
  voucher["total"] = call.param("total");
  voucher["expire_notice"] = flagParam(call, "expire_notice");
  voucher["description"] = call.param("description");
  voucher["is_share"] = flagParam(call, "is_share");
  voucher["mark_tags"] = itemsOf(call.param("mark_tag_ids"), "id", "name", "标签");
  voucher["specify_items"] = itemsOf(call.param("specify_item_ids"), "num_iid", "title", "商品");
  voucher["can_give_friend"] = flagParam(call, "can_give_friend");
  voucher["service_phone"] = call.param("service_phone");
  voucher["weixin_color"] = call.param("weixin_color");
  voucher["weixin_color_rgb"] = call.param("weixin_color_rgb");
}

// Checks the required texts before touching the list, then builds the whole record and stores it,
// so a refused request adds nothing.
json addVoucher(GatewayCall& call) {
  if (call.param("title").empty() || call.param("total").empty() || call.param("start_at").empty() ||
      call.param("end_at").empty())
    return gatewayError(kBadParameter, "参数错误");
  auto& list = vouchersOf(call);
  // The next id is one above the shop's highest, with 300 as the floor: an empty list gives 301,
  // and a highest id of 305 gives 306. Ids are counted per shop, so two shops can hold the same
  // one.
  std::int64_t next = 300;
  for (const auto& voucher : list) next = std::max<std::int64_t>(next, voucher.value("group_id", 0LL));
  ++next;
  // status 0 and is_expired false keep phaseOf from calling the new voucher finished. The stock
  // starts as the total turned into a number, while "total" itself is stored as the text that was
  // sent.
  json voucher = {{"group_id", next}, {"status", 0}, {"stock", std::atoll(call.param("total").c_str())},
                  {"stat_fetch_user_num", 0}, {"stat_fetch_num", 0}, {"stat_use_num", 0}, {"is_expired", false}};
  applyChangeable(call, voucher);
  voucher["is_random"] = flagParam(call, "is_random");
  voucher["value"] = call.param("value");
  voucher["value_random_to"] = call.param("value_random_to");
  // atoi turns an empty text into 0, so a level or quota that is left blank is stored as 0.
  voucher["need_user_level"] = std::atoi(call.param("need_user_level").c_str());
  voucher["quota"] = std::atoi(call.param("quota").c_str());
  voucher["is_at_least"] = flagParam(call, "is_at_least");
  voucher["at_least"] = call.param("at_least");
  voucher["start_at"] = call.param("start_at");
  voucher["end_at"] = call.param("end_at");
  voucher["is_forbid_preference"] = flagParam(call, "is_forbid_preference");
  voucher["is_sync_weixin"] = flagParam(call, "is_sync_weixin");
  voucher["weixin_title"] = call.param("weixin_title");
  voucher["weixin_sub_title"] = call.param("weixin_sub_title");
  // A comparison of texts, which works as long as start_at is written like nowText(): a start of
  // 09:00 against a now of 10:30 on the same day is ongoing. The flag is stored with the voucher,
  // and phaseOf reads it from there.
  voucher["is_ongoing"] = call.param("start_at") <= nowText();
  voucher["fetch_url"] = call.staticBase + "/promocard/" + std::to_string(next);
  // New vouchers go to the front, and the lists keep that order, so the newest comes first on page
  // 1. The list takes a copy, which leaves `voucher` usable for the reply.
  list.insert(list.begin(), voucher);
  return gatewayResponse({{"promocard", voucher}});
}

// Edits the stored voucher through the pointer, so nothing has to be written back. Both checks
// come before the first change. A request without a group_id looks for id 0, which addVoucher does
// not hand out.
json updateVoucher(GatewayCall& call) {
  json* voucher = voucherWithId(call, call.number("group_id").value_or(0));
  if (!voucher) return gatewayError(kNoVoucher, "没有这张优惠券");
  if (call.param("title").empty()) return gatewayError(kBadParameter, "参数错误");
  applyChangeable(call, *voucher);
  return gatewayResponse({{"is_success", true}});
}

// The voucher is kept, not removed: with status 1 phaseOf reports it as finished, so it moves to
// the finished list. Repeating the call succeeds again and changes nothing.
json invalidateVoucher(GatewayCall& call) {
  json* voucher = voucherWithId(call, call.number("group_id").value_or(0));
  if (!voucher) return gatewayError(kNoVoucher, "没有这张优惠券");
  (*voucher)["status"] = 1;
  return gatewayResponse({{"is_success", true}});
}

// --- full-cut activities: kept per shop under "rewards", the state from the dates; the shop's
// ongoing gifts under "presents".

constexpr int kNoActivity = 41411;

// Same contract as vouchersOf: a reference to the stored list, with missing levels created on the
// way.
json& rewardsOf(GatewayCall& call) {
  auto& all = call.data.marketing["rewards"];
  if (!all.is_object()) all = json::object();
  auto& list = all[std::to_string(call.shopId())];
  if (!list.is_array()) list = json::array();
  return list;
}

// Works from the dates at each call, so an activity moves from one list to the next as time passes
// without being written to.
std::string rewardPhase(const json& reward) {
  const std::string now = nowText();
  // Cutting to 16 characters drops the seconds so that both sides have nowText()'s form. The end
  // minute itself already counts as finished: an end of 10:30:59 is over at 10:30. A missing
  // end_at is an empty text, which sorts before every time and so also gives "finished".
  if (reward.value("end_at", std::string()).substr(0, 16) <= now) return "finished";
  return reward.value("start_at", std::string()).substr(0, 16) <= now ? "ongoing" : "unstarted";
}

// Pages the same way as listOf, but for a single phase and with the phase worked out from the
// dates.
json rewardList(GatewayCall& call, const std::string& phase) {
  const auto size = std::max<std::int64_t>(call.number("page_size").value_or(20), 1);
  const auto page = std::max<std::int64_t>(call.number("page_no").value_or(1), 1);
  json chosen = json::array();
  for (const auto& reward : rewardsOf(call))
    if (rewardPhase(reward) == phase) chosen.push_back(reward);
  json pageItems = json::array();
  for (std::int64_t i = (page - 1) * size; i < page * size && i < static_cast<std::int64_t>(chosen.size()); ++i)
    pageItems.push_back(chosen[static_cast<std::size_t>(i)]);
  return gatewayResponse({{"rewards", pageItems}, {"total_results", chosen.size()}});
}

// Points into the stored list, under the same limits as voucherWithId: inserting or erasing an
// activity makes the pointer stale.
json* rewardWithId(GatewayCall& call, std::int64_t id) {
  for (auto& reward : rewardsOf(call))
    if (reward.value("activity_id", 0LL) == id) return &reward;
  return nullptr;
}

// Unlike itemsOf, this keeps empty pieces: "a;" gives "a" and "", and an empty text gives one
// empty piece. tiersOf depends on that to notice a missing field or a stray separator.
std::vector<std::string> splitText(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // `<=` rather than `<`, so that a separator at the very end still yields the empty piece after
  // it.
  while (start <= text.size()) {
    const auto end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

// The tier text "100.00,10.00,0,0,0,0;..." back to tier objects; nothing for a malformed text.
std::optional<json> tiersOf(GatewayCall& call, const std::string& text) {
  // "100.00,10.00,1,5,301,0" becomes a tier that is reached at 100.00, takes off 10.00, has free
  // postage, gives 5 points and names voucher 301 and gift 0.
  json tiers = json::array();
  for (const auto& part : splitText(text, ';')) {
    const auto fields = splitText(part, ',');
    // One bad tier rejects the whole text, so an activity is not saved with part of its rules. An
    // empty text also fails here, since it splits into a single field.
    if (fields.size() != 6) return std::nullopt;
    for (const auto& field : fields)
      if (field.empty() || field.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
    const auto voucherId = std::atoll(fields[4].c_str());
    const auto giftId = std::atoll(fields[5].c_str());
    // The titles are copied into the tier when the activity is saved, so a later rename of the
    // voucher does not show up in it. An id that matches nothing leaves its title empty and is not
    // an error.
    std::string voucherTitle, giftTitle;
    if (const json* voucher = voucherWithId(call, voucherId)) voucherTitle = voucher->value("title", std::string());
    for (const auto& gift : call.data.marketing["presents"].value(std::to_string(call.shopId()), json::array()))
      if (gift.value("present_id", 0LL) == giftId) giftTitle = gift.value("title", std::string());
    // The two amounts stay as the texts that were sent, which keeps "100.00" with its decimals;
    // points and ids become numbers.
    tiers.push_back({{"reach_amount", fields[0]},
                     {"return_amount", fields[1]},
                     {"is_postage_free", fields[2] == "1"},
                     {"give_point", std::atoll(fields[3].c_str())},
                     {"coupon_group_id", voucherId},
                     {"coupon_title", voucherTitle},
                     {"present_id", giftId},
                     {"present_title", giftTitle}});
  }
  return tiers;
}

// Serves both add and update: a non-empty activity_id makes it an update. All checks run before
// the first field is written, so a refused request leaves existing activities as they were and
// adds none.
json saveReward(GatewayCall& call) {
  const bool update = call.param("activity_id") != "";
  json* reward = nullptr;
  if (update) {
    // The pointer is still good when the fields are written below, because tiersOf does not touch
    // the activities and the insert further down runs only for an add.
    reward = rewardWithId(call, call.number("activity_id").value_or(0));
    if (!reward) return gatewayError(kNoActivity, "没有这个活动");
  }
  if (call.param("title").empty() || call.param("start_at").empty() || call.param("end_at").empty())
    return gatewayError(kBadParameter, "参数错误");
  const auto tiers = tiersOf(call, call.param("preference_rules"));
  if (!tiers || tiers->empty()) return gatewayError(kBadParameter, "优惠规则格式错误");
  const std::string range = call.param("range_type");
  if (range != "ALL" && range != "PART") return gatewayError(kBadParameter, "参数错误");
  if (!update) {
    auto& list = rewardsOf(call);
    // Numbered like the vouchers but from a floor of 500: the first activity of a shop gets 501.
    std::int64_t next = 500;
    for (const auto& kept : list) next = std::max<std::int64_t>(next, kept.value("activity_id", 0LL));
    // nowText() ends at the minute, so ":00" is added to give "created" its seconds.
    list.insert(list.begin(), json{{"activity_id", next + 1}, {"created", nowText() + ":00"}});
    // Taken after the insert, which may move the elements of the list.
    reward = &list.front();
  }
  (*reward)["title"] = call.param("title");
  (*reward)["start_at"] = call.param("start_at");
  (*reward)["end_at"] = call.param("end_at");
  (*reward)["preference_type"] = call.param("preference_type");
  (*reward)["range_type"] = range;
  (*reward)["preference_rules"] = *tiers;
  (*reward)["specify_items"] = range == "PART" ? itemsOf(call.param("specify_item_ids"), "num_iid", "title", "商品")
                                               : json::array();
  return gatewayResponse({{"is_success", true}});
}

// --- gift, peer-pay and wish: per shop under "trading", one record per tool ("gift", "peerpay",
// "wish") holding the switch, the two word lists with their limits and the page look ("look").
struct TradingLists {
  // The words of the side that starts it: giver, buyer or wisher.
  const char* first;
  // The words of the other side: the receiver for a gift, the payer for the other two.
  const char* second;
};

// Any name other than "gift" and "peerpay" is treated as "wish".
TradingLists listsOf(const std::string& tool) {
  if (tool == "gift") return {"giver_words", "receiver_words"};
  if (tool == "peerpay") return {"buyer_words", "payer_words"};
  return {"wisher_words", "payer_words"};
}

// Maps the object in a method's name to the list it works on: for "gift", "receiverword" gives
// "receiver_words".
std::string listOfWordObject(const std::string& tool, const std::string& object) {
  const auto lists = listsOf(tool);
  const bool first = object == "giverword" || object == "buyerword" || object == "wisherword";
  return first ? lists.first : lists.second;
}

// Returns the stored record with its gaps filled, so the handlers can use the lists, limits,
// switch and look without checking for them. Values that already have the right type are left
// alone.
json& tradingOf(GatewayCall& call, const std::string& tool) {
  auto& all = call.data.marketing["trading"];
  if (!all.is_object()) all = json::object();
  auto& shop = all[std::to_string(call.shopId())];
  if (!shop.is_object()) shop = json::object();
  auto& record = shop[tool];
  if (!record.is_object()) record = json::object();
  const auto lists = listsOf(tool);
  for (const char* list : {lists.first, lists.second}) {
    if (!record[list].is_array()) record[list] = json::array();
    // Drops the plural "s" to form the limit's key: "giver_words" becomes "giver_word_limit". The
    // add method builds the key in the same way, so the two have to change together.
    const std::string limit = std::string(list).substr(0, std::string(list).size() - 1) + "_limit";
    if (!record[limit].is_number_integer()) record[limit] = 10;
  }
  if (!record["is_enable"].is_boolean()) record["is_enable"] = false;
  // Only the wish record carries this flag.
  if (tool == "wish" && !record["has_permission"].is_boolean()) record["has_permission"] = true;
  if (!record["look"].is_object())
    record["look"] = {{"text_color", "#505050"}, {"background_img", ""}, {"background_img_thumb", ""}};
  return record;
}

// One above the highest id in both lists together: with 1 and 2 in the first and 3 in the second,
// the next is 4. Ids that are unique across the lists let the gift's update find a word by id
// alone. The record has to come from tradingOf, because reading a missing key of a const json is
// undefined.
std::int64_t nextWordId(const json& record, const std::string& tool) {
  std::int64_t highest = 0;
  const auto lists = listsOf(tool);
  for (const char* list : {lists.first, lists.second})
    for (const auto& word : record[list]) highest = std::max(highest, word.value("id", std::int64_t{0}));
  return highest + 1;
}

// Registers the same set of methods for each tool. The handlers run long after these loops have
// ended, so they capture the tool, switch value and list names by value.
void addTradingMethods(GatewayMethods& methods) {
  for (const std::string tool : {"gift", "peerpay", "wish"}) {
    const std::string prefix = "mzv.trading." + tool;
    methods[prefix + ".setting/1.0.0/get"] = [tool](GatewayCall& call) {
      // A copy on purpose: the look is taken out of the reply only, and the stored record keeps it
      // for the setting.show methods.
      json record = tradingOf(call, tool);
      record.erase("look");
      return gatewayResponse(record);
    };
    for (const bool on : {true, false}) {
      methods[prefix + (on ? "/1.0.0/enable" : "/1.0.0/disable")] = [tool, on](GatewayCall& call) {
        tradingOf(call, tool)["is_enable"] = on;
        return gatewayResponse({{"is_success", true}});
      };
    }
    methods[prefix + ".setting.show/1.0.0/get"] = [tool](GatewayCall& call) {
      return gatewayResponse(tradingOf(call, tool)["look"]);
    };
    methods[prefix + ".setting.show/1.0.0/update"] = [tool](GatewayCall& call) {
      auto& look = tradingOf(call, tool)["look"];
      // A field that is not sent keeps its value, unlike a voucher update, which overwrites all
      // its changeable fields.
      if (call.request.params.count("text_color")) look["text_color"] = call.param("text_color");
      if (call.request.params.count("background_img")) {
        const auto cover = call.param("background_img");
        if (cover.empty()) return gatewayError(kBadParameter, "封面不能为空");
        look["background_img"] = cover;
        // The thumbnail address is derived from the cover, so both change together: "a.jpg" gives
        // "a.jpg!160x160.jpg".
        look["background_img_thumb"] = cover + "!160x160.jpg";
      }
      return gatewayResponse({{"is_success", true}});
    };
    const std::vector<std::string> objects = tool == "gift"      ? std::vector<std::string>{"giverword", "receiverword"}
                                             : tool == "peerpay" ? std::vector<std::string>{"buyerword", "payerword"}
                                                                 : std::vector<std::string>{"wisherword", "payerword"};
    for (const auto& object : objects) {
      const std::string list = listOfWordObject(tool, object);
      const std::string method = prefix + ".setting." + object + "/1.0.0/";
      methods[method + "add"] = [tool, list](GatewayCall& call) {
        auto& record = tradingOf(call, tool);
        const auto text = call.param("text");
        if (text.empty()) return gatewayError(kBadParameter, "内容不能为空");
        const auto limit = record.value(list.substr(0, list.size() - 1) + "_limit", 0);
        // With a limit of 10 the tenth word is still accepted, as nine are stored at that point,
        // and the eleventh is refused.
        if (static_cast<int>(record[list].size()) >= limit) return gatewayError(kBadParameter, "超过了限制");
        json word = {{"id", nextWordId(record, tool)}, {"text", text}, {"nickname", call.param("nickname")}};
        record[list].push_back(word);
        return gatewayResponse(word);
      };
      methods[method + "delete"] = [tool, list](GatewayCall& call) {
        const auto id = call.number("id").value_or(0);
        auto& words = tradingOf(call, tool)[list];
        const auto before = words.size();
        words.erase(std::remove_if(words.begin(), words.end(),
                                   [&](const json& word) { return word.value("id", std::int64_t{0}) == id; }),
                    words.end());
        // An unknown id is answered with is_success false rather than an error; the change in size
        // tells whether a word was removed.
        return gatewayResponse({{"is_success", words.size() != before}});
      };
      // The gift has one word-update method, the giverword one: it changes a word of either list by
      // its id (the ids run across both lists), and there is no receiverword update.
      if (tool == "gift" && object == "receiverword") continue;
      // For the gift this is both lists, so its single update method reaches a receiver's word
      // too; the other tools search only the list the method is named after.
      const std::vector<std::string> updated = tool == "gift"
                                                   ? std::vector<std::string>{listsOf(tool).first, listsOf(tool).second}
                                                   : std::vector<std::string>{list};
      methods[method + "update"] = [tool, updated](GatewayCall& call) {
        const auto id = call.number("id").value_or(0);
        for (const auto& name : updated) {
          // `word` refers to the stored entry, so the assignments below are kept. The search ends
          // at the first match.
          for (auto& word : tradingOf(call, tool)[name]) {
            if (word.value("id", std::int64_t{0}) != id) continue;
            word["text"] = call.param("text");
            word["nickname"] = call.param("nickname");
            return gatewayResponse(word);
          }
        }
        return gatewayError(kBadParameter, "没有这条话术");
      };
    }
  }
}

}  // namespace

// Checks the shapes that the handlers use without checking again, and stops at the first problem.
platform::Result<void> checkMarketing(const nlohmann::json& marketing) {
  if (!marketing.contains("tools") || !marketing["tools"].is_array()) return problem("\"tools\" is not a list");
  for (const auto& tool : marketing["tools"]) {
    for (const char* key : {"tool_title", "tool_type", "tool_parameter"}) {
      // is_object() has to come first: the lookups after it are meant for objects, and a const
      // json that is not one throws on a key.
      if (!tool.is_object() || !tool.contains(key) || !tool[key].is_string())
        return problem(std::string("a tool without the text \"") + key + "\"");
    }
  }
  if (!marketing.contains("options") || !marketing["options"].is_object()) return problem("\"options\" is not an object");
  for (const char* list : {"quotas", "user_levels", "range_types", "colors", "tags"}) {
    if (!marketing["options"].contains(list) || !marketing["options"][list].is_array())
      return problem(std::string("option list \"") + list + "\" is missing");
  }
  if (!marketing.contains("vouchers") || !marketing["vouchers"].is_object()) return problem("\"vouchers\" is not an object");
  for (const char* key : {"rewards", "presents"}) {
    if (!marketing.contains(key)) continue;
    if (!marketing[key].is_object()) return problem(std::string("\"") + key + "\" is not an object");
    for (const auto& [shop, list] : marketing[key].items())
      if (!list.is_array()) return problem(std::string(key) + " of shop " + shop + " are not a list");
  }
  // Optional, because tradingOf creates whatever is missing. A shop's entry of another type is
  // reported here, where tradingOf would silently replace it.
  if (marketing.contains("trading")) {
    if (!marketing["trading"].is_object()) return problem("\"trading\" is not an object");
    for (const auto& [shop, tools] : marketing["trading"].items())
      if (!tools.is_object()) return problem("the gift, peer-pay and wish records of shop " + shop + " are not an object");
  }
  for (const auto& [shop, list] : marketing["vouchers"].items()) {
    if (!list.is_array()) return problem("the vouchers of shop " + shop + " are not a list");
    for (const auto& voucher : list) {
      // voucherWithId and addVoucher read group_id as a number, and json's value() throws on a
      // text, so a wrong type has to be caught before any request.
      if (!voucher.is_object() || !voucher.contains("group_id") || !voucher["group_id"].is_number_integer())
        return problem("a voucher of shop " + shop + " without a whole-number group_id");
    }
  }
  return platform::success();
}

// Fills the table that maps a full method name, with its version and verb, to its handler. An
// entry already there under the same name is replaced.
void addMarketingMethods(GatewayMethods& methods) {
  methods["xsm.shop.marketingtools/1.0.0/get"] = [](GatewayCall& call) {
    return gatewayResponse({{"marketingtools", toolPagesOn(call.webBase, call.data.marketing["tools"])}});
  };
  methods["mzv.ump.promocard.selections/1.0.0/get"] = [](GatewayCall& call) {
    return gatewayResponse(call.data.marketing["options"]);
  };
  // The one list that spans two phases; it also answers under "coupons" where the paged lists
  // below use "promocards".
  methods["mzv.ump.coupons.unfinished/1.0.0/all"] = [](GatewayCall& call) {
    return listOf(call, {"unstarted", "ongoing"}, "coupons");
  };
  methods["mzv.ump.promocards.unstarted/1.0.0/get"] = [](GatewayCall& call) {
    return listOf(call, {"unstarted"}, "promocards");
  };
  methods["mzv.ump.promocards.ongoing/1.0.0/get"] = [](GatewayCall& call) {
    return listOf(call, {"ongoing"}, "promocards");
  };
  methods["mzv.ump.promocards.finished/1.0.0/get"] = [](GatewayCall& call) {
    return listOf(call, {"finished"}, "promocards");
  };
  methods["mzv.ump.promocard/1.0.0/add"] = addVoucher;
  methods["mzv.ump.promocard/1.0.0/update"] = updateVoucher;
  methods["mzv.ump.promocard/1.0.0/invalidate"] = invalidateVoucher;
  // The same function under both names: the activity_id in the request, not the method called,
  // decides between a new activity and a change.
  methods["mzv.ump.reward/1.0.0/add"] = saveReward;
  methods["mzv.ump.reward/1.0.0/update"] = saveReward;
  methods["mzv.ump.reward/1.0.0/get"] = [](GatewayCall& call) {
    const json* reward = rewardWithId(call, call.number("activity_id").value_or(0));
    if (!reward) return gatewayError(kNoActivity, "没有这个活动");
    return gatewayResponse({{"reward", *reward}});
  };
  methods["mzv.ump.reward/1.0.0/delete"] = [](GatewayCall& call) {
    auto& list = rewardsOf(call);
    const auto id = call.number("activity_id").value_or(0);
    const auto before = list.size();
    // remove_if moves the kept activities forward in their order, and erase then cuts off the
    // rest. The size from before shows whether anything matched; here no match is an error, unlike
    // the deletion of a word.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const json& reward) { return reward.value("activity_id", 0LL) == id; }),
               list.end());
    if (list.size() == before) return gatewayError(kNoActivity, "没有这个活动");
    return gatewayResponse({{"is_success", true}});
  };
  methods["mzv.ump.rewards.unstarted/1.0.0/get"] = [](GatewayCall& call) { return rewardList(call, "unstarted"); };
  methods["mzv.ump.rewards.ongoing/1.0.0/get"] = [](GatewayCall& call) { return rewardList(call, "ongoing"); };
  methods["mzv.ump.rewards.finished/1.0.0/get"] = [](GatewayCall& call) { return rewardList(call, "finished"); };
  methods["mzv.ump.presents.ongoing/1.0.0/all"] = [](GatewayCall& call) {
    return gatewayResponse(
        {{"presents", call.data.marketing["presents"].value(std::to_string(call.shopId()), json::array())}});
  };
  addTradingMethods(methods);
}

}  // namespace localplatform
