// The chosen shop's own record with the hub's menu rows, its update, and its certification rows.
#include "local-platform/GatewayMethods.h"
#include "local-platform/SampleData.h"

namespace localplatform {

namespace {

using nlohmann::json;

constexpr int kNoShop = 41001;
// Tells the client that the shop exists but has no default return address, as opposed to kNoShop.
constexpr int kNoReturnAddress = 50000;

// Builds the error checkShop returns.
platform::Error problem(const std::string& what) {
  return platform::Error(SampleData::kErrorDomain, 1, "shop.json: " + what);
}

// The shop a record call is about: its "shop_id", else the usual shop of the call.
std::int64_t recordShop(GatewayCall& call) {
  // The id is not checked here; both callers look the shop up themselves and answer kNoShop when
  // it is unknown.
  if (auto id = call.number("shop_id")) return *id;
  return call.shopId();
}

// Returns a pointer into the data, or null for a shop without a record. Unlike the indexing the
// writing methods use, it does not add an entry, so reads leave the records as they are.
json* recordOf(GatewayCall& call, std::int64_t shopId) {
  auto& records = call.data.shopRecords["records"];
  auto found = records.find(std::to_string(shopId));
  return found == records.end() ? nullptr : &*found;
}

}  // namespace

// Registers handlers that work on two sources: the team entry, which decides whether a shop
// exists, and the shop's record, which holds its details and changes. Certifications in progress
// lie apart from both, under the finance data.
void addShopMethods(GatewayMethods& methods) {
  // Builds the shop in layers: a copy of the team entry, then defaults, then the record's fields.
  methods["mzv.shop/1.0.0/get"] = [](GatewayCall& call) {
    const std::int64_t id = recordShop(call);
    const json* team = call.data.shop(id);
    if (!team) return gatewayError(kNoShop, "没有这个店铺");
    json shop = *team;
    // A shop without a record of its own (one created in the run) still answers every key the
    // client requires, from what its team entry says.
    shop["sid"] = std::to_string(id);
    // Holds until the record has a "name" of its own, which replaces it in the loop below.
    shop["name"] = team->value("team_name", "");
    shop["contact_weixin"] = team->value("weixin", "");
    // A null counts as missing too, so the client gets a text for these fields unless the entry
    // holds something else.
    for (const char* field : {"business", "contact_mobile", "contact_name", "contact_qq", "intro", "logo"}) {
      if (!shop.contains(field) || shop[field].is_null()) shop[field] = "";
    }
    json menu = json::array();
    // The record comes after the defaults, so its values win over both them and the team entry.
    if (const json* record = recordOf(call, id)) {
      for (const auto& [field, value] : record->items()) {
        if (field == "menu") {
          // The menu is answered beside the shop, not as one of its fields.
          menu = value;
        } else if (field != "certificationinfo" && field != "total_certification_pass" && field != "return_address") {
          // The three fields held back are answered by methods of their own: the certification
          // rows and their pass total by "xsm.shop.certificationinfo", the address by
          // "mzv.shop.returnaddress".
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
    // Indexing adds a null entry for a shop without a record, which the next line turns into an
    // object.
    json& record = call.data.shopRecords["records"][std::to_string(id)];
    if (!record.is_object()) record = json::object();
    for (const char* field : {"team_name", "address", "area", "city", "province", "lat", "lng", "intro", "contact_name",
                              "contact_qq", "contact_weixin", "service_qq", "county_id", "name", "contact_mobile"}) {
      // A field sent empty is stored empty, while one not sent keeps its value. When both "name"
      // and "team_name" are sent, "team_name" decides the name, because it is applied after this
      // loop.
      if (call.has(field)) record[field] = call.param(field);
    }
    // The record shows the name the update sends as "team_name".
    if (call.has("team_name")) record["name"] = call.param("team_name");
    return gatewayResponse({{"is_success", true}});
  };
  // Whether a code is right: the sample code, sent before to that phone for that business.
  methods["mzv.auth.sms/1.0.0/valid"] = [](GatewayCall& call) {
    const json& sent = call.data.finance["sms_sent"];
    // One entry stands for a phone and a purpose together, joined as "mobile|biz", so a code sent
    // for one purpose does not count for another.
    const std::string key = call.param("mobile") + "|" + call.param("biz");
    // The tests run from left to right, so nothing is looked up before the first code has been
    // sent. Data without a sample code makes every code wrong, since a text never equals null.
    const bool valid = sent.is_object() && sent.contains(key) && call.param("sms_code") == call.data.finance["sms_code"];
    return gatewayResponse({{"is_success", valid}});
  };
  // The chosen shop's default return address; a shop without one answers 50000.
  methods["mzv.shop.returnaddress/1.0.0/get"] = [](GatewayCall& call) {
    const json* record = recordOf(call, call.shopId());
    // The record may be missing altogether, so the pointer is tested before the field.
    if (!record || !record->contains("return_address")) return gatewayError(kNoReturnAddress, "未设置默认退货地址");
    // The address itself is the reply, without a key around it.
    return gatewayResponse((*record)["return_address"]);
  };
  methods["mzv.shop.returnaddress/1.0.0/save"] = [](GatewayCall& call) {
    const std::int64_t id = call.shopId();
    if (!call.data.shop(id)) return gatewayError(kNoShop, "没有这个店铺");
    // "phone1" is left out because it is optional; it is still stored below. The error names the
    // first missing field in this order.
    for (const char* required : {"phone2", "notice_mobile", "county_id", "contact_name", "area", "address"}) {
      if (call.param(required).empty()) return gatewayError(40002, std::string("缺少参数") + required);
    }
    json& record = call.data.shopRecords["records"][std::to_string(id)];
    if (!record.is_object()) record = json::object();
    // A first address gets an id derived from the shop, 507 for shop 7; a later save starts from
    // the stored address and so keeps its id.
    json address = record.value("return_address", json{{"id", 500 + id}});
    address["mzv_id"] = id;
    for (const char* field : {"phone1", "phone2", "notice_mobile", "county_id", "contact_name", "area", "address"}) {
      address[field] = call.param(field);
    }
    // The address above is a copy, so the changes take effect only when it is put back.
    record["return_address"] = address;
    return gatewayResponse({{"is_success", true}});
  };
  methods["xsm.shop.certificationinfo/1.0.0/get"] = [](GatewayCall& call) {
    const json* record = recordOf(call, call.shopId());
    // A shop without a record is answered as one with no certification, not as an error.
    if (!record) return gatewayResponse({{"certificationinfo", json::array()}, {"total_certification_pass", 0}});
    return gatewayResponse({{"certificationinfo", record->value("certificationinfo", json::array())},
                            {"total_certification_pass", record->value("total_certification_pass", json(0))}});
  };
  // Certification submissions (signed entry): company (2) and hand-reviewed (3) ones go under
  // review; a quick one (4) answers the payment request and waits for the payment's redirect.
  for (const char* way : {"post", "update"}) {
    // The two methods share one handler. The flag is captured by value because the handler runs
    // long after this loop has ended.
    const bool full = std::string(way) == "update";
    methods[std::string("mzvpartner.account.team.certification/1.0.0/") + way] = [full](GatewayCall& call) {
      const auto id = call.number("mzv_id");
      if (!id || !call.data.shop(*id)) return gatewayError(kNoShop, "没有这个店铺");
      // The list grows with the type and the method. An "update" of type 2 needs 12 fields: these
      // two, four for the company and six for the shop.
      std::vector<std::string> needed = {"type", "admin_id"};
      const auto type = call.number("type");
      // The type may be absent here; an empty optional equals no number, so the comparisons simply
      // fail.
      if (type == 2) needed.insert(needed.end(), {"company_name", "license", "identity_front", "identity_back"});
      if (type == 3) needed.insert(needed.end(), {"identity_hold", "id_name", "id_number"});
      if (type == 4) needed.insert(needed.end(), {"id_name", "id_number", "id_type"});
      if (full) needed.insert(needed.end(), {"company_id", "team_name", "province", "city", "area", "address"});
      for (const auto& key : needed) {
        // Stops at the first missing field and names it, before anything is written.
        if (call.param(key).empty()) return gatewayError(40002, "缺少参数" + key);
      }
      // Comes after the check for missing fields, so no type at all answers 40002 and a type of 5
      // answers 40003. From here on the type has a value.
      if (type != 2 && type != 3 && type != 4) return gatewayError(40003, "认证类型不正确");
      json& money = call.data.finance["shops"][std::to_string(*id)];
      if (!money.is_object()) money = json::object();
      // Must be read before the new certification is stored, or a first submission would also be
      // answered as "update".
      const bool isNew = !money.contains("certification");
      json& pending = call.data.shopRecords["quick_payments"];
      if (type == 4) {
        // Only a mark that a payment is open. The certification stays as it was until the redirect
        // method finds this mark.
        pending[std::to_string(*id)] = true;
        // Fixed local values in the shape of a payment request; only the prepay id varies,
        // "wx-prepay-7" for shop 7.
        return gatewayResponse({{"certificate_type", isNew ? "new" : "update"}, {"appid", "wx-local"},
                                {"partnerid", "1230000109"}, {"prepayid", "wx-prepay-" + std::to_string(*id)},
                                {"noncestr", "local-nonce"}, {"timestamp", 1797120000}, {"package", "Sign=WXPay"},
                                {"sign", "local-pay-sign"}});
      }
      // Under review with what was submitted, as the state read answers it (and a refusal keeps it).
      json certification = {{"type", *type}, {"status", 2}, {"check_result", json::object()}};
      for (const char* key : {"company_name", "license", "identity_front", "identity_back", "identity_hold", "id_name",
                              "id_number"}) {
        // Only what was sent is kept, so the stored certification shows which fields this
        // submission had.
        if (call.has(key)) certification[key] = call.param(key);
      }
      // Kept as a number, unlike the texts above.
      if (const auto idType = call.number("id_type")) certification["id_type"] = *idType;
      // Replaces an earlier certification whole; nothing of its fields or its check result carries
      // over.
      money["certification"] = std::move(certification);
      // An "update" also sets the record's "name", which "mzv.shop" get answers as the shop's
      // name.
      if (full && call.has("team_name")) call.data.shopRecords["records"][std::to_string(*id)]["name"] = call.param("team_name");
      return gatewayResponse({{"certificate_type", isNew ? "new" : "update"}});
    };
  }
  methods["mzvpartner.account.team.certification/1.0.0/skip"] = [](GatewayCall& call) {
    const auto id = call.number("mzv_id");
    // Changes nothing: skipping succeeds for a known shop. The id is tested first because an empty
    // one may not be read.
    return gatewayResponse({{"success", id.has_value() && call.data.shop(*id) != nullptr}});
  };
  // The payment's result: whether it passed is the data's switch "quick_pay_passes".
  methods["mzvpartner.account.team.certification/1.0.0/redirect"] = [](GatewayCall& call) {
    const auto id = call.number("mzv_id");
    if (!id || !call.data.shop(*id)) return gatewayError(kNoShop, "没有这个店铺");
    json& pending = call.data.shopRecords["quick_payments"];
    const std::string key = std::to_string(*id);
    // Without an open quick payment the answer is "not paid", not an error.
    if (!pending.is_object() || !pending.contains(key)) return gatewayResponse({{"pay_success", 0}});
    // Data without the switch lets the payment pass. The value must be a boolean, which checkShop
    // makes sure of.
    const bool passed = call.data.shopRecords.value("quick_pay_passes", true);
    if (passed) {
      // A passed payment is used up, so a second redirect answers 0. After a failed one the mark
      // stays, and the redirect can be asked again.
      pending.erase(key);
      // The quick certification comes into being here, with status 0 and not the 2 of a submission
      // under review, and replaces any earlier one.
      call.data.finance["shops"][key]["certification"] = {{"type", 4}, {"status", 0}, {"check_result", json::object()}};
    }
    return gatewayResponse({{"pay_success", passed ? 1 : 0}});
  };
  methods["mzvpartner.account.company/1.0.0/get"] = [](GatewayCall& call) {
    const auto companyId = call.number("company_id");
    if (!companyId || call.param("admin_id").empty()) return gatewayError(40002, "缺少参数");
    // Loops over a copy of the list, which lives until the loop ends; data without companies falls
    // through to the error below.
    for (const auto& company : call.data.shops.value("companies", json::array())) {
      if (company.value("company_id", json(0)) != *companyId) continue;
      json out = {{"company_id", *companyId}, {"status", 0}, {"county_id", company.value("county_id", json(""))}};
      for (const char* field : {"company_name", "company_address", "province", "city", "area", "address"}) {
        // A field the company lacks is answered as an empty text, so the reply has the same keys
        // for every company.
        out[field] = company.value(field, json(""));
      }
      return gatewayResponse(out);
    }
    return gatewayError(60100, "公司不存在");
  };
}

// The merchant forum's threads the shop screens open (other threads get the forum's plain page),
// and the pages about the shop's bound accounts.
namespace {

// The shop's name and introduction as its records hold them now (a rename shows at once).
std::pair<std::string, std::string> shopNameAndIntro(GatewayCall& call) {
  const auto id = call.shopId();
  const json* team = call.data.shop(id);
  // The team entry gives the name a shop started with, and the record's "team_name" replaces it
  // below. An unknown shop yields an empty name.
  std::string name = team ? team->value("team_name", "") : "";
  std::string intro;
  const json& records = call.data.shopRecords["records"];
  if (auto found = records.find(std::to_string(id)); found != records.end()) {
    if (found->contains("team_name") && (*found)["team_name"].is_string()) name = (*found)["team_name"];
    if (found->contains("intro") && (*found)["intro"].is_string()) intro = (*found)["intro"];
  }
  return {name, intro};
}

}  // namespace

// Registers pages that are built anew on each request, so the home page follows the data as it
// changes.
void addShopPages(WebPages& pages) {
  // The shop's home page as buyers see it, titled with the shop's name.
  pages["/v2/showcase/homepage"] = [](GatewayCall& call) -> WebAnswer {
    const auto [name, intro] = shopNameAndIntro(call);
    // Name and introduction are free text, so both are escaped before they go into the HTML. The
    // escaped title serves the title element and the heading alike.
    const std::string title = htmlEscaped(name.empty() ? "店铺主页" : name);
    return {"text/html; charset=utf-8", "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                                            "</title></head><body><h1>" + title + "</h1><p>" + htmlEscaped(intro) +
                                            "</p></body></html>"};
  };
  for (const auto& page : std::vector<std::pair<std::string, std::string>>{
           {"pg05code", "已绑定的微博"}, {"pg06code", "绑定微博"}, {"pg07code", "已绑定的微信公众号"}}) {
    // Each handler owns a copy of its title, because the list in the loop is a temporary that is
    // gone when the page is asked for.
    pages["/v2/feature/" + page.first] = [title = page.second](GatewayCall&) -> WebAnswer {
      return {"text/html; charset=utf-8", "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                                              "</title></head><body><p>" + title + "</p></body></html>"};
    };
  }
  // The agreement a merchant accepts by creating a shop.
  pages["/v2/account/readme"] = [](GatewayCall&) -> WebAnswer {
    return {"text/html; charset=utf-8",
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>店铺创建协议</title></head><body>"
            "<p>创建店铺即表示你同意遵守平台的经营规范，如实填写店铺信息，并对店铺内发布的商品负责。</p></body></html>"};
  };
  pages["/forum.php"] = [](GatewayCall& call) -> WebAnswer {
    // The thread number is compared as text, so only exactly "1003" opens the return address
    // thread.
    const std::string title = call.param("tid") == "1003" ? "退货地址说明" : "商家论坛";
    const std::string body = call.param("tid") == "1003"
                                 ? "<p>买家申请退货时，系统会把默认退货地址发给买家。</p>"
                                 : "<p>帖子 " + call.param("tid") + "</p>";
    return {"text/html; charset=utf-8",
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>" + body +
                "</body></html>"};
  };
}

// Checks the shapes the methods above rely on and returns the first problem found. Optional parts
// are checked only where they are present.
platform::Result<void> checkShop(const nlohmann::json& shop) {
  // "records" must be there even if empty, since the updating methods add their entries to it.
  if (!shop.contains("records") || !shop["records"].is_object()) return problem("\"records\" is not an object");
  if (shop.contains("quick_pay_passes") && !shop["quick_pay_passes"].is_boolean()) {
    return problem("\"quick_pay_passes\" is not true or false");
  }
  for (const auto& [id, record] : shop["records"].items()) {
    if (!record.is_object()) return problem("the record of shop " + id + " is not an object");
    // "menu" is passed on to the client as it is, so a wrong shape would otherwise show up only
    // there.
    for (const char* list : {"menu", "certificationinfo"}) {
      if (record.contains(list) && !record[list].is_array()) return problem("\"" + std::string(list) + "\" of shop " + id + " is not a list");
    }
    if (record.contains("return_address") && !record["return_address"].is_object()) {
      return problem("the return address of shop " + id + " is not an object");
    }
    // Can loop without a further test, because the field has just been shown to be a list or
    // absent.
    for (const auto& group : record.value("certificationinfo", json::array())) {
      if (!group.is_array()) return problem("a certification group of shop " + id + " is not a list");
    }
  }
  // The decoration's error already names its place in the file, so it is passed on unchanged.
  if (auto decorChecked = checkDecor(shop); !decorChecked) return decorChecked.error();
  return {};
}

}  // namespace localplatform
