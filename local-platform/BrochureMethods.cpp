// The shop's brochures: the list (page/page_size, newest first), the goods templates, add,
// update and delete; and each brochure's page on the mobile web host ("/brochure?id="), whose
// document title is the brochure's name. A brochure's address is made when it is served, so it
// always names this run's web host.
#include <chrono>
#include <ctime>

#include "local-platform/GatewayMethods.h"

namespace localplatform {

namespace {

using nlohmann::json;

// Answered when an update or delete names an id this shop does not have; refused paging and field
// values get the other code.
constexpr int kNoBrochure = 42101;
constexpr int kBadParameter = 42102;

platform::Error problem(const std::string& what) {
  return platform::Error(SampleData::kErrorDomain, 1, "brochures.json: " + what);
}

// Hands out the stored list itself, so inserting or erasing through the reference changes the
// shop's data. A shop without brochures gets an empty list on first use, which spares callers a
// test. The shop id becomes text because JSON object keys are strings.
json& brochuresOf(GatewayCall& call) {
  auto& list = call.data.brochures["shops"][std::to_string(call.shopId())];
  if (!list.is_array()) list = json::array();
  return list;
}

// Works on its own copy, so the address never reaches the stored brochure. Brochure 7 gets the web
// base followed by "/brochure?id=7", the path that addBrochurePages answers.
json served(const GatewayCall& call, json brochure) {
  brochure["url"] = call.webBase + "/brochure?id=" + std::to_string(brochure["id"].get<std::int64_t>());
  return brochure;
}

// Splits at spaces and drops empty pieces, so "12  34 " gives "12" and "34", and a text of spaces
// alone gives an empty list, which brochureFrom refuses.
std::vector<std::string> splitIds(const std::string& text) {
  std::vector<std::string> ids;
  std::size_t start = 0;
  while (start < text.size()) {
    auto space = text.find(' ', start);
    // The last id has no space after it; the end of the text stands in for one, and the next start
    // then lies past the end and stops the loop.
    if (space == std::string::npos) space = text.size();
    if (space > start) ids.push_back(text.substr(start, space - start));
    start = space + 1;
  }
  return ids;
}

// Local time in a fixed 19-character form such as "2026-01-05 09:07:03", which fits the buffer
// with its closing zero.
std::string now() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// The brochure the add and update parameters describe, or the reason they are refused.
std::variant<json, std::string> brochureFrom(const GatewayCall& call) {
  // All six must be sent, for an update as well as an add, since an update replaces the whole set.
  // The two lower titles may be empty; the main one may not.
  for (const char* key : {"title", "sub_title", "third_title", "show_type", "background", "goods_ids"}) {
    if (!call.has(key)) return std::string("缺少参数 ") + key;
  }
  if (call.param("title").empty()) return std::string("宣传册名称不能为空");
  const auto showType = call.number("show_type");
  const auto background = call.number("background");
  if (!showType || !background || *background < 1 || *background > 4) return std::string("背景或模板参数错误");
  const auto ids = splitIds(call.param("goods_ids"));
  if (ids.empty()) return std::string("请选择宣传册商品");
  // Fifty goods pass and 51 are refused. An id named twice counts twice.
  if (ids.size() > 50) return std::string("宣传册商品不能超过50件");
  // Doubles as the sign that a template was found: it stays empty when no template has the wanted
  // type. The title is stored with the brochure, so its page needs no template lookup.
  std::string showTitle;
  for (const auto& t : call.data.brochures["templates"]) {
    if (t["type"].get<std::int64_t>() == *showType) showTitle = t["title"].get<std::string>();
  }
  if (showTitle.empty() || *showType < 0) return std::string("没有这个商品模板");
  return json{{"title", call.param("title")},
              {"sub_title", call.param("sub_title")},
              {"third_title", call.param("third_title")},
              {"goods_ids", ids},
              {"show_type", *showType},
              {"show_title", showTitle},
              {"background", *background}};
}

// Looks in the calling shop's list alone, so one shop cannot reach another's brochure by its id.
// The pointer leads into the stored data and is null when nothing matches.
json* brochureOf(GatewayCall& call, std::int64_t id) {
  for (auto& b : brochuresOf(call)) {
    if (b["id"].get<std::int64_t>() == id) return &b;
  }
  return nullptr;
}

// Searches the goods of every shop and takes the first match, comparing ids as text. An item
// without a title shows its id; an id that matches no item shows as "商品 " and the id, so the link
// on the page still has a label.
std::string goodsTitle(GatewayCall& call, const std::string& id) {
  for (const auto& [shop, goods] : call.data.goods["shops"].items()) {
    for (const auto& item : goods.value("items", json::array())) {
      if (std::to_string(item.value("num_iid", 0)) == id) return item.value("title", id);
    }
  }
  return "商品 " + id;
}

}  // namespace

// Checks the shape that the handlers rely on, since they read these fields without testing them. A
// missing key reads as null here and so fails the same type test as a value of the wrong kind.
platform::Result<void> checkBrochures(const json& brochures) {
  if (!brochures.value("next_id", json()).is_number_integer()) return problem("\"next_id\" is not a whole number");
  if (!brochures.value("templates", json()).is_array()) return problem("\"templates\" is not a list");
  for (const auto& t : brochures["templates"]) {
    // The object test must come first: value() throws on anything that is not an object.
    if (!t.is_object() || !t.value("title", json()).is_string() || !t.value("type", json()).is_number_integer() ||
        !t.value("url", json()).is_string()) {
      return problem("a template needs a text title and url and a whole-number type");
    }
  }
  if (!brochures.value("shops", json()).is_object()) return problem("\"shops\" is not an object");
  for (const auto& [shop, list] : brochures["shops"].items()) {
    if (!list.is_array()) return problem("the brochures of shop " + shop + " are not a list");
    for (const auto& b : list) {
      if (!b.is_object() || !b.value("id", json()).is_number_integer() || !b.value("goods_ids", json()).is_array())
        return problem("a brochure of shop " + shop + " needs a whole-number id and a goods_ids list");
      for (const char* key : {"title", "sub_title", "third_title", "create_time", "show_title"}) {
        if (!b.value(key, json()).is_string()) return problem(std::string("a brochure's ") + key + " is not text");
      }
      for (const char* key : {"show_type", "background"}) {
        if (!b.value(key, json()).is_number_integer()) return problem(std::string("a brochure's ") + key + " is not a whole number");
      }
    }
  }
  return {};
}

void addBrochureMethods(GatewayMethods& methods) {
  methods["mzv.ump.brochures/1.0.0/get"] = [](GatewayCall& call) {
    const auto page = call.number("page").value_or(1);
    const auto size = call.number("page_size").value_or(20);
    if (page < 1 || size < 1) return gatewayError(kBadParameter, "page 和 page_size 须为正整数");
    const auto& all = brochuresOf(call);
    json list = json::array();
    // Page 2 with size 20 covers indexes 20 to 39, cut off at the end of the list. A page past the
    // end gives an empty list and no error.
    for (std::int64_t i = (page - 1) * size; i < page * size && i < static_cast<std::int64_t>(all.size()); ++i)
      list.push_back(served(call, all[static_cast<std::size_t>(i)]));
    return gatewayResponse({{"brochures", list}});
  };
  methods["mzv.ump.brochure.templates/1.0.0/get"] = [](GatewayCall& call) {
    json templates = json::array();
    // Taken by value on purpose: with a reference, the web base would be added to the stored path
    // again on each call.
    for (auto t : call.data.brochures["templates"]) {
      t["url"] = call.webBase + t["url"].get<std::string>();
      templates.push_back(t);
    }
    return gatewayResponse({{"brochure_templates", templates}});
  };
  methods["mzv.ump.brochure/1.0.0/add"] = [](GatewayCall& call) {
    auto made = brochureFrom(call);
    if (auto* refused = std::get_if<std::string>(&made)) return gatewayError(kBadParameter, *refused);
    json brochure = std::get<json>(made);
    // One counter serves all shops, so ids do not repeat between them. The brochure page depends
    // on this, as its address carries an id and no shop.
    auto& next = call.data.brochures["next_id"];
    brochure["id"] = next.get<std::int64_t>();
    next = next.get<std::int64_t>() + 1;
    brochure["create_time"] = now();
    auto& list = brochuresOf(call);
    // New brochures go to the front, which is what keeps the list newest first; no sorting happens
    // when it is read.
    list.insert(list.begin(), brochure);
    return gatewayResponse({{"brochure", served(call, brochure)}});
  };
  methods["mzv.ump.brochure/1.0.0/update"] = [](GatewayCall& call) {
    const auto id = call.number("id");
    // The lookup comes before the field checks, so an unknown id is reported as such even when the
    // other parameters are bad too.
    json* stored = id ? brochureOf(call, *id) : nullptr;
    if (!stored) return gatewayError(kNoBrochure, "宣传册不存在");
    auto made = brochureFrom(call);
    if (auto* refused = std::get_if<std::string>(&made)) return gatewayError(kBadParameter, *refused);
    // Writes just the fields brochureFrom builds. The id, the creation time and the place in the
    // list stay as they were.
    for (auto& [key, value] : std::get<json>(made).items()) (*stored)[key] = value;
    return gatewayResponse({{"brochure", served(call, *stored)}});
  };
  methods["mzv.ump.brochure/1.0.0/delete"] = [](GatewayCall& call) {
    const auto id = call.number("id");
    auto& list = brochuresOf(call);
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (id && (*it)["id"].get<std::int64_t>() == *id) {
        // The iterator is no longer valid after this, so the handler answers at once. A missing id
        // never matches and ends in the refusal below.
        list.erase(it);
        return gatewayResponse({{"is_success", true}});
      }
    }
    return gatewayError(kNoBrochure, "宣传册不存在");
  };
}

void addBrochurePages(WebPages& pages) {
  pages["/brochure"] = [](GatewayCall& call) {
    const auto id = call.number("id");
    const json* found = nullptr;
    // Whoever opens the page has chosen no shop, so the lists of all shops are searched.
    for (const auto& [shop, list] : call.data.brochures["shops"].items()) {
      for (const auto& b : list) {
        if (id && b["id"].get<std::int64_t>() == *id) found = &b;
      }
    }
    // An unknown or unreadable id still gets a complete page, whose title says that the brochure
    // does not exist.
    if (!found) {
      return WebAnswer{"text/html; charset=utf-8",
                       "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>宣传册不存在</title></head><body></body></html>"};
    }
    const json& b = *found;
    std::string goods;
    for (const auto& g : b["goods_ids"]) {
      // Brochures added through the gateway hold their goods ids as text, but the data check asks
      // only for a list. A number is therefore written out as its digits before it is used.
      const std::string gid = g.is_string() ? g.get<std::string>() : g.dump();
      goods += "<li><a href=\"/goods?id=" + htmlEscaped(gid) + "\">" + htmlEscaped(goodsTitle(call, gid)) + "</a></li>";
    }
    return WebAnswer{"text/html; charset=utf-8",
                     "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + htmlEscaped(b["title"].get<std::string>()) +
                         "</title></head><body><header class=\"style-" + std::to_string(b["background"].get<std::int64_t>()) +
                         "\"><h1>" + htmlEscaped(b["title"].get<std::string>()) + "</h1><h2>" +
                         htmlEscaped(b["sub_title"].get<std::string>()) + "</h2><h3>" +
                         htmlEscaped(b["third_title"].get<std::string>()) + "</h3></header><p>" +
                         htmlEscaped(b["show_title"].get<std::string>()) + "</p><ul>" + goods + "</ul></body></html>"};
  };
}

}  // namespace localplatform
