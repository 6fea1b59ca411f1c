// The shop's outlets (door shops): the list by type and keyword with page_no/page_size paging, one
// outlet, add, update and delete; and the outlet map page, whose sample places hand the chosen
// place back through the bridge. An outlet record is kept as the client reads it; a picture's
// thumbnail address is its full address with the platform's thumbnail suffix.
#include <algorithm>
#include <cctype>

#include "local-platform/GatewayMethods.h"
#include "local-platform/ReadJson.h"

namespace localplatform {

namespace {

using nlohmann::json;

// The answer of the single get, update and delete when the current shop's list has no outlet with
// the id asked for.
constexpr int kNoOutlet = 41501;
constexpr int kBadParameter = 41502;
// Appended to each full picture address to make the image_thumb entries. outletFrom refuses an
// address that already contains it, since the thumbnail would then carry the suffix twice.
constexpr const char* kThumbnailSuffix = "!240x240+2x.jpg";

platform::Error problem(const std::string& what) {
  return platform::Error(SampleData::kErrorDomain, 1, "outlets.json: " + what);
}

// Returns the list filed under call.shopId() by reference, so a change made through it changes the
// sample data itself. The key is the id as text because JSON object keys are text. A shop without
// an entry gets an empty list here, so callers need no null check.
json& outletsOf(GatewayCall& call) {
  auto& list = call.data.outlets["shops"][std::to_string(call.shopId())];
  if (!list.is_array()) list = json::array();
  return list;
}

// Returns a pointer into the current shop's list, or null. Inserting into or erasing from that
// list invalidates the pointer, so use it before either. An outlet of another shop is not found,
// and the first match wins.
json* outletOf(GatewayCall& call, const std::string& id) {
  for (auto& outlet : outletsOf(call)) {
    // The null default makes a missing or non-text id fail the first test, so get is reached only
    // for text and cannot throw.
    if (outlet.value("id", json()).is_string() && outlet["id"].get<std::string>() == id) return &outlet;
  }
  return nullptr;
}

// A missing key or a value that is not a boolean counts as false, so records need not carry the
// key.
bool flag(const json& outlet, const char* key) {
  auto it = outlet.find(key);
  return it != outlet.end() && it->is_boolean() && it->get<bool>();
}

// Matches bytes exactly, so letter case counts. A missing or non-text field does not match.
bool contains(const json& outlet, const char* key, const std::string& keyword) {
  auto it = outlet.find(key);
  return it != outlet.end() && it->is_string() && it->get<std::string>().find(keyword) != std::string::npos;
}

// Splits at commas and drops empty pieces: "a.jpg,,b.jpg," gives a.jpg and b.jpg, and an empty
// text gives an empty list.
std::vector<std::string> splitPictures(const std::string& text) {
  std::vector<std::string> pictures;
  std::size_t start = 0;
  // Equality is allowed because a trailing comma leaves start equal to the size. substr accepts
  // that position and gives an empty piece, and the missing comma then ends the loop.
  while (start <= text.size()) {
    const auto comma = text.find(',', start);
    const auto piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!piece.empty()) pictures.push_back(piece);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return pictures;
}

// The outlet the add and update parameters describe, or the reason they are refused.
std::variant<json, std::string> outletFrom(const GatewayCall& call) {
  for (const char* key : {"name", "phone2", "image", "business_hours_advanced", "is_store", "is_self_fetch"}) {
    // The reason is built as a std::string so that it takes the text side of the variant, which
    // the callers test for; a json value could hold text too.
    if (!call.has(key)) return std::string("缺少参数 ") + key;
  }
  if (call.param("name").empty() || call.param("phone2").empty()) return std::string("网点名称和联系电话不能为空");
  const auto pictures = splitPictures(call.param("image"));
  if (pictures.empty()) return std::string("请添加至少一张照片");
  for (const auto& picture : pictures) {
    if (picture.find(kThumbnailSuffix) != std::string::npos) return std::string("图片地址不能是缩略图: " + picture);
  }
  const json hours = readJson(call.param("business_hours_advanced"));
  if (!hours.is_array()) return std::string("business_hours_advanced 不是列表");
  for (const auto& entry : hours) {
    // The object test must come first, because value() throws on any other kind of JSON. The
    // entries of weekdays are not looked at, and an empty list of hours passes.
    if (!entry.is_object() || !entry.value("open_time", json()).is_string() ||
        !entry.value("close_time", json()).is_string() || !entry.value("weekdays", json()).is_array()) {
      return std::string("营业时间格式错误");
    }
  }
  json thumbs = json::array();
  for (const auto& picture : pictures) thumbs.push_back(picture + kThumbnailSuffix);
  // Exactly "1" means yes. An outlet may be both a store and a self-fetch point, but not neither.
  const bool store = call.param("is_store") == "1";
  const bool selfFetch = call.param("is_self_fetch") == "1";
  if (!store && !selfFetch) return std::string("请选择网点类型");
  // The record has no id or store_id yet; add and update set both before storing it.
  return json{{"name", call.param("name")},
              {"phone1", call.param("phone1")},
              {"phone2", call.param("phone2")},
              {"area", call.param("area")},
              {"county_id", call.param("county_id")},
              {"city", call.param("city")},
              {"province", call.param("province")},
              {"address", call.param("address")},
              {"image", pictures},
              {"image_thumb", thumbs},
              {"business_hours", call.param("business_hours")},
              {"business_hours_advanced", hours},
              {"is_store", store},
              {"is_self_fetch", selfFetch},
              {"description", call.param("description")},
              {"lng", call.param("lng")},
              {"lat", call.param("lat")}};
}

std::string percentEncoded(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The bytes are taken as unsigned: a negative char would be out of range for isalnum and for the
  // index into hex. UTF-8 text is encoded byte by byte, so one Chinese character becomes three %XX
  // groups.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High half first, then the low half: '&' is 0x26 and becomes "%26".
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// The data names its pictures by path on the static-file host; an outlet saved by a client keeps
// the addresses it sent.
json answered(const GatewayCall& call, json outlet) {
  // The outlet was passed by value, so the addresses are completed in a copy and the stored record
  // keeps its own.
  for (const char* key : {"image", "image_thumb"}) {
    if (!outlet.value(key, json()).is_array()) continue;
    for (auto& address : outlet[key]) {
      if (address.is_string()) address = absolute(call.staticBase, address.get<std::string>());
    }
  }
  return outlet;
}

}  // namespace

void addOutletMethods(GatewayMethods& methods) {
  methods["mzv.offlines/1.0.0/get"] = [](GatewayCall& call) {
    const std::string type = call.param("type");
    // Leaving type out means no filter, but sending it empty is refused, since an empty text is
    // neither of the two names.
    if (call.has("type") && type != "store" && type != "self_fetch") return gatewayError(kBadParameter, "type 参数错误");
    // The defaults stand in only for an absent parameter. One that is sent but yields no number
    // leaves the optional empty and is refused below.
    const auto pageNo = call.has("page_no") ? call.number("page_no") : std::optional<std::int64_t>(1);
    const auto pageSize = call.has("page_size") ? call.number("page_size") : std::optional<std::int64_t>(20);
    // These limits also keep the index arithmetic small: the largest first index is 99999 * 1000 =
    // 99,999,000.
    if (!pageNo || !pageSize || *pageNo < 1 || *pageNo > 100000 || *pageSize < 1 || *pageSize > 1000) {
      return gatewayError(kBadParameter, "分页参数错误");
    }
    const std::string keyword = call.param("keyword");
    json matched = json::array();
    for (const auto& outlet : outletsOf(call)) {
      if (type == "store" && !flag(outlet, "is_store")) continue;
      if (type == "self_fetch" && !flag(outlet, "is_self_fetch")) continue;
      if (!keyword.empty() && !contains(outlet, "name", keyword) && !contains(outlet, "address", keyword)) continue;
      matched.push_back(outlet);
    }
    json page = json::array();
    // Page 3 with a size of 20 starts at index 40 and ends before 60. A page past the end gives an
    // empty list, not an error.
    const auto first = static_cast<std::size_t>((*pageNo - 1) * *pageSize);
    for (std::size_t i = first; i < matched.size() && i < first + static_cast<std::size_t>(*pageSize); ++i) {
      page.push_back(answered(call, matched[i]));
    }
    // The total counts the matches before paging, so the client can tell whether more pages
    // follow.
    return gatewayResponse({{"list", page}, {"total_results", matched.size()}});
  };
  methods["mzv.offline/1.0.0/get"] = [](GatewayCall& call) {
    const json* outlet = outletOf(call, call.param("id"));
    if (!outlet) return gatewayError(kNoOutlet, "网点不存在");
    return gatewayResponse(answered(call, *outlet));
  };
  methods["mzv.offline/1.0.0/add"] = [](GatewayCall& call) {
    auto made = outletFrom(call);
    if (auto* refused = std::get_if<std::string>(&made)) return gatewayError(kBadParameter, *refused);
    json outlet = std::get<json>(std::move(made));
    // The counter is shared by all shops and moves only after the parameters were accepted, so a
    // refused add uses up no id. With next_id 8 the outlet becomes "8" and the counter 9. Deleting
    // does not move it back.
    auto& next = call.data.outlets["next_id"];
    const std::int64_t id = next.is_number_integer() ? next.get<std::int64_t>() : 1;
    next = id + 1;
    outlet["id"] = std::to_string(id);
    outlet["store_id"] = std::to_string(id);
    // The new outlet goes to the front, so it comes first in the unfiltered list.
    outletsOf(call).insert(outletsOf(call).begin(), std::move(outlet));
    return gatewayResponse({{"is_success", true}});
  };
  methods["mzv.offline/1.0.0/update"] = [](GatewayCall& call) {
    json* outlet = outletOf(call, call.param("id"));
    if (!outlet) return gatewayError(kNoOutlet, "网点不存在");
    // The lookup comes first, so an unknown id is reported even when the parameters are bad too.
    // The pointer stays valid because outletFrom does not touch the list.
    auto made = outletFrom(call);
    if (auto* refused = std::get_if<std::string>(&made)) return gatewayError(kBadParameter, *refused);
    json changed = std::get<json>(std::move(made));
    // The whole record is replaced by what the parameters describe, so both ids must be carried
    // over or the outlet could no longer be found. A record without a store_id gets null.
    changed["id"] = (*outlet)["id"];
    changed["store_id"] = outlet->value("store_id", json());
    *outlet = std::move(changed);
    return gatewayResponse({{"is_success", true}});
  };
  methods["mzv.offline/1.0.0/delete"] = [](GatewayCall& call) {
    // The search and the erase must work on the same list, since the iterator belongs to it.
    // outletOf gives a pointer, which erase cannot take.
    auto& list = outletsOf(call);
    const std::string id = call.param("id");
    auto it = std::find_if(list.begin(), list.end(), [&](const json& outlet) {
      return outlet.value("id", json()).is_string() && outlet["id"].get<std::string>() == id;
    });
    if (it == list.end()) return gatewayError(kNoOutlet, "网点不存在");
    list.erase(it);
    return gatewayResponse({{"is_success", true}});
  };
}

void addOutletPages(WebPages& pages) {
  // The outlet map page: each sample place is a link that hands the place to the application.
  pages["/v2/mzvapp/teamphysical"] = [](GatewayCall& call) -> WebAnswer {
    const auto& request = call.request;
    const auto& data = call.data;
    std::string body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>选择网点位置</title></head><body>";
    body += "<p>" + htmlEscaped(request.param("type") == "edit" ? "重新选择网点位置" : "选择新网点的位置") + "</p><ul>";
    for (const auto& place : data.outlets.value("places", json::array())) {
      std::string link = "pelorajs://putData?datatype=store_address";
      for (const char* key : {"address", "district", "city", "province", "lat", "lng", "areacode"}) {
        // Reading a value that is not text as a std::string would throw; checkOutlets requires all
        // seven keys to be text. Encoding keeps an '&' or '=' inside an address from splitting the
        // link's parameters.
        link += std::string("&") + key + "=" + percentEncoded(place.value(key, std::string()));
      }
      // The finished link is escaped once more for the HTML attribute, a separate layer from the
      // percent encoding of its values.
      body += "<li><a href=\"" + htmlEscaped(link) + "\">" + htmlEscaped(place.value("district", std::string()) + " " +
                                                                  place.value("address", std::string())) +
              "</a></li>";
    }
    return {"text/html; charset=utf-8", body + "</ul></body></html>"};
  };
}

// Checks the shape that the methods and the map page rely on, and stops at the first problem. Each
// contains() comes before the [] because reading a missing key of a const json is undefined.
platform::Result<void> checkOutlets(const nlohmann::json& outlets) {
  if (!outlets.contains("shops") || !outlets["shops"].is_object()) return problem("\"shops\" is not an object");
  for (const auto& [shop, list] : outlets["shops"].items()) {
    if (!list.is_array()) return problem("the outlets of shop " + shop + " are not a list");
    for (const auto& outlet : list) {
      if (!outlet.is_object() || !outlet.value("id", json()).is_string() || !outlet.value("name", json()).is_string() ||
          !outlet.value("image", json()).is_array() || !outlet.value("business_hours_advanced", json()).is_array()) {
        return problem("an outlet of shop " + shop + " needs a text \"id\" and \"name\" and lists \"image\" and "
                       "\"business_hours_advanced\"");
      }
    }
  }
  // add could start from 1 without a counter, but that id might already belong to an outlet in the
  // data, so the file must state it.
  if (!outlets.value("next_id", json()).is_number_integer()) return problem("\"next_id\" is not a whole number");
  if (!outlets.contains("places") || !outlets["places"].is_array()) return problem("\"places\" is not a list");
  for (const auto& place : outlets["places"]) {
    for (const char* key : {"address", "district", "city", "province", "lat", "lng", "areacode"}) {
      if (!place.is_object() || !place.value(key, json()).is_string()) {
        return problem(std::string("a place needs a text \"") + key + "\"");
      }
    }
  }
  return {};
}

}  // namespace localplatform
