// The shop's goods: lists by state (on sale, sold out, in the warehouse) in pages, one item in full,
// adding, changing, listing, delisting and deleting one item or several, the goods groups and the
// goods in them, and what the goods form reads besides: categories, freight templates, member
// levels and customer tags (purchase rights), short links.
//
// An item record is kept in the form the client reads in full, with "tag_ids" (its groups) instead
// of "item_tags" and picture addresses relative to the static-file host; the list form, the groups
// and the addresses are made when the item is answered. A change lasts for the run.
#include <algorithm>
#include <set>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <tuple>
#include <variant>

#include "local-platform/DataReaders.h"
#include "local-platform/GatewayMethods.h"
#include "local-platform/ReadJson.h"

namespace localplatform {

namespace {

using nlohmann::json;

// The four refusals of this area: an unknown item, an action the rules forbid (a taken group name,
// a system group, delisting a supplier's item), a parameter that can't be used, and an unknown
// group.
constexpr int kNoItem = 41501;
constexpr int kRefused = 41502;
constexpr int kBadParameter = 41503;
constexpr int kNoGroup = 41504;

// Used when a request sends no page size.
constexpr std::int64_t kPageSize = 20;

platform::Error problem(const std::string& what) {
  return platform::Error(SampleData::kErrorDomain, 1, "goods.json: " + what);
}

// A price or fee: an amount that is not below zero.
std::optional<double> price(const std::string& text) {
  auto value = amount(text);
  if (!value || *value < 0) return std::nullopt;
  return value;
}

// Anything but a whole number reads as 0, so a missing field and a text such as "5" look the same
// as a stored 0. Lookups by id rely on records holding real numbers.
std::int64_t wholeAt(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

// A stored 1 or "true" reads as false; the field has to be a JSON boolean.
bool flagAt(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

std::optional<std::int64_t> whole(const std::string& text) {
  // strtoll would turn an empty text into 0 with its end at the text's end, which the test below
  // would accept.
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would
  // otherwise refuse a good number.
  errno = 0;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (end != text.c_str() + text.size() || errno == ERANGE) return std::nullopt;
  return value;
}

// "1,2,3": every piece must be a whole number; nothing when one is not.
std::optional<std::vector<std::int64_t>> idList(const std::string& text) {
  // Empty pieces are skipped: "3,,5" gives 3 and 5, and "" gives an empty list rather than
  // nullopt. A caller that needs at least one id checks for that itself.
  std::vector<std::int64_t> out;
  std::size_t start = 0;
  // For "1,2" the start goes 0, 2, 4 and the loop ends past the size of 3. The last piece has no
  // comma, so its end is taken as the text's size.
  while (start <= text.size()) {
    const auto comma = std::min(text.find(',', start), text.size());
    const std::string piece = text.substr(start, comma - start);
    if (!piece.empty()) {
      auto id = whole(piece);
      if (!id) return std::nullopt;
      out.push_back(*id);
    }
    start = comma + 1;
  }
  return out;
}

// Local time in fixed-width fields from year to second, so comparing two such texts compares their
// times; groupPage sorts groups that way.
std::string now() {
  const std::time_t t = std::time(nullptr);
  std::tm parts{};
  localtime_r(&t, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

bool truthy(const std::string& text) { return text == "1" || text == "true"; }

json& shopOf(GatewayCall& call) {
  // Creates the shop's record on first use and gives it both lists, so a shop without data answers
  // empty pages instead of failing. The reference points into the run's data, and changes through
  // it last.
  auto& shop = call.data.goods["shops"][std::to_string(call.shopId())];
  if (!shop.is_object()) shop = json::object();
  if (!shop["items"].is_array()) shop["items"] = json::array();
  if (!shop["tags"].is_array()) shop["tags"] = json::array();
  return shop;
}

json& itemsOf(GatewayCall& call) { return shopOf(call)["items"]; }
json& tagsOf(GatewayCall& call) { return shopOf(call)["tags"]; }

// Searches the shop of the call, not all shops. The pointer leads into the items array, so it
// holds until an item is added or removed.
json* itemOf(GatewayCall& call, std::int64_t id) {
  for (auto& item : itemsOf(call)) {
    if (wholeAt(item, "num_iid") == id) return &item;
  }
  return nullptr;
}

json* tagOf(GatewayCall& call, std::int64_t id) {
  for (auto& tag : tagsOf(call)) {
    if (wholeAt(tag, "id") == id) return &tag;
  }
  return nullptr;
}

bool inGroup(const json& item, std::int64_t tagId) {
  // The conditional yields a json value, so the list is copied and the reference keeps that copy
  // alive through the search. An item without "tag_ids" is in no group.
  const auto& ids = item.contains("tag_ids") ? item["tag_ids"] : json::array();
  return std::any_of(ids.begin(), ids.end(), [&](const json& id) { return id == tagId; });
}

// A system group marked "holds_all" (the latest goods) holds every item of the shop; any other
// group holds the items that name it.
bool holdsAll(const json& tag) { return tag.value("holds_all", false) == true; }
// Groups are tested through this overload where the record is at hand, because the id alone can't
// tell that a group holds everything.
bool inGroup(const json& item, const json& tag) { return holdsAll(tag) || inGroup(item, wholeAt(tag, "id")); }

// A group as the client reads it, with the number of goods in it (and a system group's description).
json shownTag(GatewayCall& call, const json& tag) {
  const std::int64_t id = wholeAt(tag, "id");
  std::int64_t count = 0;
  // The number is counted anew for each answer, so adding, deleting or regrouping goods needs no
  // counter kept in step. The cost is one pass over the shop's items per group shown.
  for (const auto& item : itemsOf(call)) count += inGroup(item, tag) ? 1 : 0;
  const std::string page = call.webBase + "/v2/showcase/tag?tag_id=" + std::to_string(id);
  json shown = {{"id", id},          {"name", textAt(tag, "name")}, {"created", textAt(tag, "created")},
                {"tag_url", page},   {"share_url", page},           {"item_num", count},
                {"type", wholeAt(tag, "type")}};
  if (tag.contains("desc")) shown["desc"] = textAt(tag, "desc");
  return shown;
}

// The item in full (what "mzv.item/1.0.0/get" answers), addresses made absolute and groups named.
json fullItem(GatewayCall& call, const json& record) {
  // Works on a copy: the stored record keeps its relative addresses and "tag_ids", which later
  // calls need.
  json item = record;
  item.erase("tag_ids");
  json tags = json::array();
  // Goes by the ids the item names, so an id without a group is left out, and a group that holds
  // everything appears just when the item names it.
  for (const auto& id : record.value("tag_ids", json::array())) {
    if (const json* tag = id.is_number_integer() ? tagOf(call, id.get<std::int64_t>()) : nullptr) {
      tags.push_back(shownTag(call, *tag));
    }
  }
  item["item_tags"] = std::move(tags);
  for (auto& picture : item["item_imgs"]) {
    for (const char* key : {"url", "thumbnail"}) picture[key] = absolute(call.staticBase, textAt(picture, key));
  }
  const std::string page = call.webBase + "/v2/showcase/goods?num_iid=" + std::to_string(wholeAt(record, "num_iid"));
  item["detail_url"] = page;
  item["share_url"] = page;
  // Read after the loop above, so the cover addresses taken from the first picture are absolute
  // already. An item without pictures gets empty texts.
  const json& pictures = item["item_imgs"];
  item["pic_url"] = pictures.empty() ? std::string() : textAt(pictures.front(), "url");
  item["pic_thumb_url"] = pictures.empty() ? std::string() : textAt(pictures.front(), "thumbnail");
  return item;
}

// What a list shows: on sale is listed with stock; sold out is listed without; the warehouse holds
// what is not listed.
enum class State { Any, OnSale, SoldOut, Warehouse, NotOnSale };

// A listed item with "num" 0 is SoldOut and NotOnSale; an unlisted one with "num" 5 is Warehouse
// and NotOnSale. Stock does not matter for the warehouse.
bool inState(const json& item, State state) {
  const bool listed = flagAt(item, "is_listing");
  const bool stocked = wholeAt(item, "num") > 0;
  switch (state) {
    case State::Any: return true;
    case State::OnSale: return listed && stocked;
    case State::SoldOut: return listed && !stocked;
    case State::Warehouse: return !listed;
    case State::NotOnSale: return !listed || !stocked;
  }
  return false;
}

json itemPage(GatewayCall& call, State state) {
  // A missing value takes its default, but one that was sent and is not a number stays nullopt and
  // is refused below.
  auto page = call.has("page_no") ? call.number("page_no") : std::optional<std::int64_t>(1);
  auto size = call.has("page_size") ? call.number("page_size") : std::optional<std::int64_t>(kPageSize);
  if (!page || !size || *page < 0 || *page > 100000 || *size < 1 || *size > 200) {
    return gatewayError(kBadParameter, "分页参数错误");
  }
  // Page 3 of size 20 starts at match 40, counted from 0. Page 0 is read as page 1. The bounds
  // checked above keep the product far below the 64-bit limit.
  std::int64_t first = (std::max<std::int64_t>(*page, 1) - 1) * *size;
  std::int64_t count = *size;
  // With a generated sample (--goods-sample) every list comes whole on page 1, as one long reply.
  if (call.data.goodsSample > 0) {
    // For page 2 and later the start is set beyond any total, so a client that goes on paging gets
    // an empty list and stops collecting duplicates.
    first = *page <= 1 ? 0 : std::numeric_limits<std::int64_t>::max();
    count = std::numeric_limits<std::int64_t>::max();
  }
  std::optional<std::vector<std::int64_t>> ids;
  if (call.has("num_iids")) {
    // Sent but empty gives an empty list, which matches no item; leaving the parameter out lifts
    // the filter.
    ids = idList(call.param("num_iids"));
    if (!ids) return gatewayError(kBadParameter, "商品编号格式错误：" + call.param("num_iids"));
  }
  // A group the shop does not have holds nothing.
  std::optional<json> tag;
  if (call.has("tag_id")) {
    auto id = call.number("tag_id");
    if (!id) return gatewayError(kBadParameter, "分组编号格式错误：" + call.param("tag_id"));
    const json* found = tagOf(call, *id);
    // An unknown group becomes a bare record with just its id. Leaving `tag` unset would drop the
    // filter and list the whole shop.
    tag = found ? *found : json{{"id", *id}};
  }
  // Looked for as a plain run of bytes in the title, so letter case counts. An empty keyword
  // filters nothing.
  const std::string keyword = call.param("q");
  json items = json::array();
  std::int64_t total = 0;
  for (const auto& record : itemsOf(call)) {
    if (!inState(record, state)) continue;
    if (ids && std::find(ids->begin(), ids->end(), wholeAt(record, "num_iid")) == ids->end()) continue;
    if (tag && !inGroup(record, *tag)) continue;
    if (!keyword.empty() && textAt(record, "title").find(keyword) == std::string::npos) continue;
    // Written as a difference because `first + count` would overflow when the sample sets the
    // count to the largest value. `total >= first` is tested first, so the difference is not
    // negative.
    if (total >= first && total - first < count) items.push_back(fullItem(call, record));
    // Counts each match, also those outside the page, so the client learns how many there are in
    // all. Items outside the page skip the costly fullItem.
    ++total;
  }
  return gatewayResponse({{"total_results", total}, {"items", std::move(items)}});
}

// Any other banner, or none, gives both kinds together: what is sold out and what is in the
// warehouse.
json inventoryPage(GatewayCall& call) {
  const std::string banner = call.param("banner");
  if (banner == "sold_out") return itemPage(call, State::SoldOut);
  if (banner == "for_shelved") return itemPage(call, State::Warehouse);
  return itemPage(call, State::NotOnSale);
}

// ---- one item's fields from the form

// A JSON list sent as text ("messages", "ump_level", "skus_with_json").
std::optional<json> listParam(GatewayCall& call, const char* name) {
  json parsed = readJson(call.param(name));
  // An object or a plain value is refused like an unreadable text, so callers can loop over the
  // result as a list.
  if (!parsed.is_array()) return std::nullopt;
  return parsed;
}

// The purchase-right ids and their names; nothing when an id is unknown (its text says which).
std::variant<std::pair<json, json>, std::string> rights(const json& ids, const json& known, const char* idKey) {
  // The two lists run in step: the name at a position belongs to the id at that position.
  json values = json::array(), names = json::array();
  for (const auto& id : ids) {
    std::optional<std::int64_t> value;
    // The form may send an id as 7 or as "7"; both are stored as the number 7.
    if (id.is_number_integer()) value = id.get<std::int64_t>();
    if (id.is_string()) value = whole(id.get<std::string>());
    const json* found = nullptr;
    for (const auto& entry : known) {
      if (value && wholeAt(entry, idKey) == *value) found = &entry;
    }
    // The id goes back as its JSON text, so a string id shows its quotes in the message.
    if (!found) return id.dump();
    values.push_back(*value);
    names.push_back(textAt(*found, "name"));
  }
  return std::make_pair(std::move(values), std::move(names));
}

// Goes down the tree depth first. A category with children is accepted as well as one at the
// lowest level.
bool knownCategory(const json& categories, std::int64_t cid) {
  for (const auto& c : categories) {
    if (wholeAt(c, "cid") == cid) return true;
    if (c.contains("sub_categories") && knownCategory(c["sub_categories"], cid)) return true;
  }
  return false;
}

// Applies the form's fields that were sent to the record; an error reply when one is wrong, and
// then the record is left as it was.
std::optional<json> applyForm(GatewayCall& call, json& record) {
  // Each step writes to this copy and may return early; the record is replaced in one go at the
  // end. That is what lets updateItem pass the stored record itself.
  json changed = record;
  auto& goods = call.data.goods;
  if (call.has("title")) {
    if (call.param("title").empty()) return gatewayError(kBadParameter, "请填写商品名称");
    changed["title"] = call.param("title");
  }
  for (const char* key : {"price", "post_fee"}) {
    if (!call.has(key)) continue;
    // A form with a freight template sends no fee of its own.
    auto value = std::string(key) == "post_fee" && call.param(key).empty() ? std::optional<double>(0) : price(call.param(key));
    if (!value) return gatewayError(kBadParameter, std::string("金额格式错误：") + key + "=" + call.param(key));
    // Amounts are stored as text in one form, the type checkItem demands of the sample's prices
    // too.
    changed[key] = money(*value);
  }
  if (call.has("cid")) {
    auto cid = call.number("cid");
    if (!cid || !knownCategory(goods["categories"], *cid)) return gatewayError(kBadParameter, "没有这个类目：" + call.param("cid"));
    changed["cid"] = *cid;
  }
  if (call.has("delivery_template_id")) {
    auto id = call.number("delivery_template_id");
    const json* found = nullptr;
    for (const auto& t : goods["freight_templates"]) {
      if (id && wholeAt(t, "id") == *id) found = &t;
    }
    // 0 stands for no template and is accepted without a search; its name is then stored empty.
    if (!id || (*id != 0 && !found)) return gatewayError(kBadParameter, "没有这个运费模板：" + call.param("delivery_template_id"));
    changed["delivery_template_id"] = *id;
    changed["delivery_template_name"] = found ? textAt(*found, "name") : std::string();
  }
  if (call.has("tag_ids")) {
    auto ids = idList(call.param("tag_ids"));
    if (!ids) return gatewayError(kBadParameter, "分组编号格式错误：" + call.param("tag_ids"));
    for (auto id : *ids) {
      if (!tagOf(call, id)) return gatewayError(kNoGroup, "没有这个分组：" + std::to_string(id));
    }
    // The list replaces the item's groups, and an empty "tag_ids" takes it out of all of them.
    // addToGroups is the call that keeps the present ones.
    changed["tag_ids"] = *ids;
  }
  if (call.has("image_ids")) {
    // Ids of pictures the item has already, or of files uploaded this run.
    json pictures = json::array();
    // Split here rather than with idList, because picture ids need not be numbers: the generated
    // goods use ids such as "1000000-1".
    std::size_t start = 0;
    const std::string text = call.param("image_ids");
    while (start <= text.size()) {
      const auto comma = std::min(text.find(',', start), text.size());
      const std::string id = text.substr(start, comma - start);
      // Moved on before the test for an empty piece, since `continue` would otherwise meet the
      // same piece forever.
      start = comma + 1;
      if (id.empty()) continue;
      // A copy: `value` answers a temporary list, which is gone after the loop.
      std::optional<json> kept;
      // The item's own pictures are looked at first, and the order of the ids sent becomes the
      // order of the pictures. The first one is thus the cover that fullItem answers.
      for (const auto& p : record.value("item_imgs", json::array())) {
        if (textAt(p, "id") == id) kept = p;
      }
      if (kept) {
        pictures.push_back(*kept);
      } else if (call.data.files.count("/uploads/" + id)) {
        // An upload's id is the last part of its path: the file kept as "/uploads/3" is picture
        // "3". It serves as its own thumbnail.
        pictures.push_back({{"id", id}, {"url", "/uploads/" + id}, {"thumbnail", "/uploads/" + id}});
      } else {
        return gatewayError(kBadParameter, "没有这张图片：" + id);
      }
    }
    changed["item_imgs"] = std::move(pictures);
  }
  // An empty text leaves the present SKUs alone, while "[]" removes them all.
  if (call.has("skus_with_json") && !call.param("skus_with_json").empty()) {
    auto list = listParam(call, "skus_with_json");
    if (!list) return gatewayError(kBadParameter, "规格格式错误");
    json skus = json::array();
    std::int64_t stock = 0;
    // Item 42 numbers its SKUs 4201, 4202 and so on. They are numbered afresh each time the list
    // is sent, so an SKU's id follows its place in the list. addItem sets "num_iid" before it
    // applies the form for this reason.
    std::int64_t next = wholeAt(record, "num_iid") * 100 + 1;
    for (const auto& entry : *list) {
      if (!entry.is_object() || !entry.value("sku_property", json()).is_object()) return gatewayError(kBadParameter, "规格格式错误");
      json properties = json::array();
      // {"Size": "L"} becomes [{"k": "Size", "v": "L"}], which is stored below as a text inside
      // the SKU and not as a nested list.
      for (const auto& [name, value] : entry["sku_property"].items()) {
        if (!value.is_string()) return gatewayError(kBadParameter, "规格格式错误：" + name);
        properties.push_back({{"k", name}, {"v", value}});
      }
      auto skuPrice = price(textAt(entry, "sku_price"));
      auto quantity = whole(textAt(entry, "sku_quantity"));
      if (!skuPrice || !quantity || *quantity < 0) return gatewayError(kBadParameter, "规格的价格或库存格式错误");
      stock += *quantity;
      skus.push_back({{"sku_id", std::to_string(next++)},
                      {"outer_id", textAt(entry, "sku_outer_id")},
                      {"quantity", std::to_string(*quantity)},
                      {"price", money(*skuPrice)},
                      {"properties_name_json", properties.dump()}});
    }
    // With SKUs the item's stock is their sum: quantities 3 and 5 give 8. An empty list leaves the
    // stock to the "quantity" field below.
    if (!skus.empty()) changed["num"] = stock;
    changed["skus"] = std::move(skus);
  }
  // Looks at the changed copy, after the SKU step: a form that removes the SKUs can set the stock
  // at once, and for an item that has SKUs the field is ignored.
  if (call.has("quantity") && changed.value("skus", json::array()).empty()) {
    auto quantity = call.number("quantity");
    if (!quantity || *quantity < 0) return gatewayError(kBadParameter, "库存格式错误：" + call.param("quantity"));
    changed["num"] = *quantity;
  }
  if (call.has("messages")) {
    auto list = listParam(call, "messages");
    if (!list) return gatewayError(kBadParameter, "留言格式错误");
    changed["messages"] = *list;
  }
  if (call.has("purchase_right")) {
    const bool on = truthy(call.param("purchase_right"));
    changed["purchase_right"] = on ? 1 : 0;
    // Cleared whenever the switch is sent, on or off. A form that turns it on must therefore send
    // its levels and tags again, and one that turns it off leaves no old rights behind.
    changed["ump_level"] = changed["ump_level_text"] = changed["ump_tags"] = changed["ump_tags_text"] = json::array();
    if (on) {
      // Each row names the form's field, the list in the goods data that knows its ids, and the
      // id's key there.
      for (auto [key, known, idKey] : {std::tuple("ump_level", "member_levels", "membercard_id"),
                                       std::tuple("ump_tags", "customer_tags", "id")}) {
        if (!call.has(key)) continue;
        auto list = listParam(call, key);
        if (!list) return gatewayError(kBadParameter, std::string("购买权限格式错误：") + key);
        auto found = rights(*list, goods[known], idKey);
        if (auto* unknown = std::get_if<std::string>(&found)) {
          return gatewayError(kBadParameter, std::string("没有这个") + (key == std::string("ump_level") ? "会员等级：" : "客户标签：") + *unknown);
        }
        auto& [values, names] = std::get<0>(found);
        // The ids and their names are written together, so the "_text" list can't drift from the
        // ids.
        changed[key] = values;
        changed[std::string(key) + "_text"] = names;
      }
      // A right that names nobody would leave no buyer, so at least one level or tag is required.
      if (changed["ump_level"].empty() && changed["ump_tags"].empty()) return gatewayError(kBadParameter, "请选择可购买的会员等级或客户标签");
    }
  }
  for (const char* key : {"desc", "template_title"}) {
    if (call.has(key)) changed[key] = call.param(key);
  }
  for (const char* key : {"template_id", "auto_listing_time"}) {
    if (!call.has(key)) continue;
    auto value = call.number(key);
    if (!value) return gatewayError(kBadParameter, std::string("格式错误：") + key);
    changed[key] = *value;
  }
  for (const char* key : {"is_virtual", "join_level_discount"}) {
    if (call.has(key)) changed[key] = truthy(call.param(key));
  }
  // The one place where the record changes; each refusal above has returned before it.
  record = std::move(changed);
  return std::nullopt;
}

json addItem(GatewayCall& call) {
  // Just their presence is checked here; applyForm judges the values. An update has no such list,
  // since it may send a single field.
  for (const char* key : {"title", "price", "delivery_template_id"}) {
    if (!call.has(key)) return gatewayError(kBadParameter, std::string("缺少参数：") + key);
  }
  // Takes the highest id over all shops, not just this one, so a new item's id differs from every
  // item present. With goods 7 and 12 in two shops the new one is 13; with none it is 1.
  std::int64_t id = 0;
  for (const auto& [shop, goods] : call.data.goods["shops"].items()) {
    for (const auto& item : goods.value("items", json::array())) id = std::max(id, wholeAt(item, "num_iid"));
  }
  ++id;
  // Starting values for what the form may leave out, each in the type the readers expect. A later
  // applyForm overwrites the fields that were sent.
  json record = {{"num_iid", id}, {"num", 0}, {"sold_num", 0}, {"post_fee", "0.00"}, {"outer_id", ""},
                 {"created", now()}, {"desc", ""}, {"cid", 0}, {"promotion_cid", ""}, {"is_virtual", false},
                 {"is_listing", true}, {"is_lock", false}, {"is_supplier_item", false}, {"item_type", 0},
                 {"has_component", false}, {"template_id", 0}, {"template_title", "普通版"},
                 {"join_level_discount", true}, {"auto_listing_time", 0}, {"messages", json::array()},
                 {"delivery_template_id", 0}, {"delivery_template_name", ""}, {"delivery_template_fee", ""},
                 {"post_type", 1}, {"purchase_right", 0}, {"ump_level", json::array()},
                 {"ump_level_text", json::array()}, {"ump_tags", json::array()}, {"ump_tags_text", json::array()},
                 {"skus", json::array()}, {"item_imgs", json::array()}, {"tag_ids", json::array()}};
  // The record is still a local value here, so a refused form leaves the shop without a half-made
  // item.
  if (auto refused = applyForm(call, record)) return *refused;
  // Read here and not in applyForm, so an update with "is_display" does not move an item; listing
  // has its own methods.
  if (call.has("is_display")) record["is_listing"] = truthy(call.param("is_display"));
  auto& items = itemsOf(call);
  // Inserting at the front shifts the other items, so a pointer from itemOf taken before this line
  // would lead to another record.
  items.insert(items.begin(), record);  // newest first
  return gatewayResponse({{"item", fullItem(call, items.front())}});
}

json updateItem(GatewayCall& call) {
  auto id = call.number("num_iid");
  // An id that is no number and an unknown id end in the same reply.
  json* record = id ? itemOf(call, *id) : nullptr;
  if (!record) return gatewayError(kNoItem, "没有这个商品：" + call.param("num_iid"));
  // The form is applied to the stored record directly. The pointer stays good for the answer below
  // because applyForm does not add or remove items.
  if (auto refused = applyForm(call, *record)) return *refused;
  return gatewayResponse({{"item", fullItem(call, *record)}});
}

// The items a batch call names, or the error naming the first unknown one.
std::variant<std::vector<json*>, json> named(GatewayCall& call, const char* key) {
  const std::string text = call.param(key);
  // An empty list is an error here, unlike in a list filter: a batch call has to name something.
  auto ids = idList(text);
  if (!ids || ids->empty()) return gatewayError(kBadParameter, std::string("商品编号格式错误：") + key + "=" + text);
  // "5,5" puts the same record in twice, so what a caller does to a record must bear repeating.
  // The pointers hold as long as the shop's items keep their places.
  std::vector<json*> out;
  for (auto id : *ids) {
    json* record = itemOf(call, id);
    if (!record) return gatewayError(kNoItem, "没有这个商品：" + std::to_string(id));
    out.push_back(record);
  }
  return out;
}

// Listing or delisting: the whole call is refused, nothing changed, when one item may not be moved.
json setListed(GatewayCall& call, const char* key, bool listed, bool answerItem) {
  auto found = named(call, key);
  if (auto* refused = std::get_if<json>(&found)) return *refused;
  auto& records = std::get<0>(found);
  if (!listed) {
    // A pass of its own before the first write: with items 1, 2 and 3 and item 3 from a supplier,
    // items 1 and 2 stay listed as well.
    for (const json* record : records) {
      if (flagAt(*record, "is_supplier_item")) return gatewayError(kRefused, "供货商品不能下架：" + textAt(*record, "title"));
    }
  }
  for (json* record : records) (*record)["is_listing"] = listed;
  // The single-item calls expect the item's id back, the batch calls a plain success.
  if (answerItem) return gatewayResponse({{"item", {{"num_iid", wholeAt(*records.front(), "num_iid")}}}});
  return gatewayResponse({{"is_success", true}});
}

json deleteItems(GatewayCall& call, const char* key) {
  auto found = named(call, key);
  if (auto* refused = std::get_if<json>(&found)) return *refused;
  // The ids are copied out first, because remove_if moves records within the array and the
  // pointers from `named` would then lead to other items.
  std::vector<std::int64_t> ids;
  for (const json* record : std::get<0>(found)) ids.push_back(wholeAt(*record, "num_iid"));
  auto& items = itemsOf(call);
  items.erase(std::remove_if(items.begin(), items.end(),
                             [&](const json& item) {
                               return std::find(ids.begin(), ids.end(), wholeAt(item, "num_iid")) != ids.end();
                             }),
              items.end());
  return gatewayResponse({{"is_success", true}});
}

// ---- groups

json groupPage(GatewayCall& call) {
  auto page = call.has("page_no") ? call.number("page_no") : std::optional<std::int64_t>(1);
  auto size = call.has("page_size") ? call.number("page_size") : std::optional<std::int64_t>(kPageSize);
  if (!page || !size || *page < 0 || *page > 100000 || *size < 1 || *size > 200) {
    return gatewayError(kBadParameter, "分页参数错误");
  }
  // Sorts pointers, so the stored order of the groups is left as it is.
  std::vector<const json*> tags;
  for (const auto& tag : tagsOf(call)) tags.push_back(&tag);
  // Newest first is the default and also the answer to any order other than "created:asc". Groups
  // made in the same second keep their stored order, which keeps them from changing pages between
  // calls.
  const bool newestFirst = call.param("order_by") != "created:asc";
  std::stable_sort(tags.begin(), tags.end(), [&](const json* a, const json* b) {
    return newestFirst ? textAt(*a, "created") > textAt(*b, "created") : textAt(*a, "created") < textAt(*b, "created");
  });
  const std::int64_t first = (std::max<std::int64_t>(*page, 1) - 1) * *size;
  json shown = json::array();
  // With 25 groups, page 2 of size 20 shows positions 20 to 24. A page past the end shows nothing
  // but still carries the total.
  for (std::int64_t i = first; i < std::min<std::int64_t>(first + *size, static_cast<std::int64_t>(tags.size())); ++i) {
    shown.push_back(shownTag(call, *tags[i]));
  }
  return gatewayResponse({{"total_results", tags.size()}, {"tags", std::move(shown)}});
}

// `except` lets a group keep its own name in a rename. addGroup passes 0, which matches none of
// the ids it gives out, as those start at 1.
bool nameTaken(GatewayCall& call, const std::string& name, std::int64_t except) {
  for (const auto& tag : tagsOf(call)) {
    if (textAt(tag, "name") == name && wholeAt(tag, "id") != except) return true;
  }
  return false;
}

json addGroup(GatewayCall& call) {
  const std::string name = call.param("name");
  if (name.empty()) return gatewayError(kBadParameter, "请填写分组名称");
  if (nameTaken(call, name, 0)) return gatewayError(kRefused, "分组名称已存在：" + name);
  // As with items, the highest id is taken over all shops, so a group id is not shared between
  // shops by adding one.
  std::int64_t id = 0;
  for (const auto& [shop, goods] : call.data.goods["shops"].items()) {
    for (const auto& tag : goods.value("tags", json::array())) id = std::max(id, wholeAt(tag, "id"));
  }
  // Type 0 marks the merchant's own group, which is what lets ownGroup accept it for renaming or
  // deletion later.
  json tag = {{"id", id + 1}, {"name", name}, {"created", now()}, {"type", 0}};
  tagsOf(call).push_back(tag);
  return gatewayResponse({{"tag", shownTag(call, tag)}});
}

// The merchant's own group the call names, or the error reply.
std::variant<json*, json> ownGroup(GatewayCall& call) {
  auto id = call.number("tag_id");
  json* tag = id ? tagOf(call, *id) : nullptr;
  if (!tag) return gatewayError(kNoGroup, "没有这个分组：" + call.param("tag_id"));
  // Any type but 0 is a system group. A group without a "type" reads as 0 and so counts as the
  // merchant's own.
  if (wholeAt(*tag, "type") != 0) return gatewayError(kRefused, "系统分组不能修改：" + textAt(*tag, "name"));
  return tag;
}

json renameGroup(GatewayCall& call) {
  auto found = ownGroup(call);
  if (auto* refused = std::get_if<json>(&found)) return *refused;
  json* tag = std::get<json*>(found);
  const std::string name = call.param("name");
  if (name.empty()) return gatewayError(kBadParameter, "请填写分组名称");
  // The group's own id is excepted, so saving an unchanged name succeeds. Items refer to the group
  // by id, so a new name needs no change in them.
  if (nameTaken(call, name, wholeAt(*tag, "id"))) return gatewayError(kRefused, "分组名称已存在：" + name);
  (*tag)["name"] = name;
  return gatewayResponse({{"is_success", true}});
}

// Builds the list anew without the group, dropping repeated entries of it too. An item that was
// not in the group keeps its list, and one without a list gets an empty one.
void leaveGroup(json& item, std::int64_t tagId) {
  json kept = json::array();
  for (const auto& id : item.value("tag_ids", json::array())) {
    if (id != tagId) kept.push_back(id);
  }
  item["tag_ids"] = std::move(kept);
}

json deleteGroup(GatewayCall& call) {
  auto found = ownGroup(call);
  if (auto* refused = std::get_if<json>(&found)) return *refused;
  // Copied before the erase below, during which the group's record is moved or removed.
  const std::int64_t id = wholeAt(*std::get<json*>(found), "id");
  // An id left in an item would come back to life: if group 9 was the highest and is deleted,
  // addGroup gives 9 to the next group, which would then hold these goods.
  for (auto& item : itemsOf(call)) leaveGroup(item, id);
  auto& tags = tagsOf(call);
  tags.erase(std::remove_if(tags.begin(), tags.end(), [&](const json& t) { return wholeAt(t, "id") == id; }), tags.end());
  return gatewayResponse({{"is_success", true}});
}

json removeFromGroup(GatewayCall& call) {
  auto id = call.number("tag_id");
  // Uses tagOf and not ownGroup, so goods can be taken out of a system group too. A group that
  // holds everything still shows them, since it does not look at the item's list.
  if (!id || !tagOf(call, *id)) return gatewayError(kNoGroup, "没有这个分组：" + call.param("tag_id"));
  auto found = named(call, "num_iids");
  if (auto* refused = std::get_if<json>(&found)) return *refused;
  for (json* record : std::get<0>(found)) leaveGroup(*record, *id);
  return gatewayResponse({{"is_success", true}});
}

// Puts the goods into the groups, keeping the groups they are in already.
json addToGroups(GatewayCall& call) {
  auto tags = idList(call.param("tag_ids"));
  if (!tags || tags->empty()) return gatewayError(kBadParameter, "分组编号格式错误：" + call.param("tag_ids"));
  // Groups and goods are both checked in full before the first write, so a refused call changes
  // nothing.
  for (auto id : *tags) {
    if (!tagOf(call, id)) return gatewayError(kNoGroup, "没有这个分组：" + std::to_string(id));
  }
  auto found = named(call, "num_iids");
  if (auto* refused = std::get_if<json>(&found)) return *refused;
  for (json* record : std::get<0>(found)) {
    for (auto id : *tags) {
      // The test runs before each push, so a group sent twice is entered once. A group that holds
      // everything counts as containing the item already and gets no entry.
      if (!inGroup(*record, *tagOf(call, id))) (*record)["tag_ids"].push_back(id);
    }
  }
  return gatewayResponse({{"is_success", true}});
}

// ---- what the goods form reads besides

json memberLevels(GatewayCall& call) {
  const auto& levels = call.data.goods["member_levels"];
  // Unlike the goods lists, this one corrects its paging instead of refusing: a missing or
  // unreadable page becomes 1, and a size of 500 becomes 200.
  const auto page = std::max<std::int64_t>(call.number("page_no").value_or(1), 1);
  const auto size = std::clamp<std::int64_t>(call.number("page_size").value_or(kPageSize), 1, 200);
  json shown = json::array();
  for (std::int64_t i = (page - 1) * size; i < std::min<std::int64_t>(page * size, levels.size()); ++i) {
    shown.push_back(levels[static_cast<std::size_t>(i)]);
  }
  return gatewayResponse({{"membercards", std::move(shown)}, {"total_results", levels.size()}});
}

// A short link is a page of the static-file host that sends the browser on to the long address.
json shortLink(GatewayCall& call) {
  const std::string address = call.param("long_url");
  // rfind with position 0 can match just at the start, so this asks whether the address begins
  // with one of the two schemes, in lower case.
  if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) {
    return gatewayError(kBadParameter, "链接格式错误：" + address);
  }
  // The address lands both in quoted attributes and in the page's text, and needs its markup
  // characters as entities in each.
  const std::string escaped = htmlEscaped(address);
  // Numbered by the same count as the uploads: after two kept files the link is "/s/3". The path
  // is built before the entry is added, as adding it changes the count.
  const std::string path = "/s/" + std::to_string(call.data.files.size() + 1);
  call.data.files[path] = {"text/html; charset=utf-8",
                           "<!DOCTYPE html><html><head><meta http-equiv=\"refresh\" content=\"0; url=" + escaped +
                               "\"></head><body><a href=\"" + escaped + "\">" + escaped + "</a></body></html>"};
  return gatewayResponse({{"short_url", call.staticBase + path}});
}

// Answers the first fault as a text, or nullopt when the item will do. checkGoods puts the file's
// name in front.
std::optional<std::string> checkItem(const json& item, const std::string& shop) {
  const std::string where = "an item of shop " + shop;
  // `value` with a null default answers null for a missing key, so one type test covers both a
  // missing field and one of the wrong type. It needs an object, hence the test before it.
  if (!item.is_object() || !item.value("num_iid", json()).is_number_integer()) return where + " has no whole-number \"num_iid\"";
  for (const char* key : {"title", "price", "post_fee", "created"}) {
    if (!item.value(key, json()).is_string()) return where + " needs a text \"" + key + "\"";
  }
  for (const char* key : {"num", "sold_num"}) {
    if (!item.value(key, json()).is_number_integer()) return where + " needs a whole-number \"" + key + "\"";
  }
  for (const char* key : {"is_listing", "is_lock", "is_supplier_item"}) {
    if (!item.value(key, json()).is_boolean()) return where + " needs a true/false \"" + key + "\"";
  }
  for (const char* key : {"skus", "item_imgs", "tag_ids"}) {
    if (!item.value(key, json()).is_array()) return where + " needs a list \"" + key + "\"";
  }
  // The platform keeps an item's price at its lowest SKU price (the client sends it so), and the
  // goods lists show that price: a sample item priced otherwise shows a figure no real shop does.
  std::optional<double> lowest;
  // Finds the lowest SKU price. Without SKUs `lowest` stays empty and the item's price is not
  // compared.
  for (const auto& sku : item["skus"]) {
    auto skuPrice = price(textAt(sku, "price"));
    if (!skuPrice) return where + " has a SKU without a price";
    if (!lowest || *skuPrice < *lowest) lowest = skuPrice;
  }
  const auto itemPrice = price(textAt(item, "price"));
  // With SKUs at 25.00 and 19.90 the item has to be priced 19.90. The amounts are compared in
  // their written form, so tiny differences between doubles don't count.
  if (lowest && (!itemPrice || money(*itemPrice) != money(*lowest))) {
    return where + " (" + std::to_string(item["num_iid"].get<std::int64_t>()) + ") is priced " + textAt(item, "price") +
           ", not its lowest SKU price " + money(*lowest);
  }
  return std::nullopt;
}

}  // namespace

// Goes from the outside in and stops at the first problem: each test makes sure of the shape the
// next one reads.
platform::Result<void> checkGoods(const nlohmann::json& goods) {
  // The lists the goods form picks from; applyForm and the methods that answer them loop over
  // these or count them without testing again.
  for (const char* key : {"categories", "freight_templates", "member_levels", "customer_tags"}) {
    if (!goods.value(key, json()).is_array()) return problem(std::string("\"") + key + "\" is not a list");
  }
  if (!goods.value("shops", json()).is_object()) return problem("\"shops\" is not an object");
  for (const auto& [shop, record] : goods["shops"].items()) {
    if (!record.is_object() || !record.value("items", json()).is_array() || !record.value("tags", json()).is_array()) {
      return problem("shop " + shop + " needs the lists \"items\" and \"tags\"");
    }
    for (const auto& item : record["items"]) {
      if (auto fault = checkItem(item, shop)) return problem(*fault);
    }
    for (const auto& tag : record["tags"]) {
      // Just the id and the name are demanded. "type", "desc" and "holds_all" may be left out,
      // which makes it an ordinary group of the merchant's.
      if (!tag.is_object() || !tag.value("id", json()).is_number_integer() || !tag.value("name", json()).is_string()) {
        return problem("a group of shop " + shop + " needs a whole-number \"id\" and a text \"name\"");
      }
    }
  }
  return {};
}

void addGoodsSample(SampleData& data, std::size_t count) {
  // Besides recording the number, this switches itemPage to whole lists; a count of 0 leaves
  // normal paging on.
  data.goodsSample = count;
  for (auto& [shop, record] : data.goods["shops"].items()) {
    json& items = record["items"];
    for (std::size_t i = 0; i < count; ++i) {
      // Each shop gets the same ids from 1000000 on, which works because items are looked up
      // within one shop. An item added afterwards is numbered above them.
      const std::int64_t id = 1000000 + static_cast<std::int64_t>(i);
      const std::string name = "样品商品 " + std::to_string(i + 1);
      json pictures = json::array();
      for (int p = 1; p <= 6; ++p) {
        // Six pictures share three files: pictures 1 to 6 use files 1, 2, 3, 1, 2, 3. Their ids
        // still differ, so a form can keep or drop each one by itself.
        const std::string picture = "/goods/goods-" + std::to_string((p - 1) % 3 + 1) + ".png";
        pictures.push_back({{"id", std::to_string(id) + "-" + std::to_string(p)}, {"url", picture}, {"thumbnail", picture}});
      }
      // Listed and with stock, so each shows among the goods on sale. There is no "skus" list,
      // which applyForm reads as an empty one.
      items.push_back({{"num_iid", id},
                       {"title", name},
                       {"price", "19.90"},
                       {"num", 12},
                       {"sold_num", static_cast<std::int64_t>(i % 50)},
                       {"post_fee", "0.00"},
                       {"outer_id", "SP" + std::to_string(id)},
                       {"created", "2026-12-01 09:00:00"},
                       {"desc", "<p>" + name + "</p>"},
                       {"cid", 10101},
                       {"is_listing", true},
                       {"is_lock", false},
                       {"is_supplier_item", false},
                       {"item_type", 0},
                       {"delivery_template_id", 0},
                       {"delivery_template_name", ""},
                       {"delivery_template_fee", ""},
                       {"purchase_right", 0},
                       {"ump_level", json::array()},
                       {"ump_level_text", json::array()},
                       {"ump_tags", json::array()},
                       {"ump_tags_text", json::array()},
                       {"item_imgs", std::move(pictures)},
                       {"tag_ids", json::array()}});
    }
  }
}

void addGoodsPages(WebPages& pages) {
  // What a buyer sees of the item: its title (the page's title too), its price and its description.
  pages["/v2/showcase/goods"] = [](GatewayCall& call) -> WebAnswer {
    const auto id = call.number("num_iid");
    for (const auto& item : itemsOf(call)) {
      // When the id is missing or no number, every item is passed over and the page for unknown
      // goods follows. The search covers the shop the call is about.
      if (!id || wholeAt(item, "num_iid") != *id) continue;
      const std::string title = textAt(item, "title");
      // The title and price are plain text and are escaped; the description is HTML already and
      // goes in as it stands, or its tags would show as text.
      return htmlPage(title, "<h1>" + htmlEscaped(title) + "</h1><p>￥" + htmlEscaped(textAt(item, "price")) + "</p>" +
                                 textAt(item, "desc"));
    }
    return htmlPage("商品不存在", "");
  };
}

void addGoodsMethods(GatewayMethods& methods) {
  // Each entry is set by name, so a table function that runs later can wrap or replace it under
  // the same name.
  methods["mzv.items.onsale/1.0.0/get"] = [](GatewayCall& call) { return itemPage(call, State::OnSale); };
  // The on-sale goods a full-cut activity may take, each marked 2 when another activity holds it.
  methods["mzv.ump.reward.items/1.0.0/get"] = [](GatewayCall& call) {
    auto reply = itemPage(call, State::OnSale);
    // An error from the paging or the filters has no "response" and goes back unchanged.
    if (!reply.contains("response")) return reply;
    const auto current = call.number("current_activity_id").value_or(0);
    std::set<long long> taken;
    const auto& rewards = call.data.marketing["rewards"];
    if (rewards.is_object()) {
      for (const auto& reward : rewards.value(std::to_string(call.shopId()), json::array())) {
        // The activity being edited is left out, so its own goods don't show as held by another.
        // Activities with a range other than "PART" are passed over, as just that kind is read for
        // its goods.
        if (reward.value("activity_id", 0LL) == current || reward.value("range_type", "") != "PART") continue;
        for (const auto& item : reward.value("specify_items", json::array())) taken.insert(item.value("num_iid", 0LL));
      }
    }
    json joins = json::array();
    // Goes over the page's items and not the whole shop, so "joins" has one entry for each item
    // answered, in the same order.
    for (const auto& item : reply["response"].value("items", json::array())) {
      const auto id = item.value("num_iid", 0LL);
      joins.push_back({{"num_iid", id}, {"is_join_reward", taken.count(id) ? 2 : 0}});
    }
    reply["response"]["joins"] = joins;
    return reply;
  };
  methods["mzv.items.inventory/1.0.0/get"] = inventoryPage;
  methods["mzv.items/1.0.0/get"] = [](GatewayCall& call) { return itemPage(call, State::Any); };
  methods["mzv.item/1.0.0/get"] = [](GatewayCall& call) {
    auto id = call.number("num_iid");
    json* record = id ? itemOf(call, *id) : nullptr;
    if (!record) return gatewayError(kNoItem, "没有这个商品：" + call.param("num_iid"));
    return gatewayResponse({{"item", fullItem(call, *record)}});
  };
  methods["mzv.item/1.0.0/add"] = addItem;
  methods["mzv.item/1.0.0/update"] = updateItem;
  // The single and the batch calls share one function; they differ in the parameter that names the
  // goods and in the form of the answer.
  methods["mzv.item.update/1.0.0/listing"] = [](GatewayCall& call) { return setListed(call, "num_iid", true, true); };
  methods["mzv.item.update/1.0.0/delisting"] = [](GatewayCall& call) { return setListed(call, "num_iid", false, true); };
  methods["mzv.items.update/1.0.0/listing"] = [](GatewayCall& call) { return setListed(call, "num_iids", true, false); };
  methods["mzv.items.update/1.0.0/delisting"] = [](GatewayCall& call) { return setListed(call, "num_iids", false, false); };
  methods["mzv.item/1.0.0/delete"] = [](GatewayCall& call) { return deleteItems(call, "num_iid"); };
  methods["mzv.items/1.0.0/delete"] = [](GatewayCall& call) { return deleteItems(call, "num_iids"); };

  methods["mzv.itemcategories/1.0.0/get"] = [](GatewayCall& call) {
    return gatewayResponse({{"categories", call.data.goods["categories"]}});
  };
  methods["mzv.itemcategories.tags/1.0.0/get"] = [](GatewayCall& call) {
    json tags = json::array();
    // All groups in their stored order without pages; the "getpage" method below sorts and pages
    // them.
    for (const auto& tag : tagsOf(call)) tags.push_back(shownTag(call, tag));
    return gatewayResponse({{"tags", std::move(tags)}});
  };
  methods["mzv.itemcategories.tags/1.0.0/getpage"] = groupPage;
  methods["mzv.itemcategories.tag/1.0.0/add"] = addGroup;
  methods["mzv.itemcategories.tag/1.0.0/update"] = renameGroup;
  methods["mzv.itemcategories.tag/1.0.0/delete"] = deleteGroup;
  methods["mzv.items.tag/1.0.0/delete"] = removeFromGroup;
  methods["mzv.items.update/1.0.0/tag"] = addToGroups;

  methods["trade.delivery.templates/1.0.0/get"] = [](GatewayCall& call) {
    return gatewayResponse({{"list", call.data.goods["freight_templates"]}});
  };
  methods["mzv.membercard.freecards/1.0.0/get"] = memberLevels;
  methods["mzv.crm.tags/1.0.0/get"] = [](GatewayCall& call) {
    return gatewayResponse({{"tags", call.data.goods["customer_tags"]}});
  };
  methods["mzv.utility.url/1.0.0/toShort"] = shortLink;
}

}  // namespace localplatform
