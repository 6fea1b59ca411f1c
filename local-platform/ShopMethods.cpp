// The chosen shop's own record with the hub's menu rows, its update, and its certification rows.
#include "local-platform/GatewayMethods.h"
#include "local-platform/SampleData.h"

namespace localplatform {

namespace {

using nlohmann::json;

constexpr int kNoShop = 41001;
constexpr int kNoReturnAddress = 50000;

platform::Error problem(const std::string& what) {
  return platform::Error(SampleData::kErrorDomain, 1, "shop.json: " + what);
}

// The shop a record call is about: its "shop_id", else the usual shop of the call.
std::int64_t recordShop(GatewayCall& call) {
  if (auto id = call.number("shop_id")) return *id;
  return call.shopId();
}

json* recordOf(GatewayCall& call, std::int64_t shopId) {
  auto& records = call.data.shopRecords["records"];
  auto found = records.find(std::to_string(shopId));
  return found == records.end() ? nullptr : &*found;
}

}  // namespace

void addShopMethods(GatewayMethods& methods) {
  methods["mzv.shop/1.0.0/get"] = [](GatewayCall& call) {
    const std::int64_t id = recordShop(call);
    const json* team = call.data.shop(id);
    if (!team) return gatewayError(kNoShop, "没有这个店铺");
    json shop = *team;
    json menu = json::array();
    if (const json* record = recordOf(call, id)) {
      for (const auto& [field, value] : record->items()) {
        if (field == "menu") {
          menu = value;
        } else if (field != "certificationinfo" && field != "total_certification_pass" && field != "return_address") {
          shop[field] = value;
        }
      }
    }
    return gatewayResponse({{"shop", shop}, {"menu", menu}});
  };
  // Only the fields sent change; a shop without a record of its own gets one.
  methods["mzv.shop/1.0.0/update"] = [](GatewayCall& call) {
    const std::int64_t id = recordShop(call);
    if (!call.data.shop(id)) return gatewayError(kNoShop, "没有这个店铺");
    json& record = call.data.shopRecords["records"][std::to_string(id)];
    if (!record.is_object()) record = json::object();
    for (const char* field : {"team_name", "address", "area", "city", "province", "lat", "lng", "intro", "contact_name",
                              "contact_qq", "contact_weixin", "service_qq", "county_id", "name", "contact_mobile"}) {
      if (call.has(field)) record[field] = call.param(field);
    }
    // The record shows the name the update sends as "team_name".
    if (call.has("team_name")) record["name"] = call.param("team_name");
    return gatewayResponse({{"is_success", true}});
  };
  // Whether a code is right: the sample code, sent before to that phone for that business.
  methods["mzv.auth.sms/1.0.0/valid"] = [](GatewayCall& call) {
    const json& sent = call.data.finance["sms_sent"];
    const std::string key = call.param("mobile") + "|" + call.param("biz");
    const bool valid = sent.is_object() && sent.contains(key) && call.param("sms_code") == call.data.finance["sms_code"];
    return gatewayResponse({{"is_success", valid}});
  };
  // The chosen shop's default return address; a shop without one answers 50000.
  methods["mzv.shop.returnaddress/1.0.0/get"] = [](GatewayCall& call) {
    const json* record = recordOf(call, call.shopId());
    if (!record || !record->contains("return_address")) return gatewayError(kNoReturnAddress, "未设置默认退货地址");
    return gatewayResponse((*record)["return_address"]);
  };
  methods["mzv.shop.returnaddress/1.0.0/save"] = [](GatewayCall& call) {
    const std::int64_t id = call.shopId();
    if (!call.data.shop(id)) return gatewayError(kNoShop, "没有这个店铺");
    for (const char* required : {"phone2", "notice_mobile", "county_id", "contact_name", "area", "address"}) {
      if (call.param(required).empty()) return gatewayError(40002, std::string("缺少参数") + required);
    }
    json& record = call.data.shopRecords["records"][std::to_string(id)];
    if (!record.is_object()) record = json::object();
    json address = record.value("return_address", json{{"id", 500 + id}});
    address["mzv_id"] = id;
    for (const char* field : {"phone1", "phone2", "notice_mobile", "county_id", "contact_name", "area", "address"}) {
      address[field] = call.param(field);
    }
    record["return_address"] = address;
    return gatewayResponse({{"is_success", true}});
  };
  methods["xsm.shop.certificationinfo/1.0.0/get"] = [](GatewayCall& call) {
    const json* record = recordOf(call, call.shopId());
    if (!record) return gatewayResponse({{"certificationinfo", json::array()}, {"total_certification_pass", 0}});
    return gatewayResponse({{"certificationinfo", record->value("certificationinfo", json::array())},
                            {"total_certification_pass", record->value("total_certification_pass", json(0))}});
  };
}

// The merchant forum's threads the shop screens open (other threads get the forum's plain page),
// and the pages about the shop's bound accounts.
void addShopPages(WebPages& pages) {
  for (const auto& [alias, title] : std::vector<std::pair<std::string, std::string>>{
           {"pg05code", "已绑定的微博"}, {"pg06code", "绑定微博"}, {"pg07code", "已绑定的微信公众号"}}) {
    pages["/v2/feature/" + alias] = [title](GatewayCall&) -> WebAnswer {
      return {"text/html; charset=utf-8", "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                                              "</title></head><body><p>" + title + "</p></body></html>"};
    };
  }
  pages["/forum.php"] = [](GatewayCall& call) -> WebAnswer {
    const std::string title = call.param("tid") == "1003" ? "退货地址说明" : "商家论坛";
    const std::string body = call.param("tid") == "1003"
                                 ? "<p>买家申请退货时，系统会把默认退货地址发给买家。</p>"
                                 : "<p>帖子 " + call.param("tid") + "</p>";
    return {"text/html; charset=utf-8",
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>" + body +
                "</body></html>"};
  };
}

platform::Result<void> checkShop(const nlohmann::json& shop) {
  if (!shop.contains("records") || !shop["records"].is_object()) return problem("\"records\" is not an object");
  for (const auto& [id, record] : shop["records"].items()) {
    if (!record.is_object()) return problem("the record of shop " + id + " is not an object");
    for (const char* list : {"menu", "certificationinfo"}) {
      if (record.contains(list) && !record[list].is_array()) return problem("\"" + std::string(list) + "\" of shop " + id + " is not a list");
    }
    if (record.contains("return_address") && !record["return_address"].is_object()) {
      return problem("the return address of shop " + id + " is not an object");
    }
    for (const auto& group : record.value("certificationinfo", json::array())) {
      if (!group.is_array()) return problem("a certification group of shop " + id + " is not a list");
    }
  }
  return {};
}

}  // namespace localplatform
