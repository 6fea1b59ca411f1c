// Shop decoration (solutions, templates, header backgrounds), shop categories, shop creation, one
// shop's team record and the shop-name check. The sample lives under "decor" of shop.json; what the
// client changes (a solution chosen, a home page, a header, a new shop) lasts for the run.
#include "local-platform/GatewayMethods.h"
#include "local-platform/SampleData.h"

namespace localplatform {

namespace {

using nlohmann::json;

// kMissing also answers a parameter that is there but malformed, such as a "business" text that is
// not JSON.
constexpr int kMissing = 40002;
constexpr int kNoShop = 41001;
constexpr int kNoTemplate = 41301;
constexpr int kNoSolution = 41302;
constexpr int kNoSize = 41303;

// Builds the error checkDecor returns; the prefix tells which part of the data file to mend.
platform::Error problem(const std::string& what) {
  return platform::Error(SampleData::kErrorDomain, 1, "shop.json: decor: " + what);
}

// Gives a reference into the run's data, so a write through it lasts. Data without "decor" gets a
// null entry here, over which the loops below simply run zero times.
json& decor(GatewayCall& call) { return call.data.shopRecords["decor"]; }

// An address the data gives as a path is served by the web host.
std::string onWebHost(const GatewayCall& call, const std::string& address) {
  // An empty address stays empty, so a missing picture does not turn into the address of the host
  // itself.
  return !address.empty() && address.front() == '/' ? call.webBase + address : address;
}

// The decoration state of a shop; a shop the sample does not list is set up, as the sample shops are.
json& shopState(GatewayCall& call, std::int64_t shopId) {
  // The returned reference points into the data, and even a read adds the entry for an unlisted
  // shop.
  json& shops = decor(call)["shops"];
  const std::string key = std::to_string(shopId);
  if (!shops.contains(key)) shops[key] = {{"is_init", true}, {"homepage", 0}, {"cur_type", 0}};
  return shops[key];
}

// Returns a pointer into the data, or null when no template has the id; setHeader uses it to
// refuse unknown templates.
json* findTemplate(GatewayCall& call, std::int64_t id) {
  for (auto& entry : decor(call)["templates"]) {
    if (entry.value("id", json(0)) == id) return &entry;
  }
  return nullptr;
}

// Answers the templates as the chosen shop sees them: the sample's entries with the shop's own
// headers laid over them and its home page marked.
json templates(GatewayCall& call) {
  json& state = shopState(call, call.chosenShop);
  json list = json::array();
  for (const auto& entry : decor(call)["templates"]) {
    // Works on a copy, because the header and the full addresses set below belong to this reply
    // and must not reach the shared templates.
    json item = entry;
    // JSON object keys are texts, so the header of template 7 is kept under "7".
    const std::string key = std::to_string(entry.value("id", json(0)).get<std::int64_t>());
    // The shop's header goes in before the addresses are completed, so a header sent as a path
    // gets the web host too.
    if (state.contains("heads") && state["heads"].contains(key)) item["head_img_url"] = state["heads"][key];
    for (const char* field : {"img_url", "example_url", "head_img_url"}) item[field] = onWebHost(call, item.value(field, ""));
    // A shop whose "homepage" is 0 has no home page yet, unless a template has the id 0. The entry
    // is const and must hold "id", which checkDecor demands.
    item["is_homepage"] = state.value("homepage", json(0)) == entry["id"];
    list.push_back(std::move(item));
  }
  return gatewayResponse({{"templates", list}, {"cur_type", state.value("cur_type", json(0))}});
}

// The list is a copy, so completing the addresses leaves the data as it was. A solution without
// pictures answers them as empty texts.
json solutions(GatewayCall& call) {
  json list = decor(call)["solutions"];
  for (auto& item : list) {
    for (const char* field : {"img_url", "example_url"}) item[field] = onWebHost(call, item.value(field, ""));
  }
  return gatewayResponse({{"solutions", list}});
}

// Nothing is written until the solution is known to exist. When no template shares the solution's
// name, the shop keeps the home page and type it had.
json chooseSolution(GatewayCall& call) {
  const auto typeId = call.number("type_id");
  if (!typeId) return gatewayError(kMissing, "缺少参数type_id");
  bool known = false;
  for (const auto& s : decor(call)["solutions"]) known = known || s.value("type_id", json(0)) == *typeId;
  if (!known) return gatewayError(kNoSolution, "没有这个装修方案");
  json& state = shopState(call, call.chosenShop);
  // This ends the "not set up" state createShop gives a new shop; the "state" method reads it.
  state["is_init"] = true;
  state["solution"] = *typeId;
  // The solution's first template of the same name becomes the home page.
  for (const auto& s : decor(call)["solutions"]) {
    if (s.value("type_id", json(0)) != *typeId) continue;
    for (const auto& t : decor(call)["templates"]) {
      if (t.value("name", "") == s.value("name", "")) {
        state["homepage"] = t["id"];
        state["cur_type"] = t["type"];
      }
    }
  }
  return gatewayResponse({{"is_success", true}});
}

// The size is a key of "images", and the reply lists the addresses under it. An unknown or empty
// size is refused unless the data has it as a key.
json images(GatewayCall& call) {
  const std::string size = call.param("size");
  // A const reference cannot add a key, so all[size] may only be read after the contains check.
  const json& all = decor(call)["images"];
  if (!all.contains(size)) return gatewayError(kNoSize, "没有这个尺寸的背景图片");
  json list = json::array();
  for (const auto& address : all[size]) list.push_back(onWebHost(call, address.get<std::string>()));
  return gatewayResponse({{"images", list}});
}

// The header of a template, as "/update" and "/choose" send it.
std::optional<json> setHeader(GatewayCall& call, bool required) {
  // A filled result is the error reply the caller must return; an empty one means the caller may
  // go on.
  const auto id = call.number("id");
  // The type is not used here, but chooseTemplate reads it without a check of its own and relies
  // on this refusal.
  if (!id || !call.number("type")) return gatewayError(kMissing, "缺少参数id或type");
  json* entry = findTemplate(call, *id);
  if (!entry) return gatewayError(kNoTemplate, "没有这个模板");
  const std::string head = call.param("head_img");
  if (head.empty()) {
    // "/update" exists to change the header and needs one; "/choose" may leave it out, and the
    // shop's earlier header then stays.
    if (required) return gatewayError(kMissing, "缺少参数head_img");
    return std::nullopt;
  }
  // Kept under the shop and not in the template, so one shop's header does not show in another.
  // The address is stored as sent; templates() adds the web host when it reads it.
  shopState(call, call.chosenShop)["heads"][std::to_string(*id)] = head;
  return std::nullopt;
}

// Changes the chosen shop's header for the template and leaves its home page and type alone.
json updateTemplate(GatewayCall& call) {
  if (auto refused = setHeader(call, true)) return *refused;
  return gatewayResponse({{"is_success", true}});
}

// Stores the header if one was sent, then makes the template the home page. It does not touch
// "is_init", so a new shop still counts as not set up until it chooses a solution.
json chooseTemplate(GatewayCall& call) {
  if (auto refused = setHeader(call, false)) return *refused;
  json& state = shopState(call, call.chosenShop);
  // Both numbers are present here, since setHeader refuses the call otherwise.
  state["homepage"] = *call.number("id");
  state["cur_type"] = *call.number("type");
  return gatewayResponse({{"is_success", true}});
}

// False for a shop created in the run until chooseSolution is called; a shop the data says nothing
// about counts as set up.
json state(GatewayCall& call) {
  return gatewayResponse({{"is_init", shopState(call, call.chosenShop).value("is_init", true)}});
}

// The reply's "response" is the list itself.
json categories(GatewayCall& call) { return gatewayResponse(decor(call)["categories"]); }

// A new shop in the first company, not set up yet; its creator is its senior admin.
json createShop(GatewayCall& call) {
  // The checks all come before the first write, so a refused call leaves no half-made shop behind.
  const std::string name = call.param("team_name");
  if (name.empty()) return gatewayError(kMissing, "店铺名称不能为空");
  if (call.param("business").empty()) return gatewayError(kMissing, "主营类目不能为空");
  // The text must parse as JSON, but the record below keeps it as the text that was sent.
  if (!json::accept(call.param("business"))) return gatewayError(kMissing, "主营类目格式不对");
  json& companies = call.data.shops["companies"];
  if (!companies.is_array() || companies.empty()) return gatewayError(kNoShop, "没有公司");
  // The new id is one above the highest of all companies' shops, so with shops 7 and 12 in two
  // companies it is 13; with no shop at all it is 1.
  std::int64_t next = 0;
  for (const auto& company : companies) {
    for (const auto& team : company["team"]) next = std::max(next, team.value("mzv_id", json(0)).get<std::int64_t>());
  }
  ++next;
  // The team entry is what the other methods find the shop by. Its mp_id is derived from the id:
  // shop 13 gets 1013.
  json team = {{"mzv_id", next},   {"mp_id", 1000 + next}, {"contact_mobile", call.data.account.value("username", "")},
               {"is_lock", 0},     {"team_name", name},    {"weibo", ""},
               {"weixin", ""},     {"logo", ""},           {"flag", 1},
               {"level", 1},       {"support_purchase_right", 0},
               {"status", {{"is_secured_transactions", 0}}}};
  companies[0]["team"].push_back(team);
  // The record holds what the team entry has no place for; "mzv.shop" get and teamRecord later lay
  // it over that entry.
  json record = {{"business", call.param("business")}, {"intro", ""}};
  for (const char* field : {"province", "city", "area", "county_id", "address"}) record[field] = call.param(field);
  call.data.shopRecords["records"][std::to_string(next)] = record;
  json& admins = call.data.staffOf(next);
  // A copy of the signed-in account, so the level set for this shop does not change the account
  // itself.
  json creator = call.data.account.value("account", json::object());
  creator["level"] = 1;
  admins.push_back(creator);
  // The state is written whole, because shopState by itself would enter the shop as already set
  // up.
  shopState(call, next) = {{"is_init", false}, {"homepage", 0}, {"cur_type", 0}};
  // The overview of a new shop: no figures, no notice, a balance that is enough.
  json& dashboards = call.data.dashboards["shops"];
  // Entered only where the data keeps dashboards by shop, and an entry already there for this id
  // is left as it is.
  if (dashboards.is_object() && !dashboards.contains(std::to_string(next))) {
    dashboards[std::to_string(next)] = {
        {"dashboard",
         {{"wait_delivery", 0}, {"wait_feedback", 0}, {"seven_order", 0}, {"today_uv", 0}, {"yesterday_add_guest", 0},
          {"month_income", "0"}, {"total_income", "0"}, {"homepage_ads", json::array({json::array(), json::array()})}}},
        {"notice", {{"is_show", false}, {"title", ""}, {"url", ""}}},
        {"balance_enough", true},
        {"fund_points", json::array()}};
  }
  return gatewayResponse({{"mzv_id", next}});
}

// The shop's team record as the certification screens confirm it.
json teamRecord(GatewayCall& call) {
  // Without a usable id the shop is not looked up at all, and the call ends in the same refusal as
  // an unknown shop.
  const auto id = call.number("mzv_id");
  const json* team = id ? call.data.shop(*id) : nullptr;
  if (!team) return gatewayError(kNoShop, "没有这个店铺");
  // The company is found by searching the companies' teams for the shop's id; it stays 0 when none
  // lists it.
  json company_id = 0;
  for (const auto& company : call.data.shops["companies"]) {
    for (const auto& t : company["team"]) {
      if (t.value("mzv_id", json(0)) == *id) company_id = company.value("company_id", json(0));
    }
  }
  // The base comes from the team entry, with empty texts where that has nothing to say; the
  // record's values replace them below.
  json out = {{"mzv_id", *id},      {"team_name", team->value("team_name", "")}, {"contact_name", ""}, {"mobile", team->value("contact_mobile", "")},
              {"qq", ""},           {"business", ""},                            {"intro", ""},        {"created_time", "2026-01-01 00:00:00"},
              {"company_id", company_id}, {"is_lock", team->value("is_lock", 0)}};
  const json& records = call.data.shopRecords["records"];
  if (auto found = records.find(std::to_string(*id)); found != records.end()) {
    // Only texts are taken over. After an update to the team name "B", the record says "B" while
    // the team entry keeps the old name, and this loop makes the reply show "B".
    for (const char* field : {"business", "intro", "address", "area", "city", "province", "team_name"}) {
      if (found->contains(field) && (*found)[field].is_string()) out[field] = (*found)[field];
    }
  }
  // The whole record goes under "is_success", where the other replies of this group have true or
  // false.
  return gatewayResponse({{"is_success", out}});
}

// A name is refused when it contains a refused word anywhere, so the word "abc" also refuses "my
// abc shop". The comparison is by bytes and so minds upper and lower case. Whether another shop
// has the name is not looked at.
json checkName(GatewayCall& call) {
  const std::string name = call.param("team_name");
  if (name.empty()) return gatewayError(kMissing, "缺少参数team_name");
  bool refused = false;
  for (const auto& word : decor(call).value("refused_names", json::array())) refused = refused || name.find(word.get<std::string>()) != std::string::npos;
  return gatewayResponse({{"is_success", !refused}});
}

}  // namespace

// checkShop runs this as its last step. The methods above index the data mostly without looking,
// so the shapes they count on are established here; the first problem found ends the check.
platform::Result<void> checkDecor(const nlohmann::json& shop) {
  // A data folder without decoration serves none.
  if (!shop.contains("decor")) return {};
  const json& d = shop["decor"];
  if (!d.is_object()) return problem("not an object");
  for (const char* list : {"solutions", "templates", "categories"}) {
    if (!d.contains(list) || !d[list].is_array()) return problem(std::string("\"") + list + "\" is not a list");
  }
  for (const auto& s : d["solutions"]) {
    // The order of the tests matters: the value must be an object before its keys are asked for,
    // and a key must exist before it is read from const data.
    if (!s.is_object() || !s.contains("type_id") || !s["type_id"].is_number_integer() || !s.contains("name") || !s["name"].is_string())
      return problem("a solution lacks its type_id or name");
  }
  for (const auto& t : d["templates"]) {
    if (!t.is_object() || !t.contains("id") || !t["id"].is_number_integer() || !t.contains("type") || !t["type"].is_number_integer())
      return problem("a template lacks its id or type");
    // templates() needs the addresses as texts, and chooseSolution matches a template to a
    // solution by "name".
    for (const char* field : {"name", "img_url", "example_url", "head_img_url"}) {
      if (!t.contains(field) || !t[field].is_string()) return problem(std::string("a template lacks its ") + field);
    }
  }
  for (const auto& c : d["categories"]) {
    if (!c.is_object() || !c.contains("id") || !c["id"].is_number_integer() || !c.contains("name") || !c["name"].is_string())
      return problem("a category lacks its id or name");
  }
  // "images" maps a size to a list of addresses; images() reads each one as text and would throw
  // on anything else.
  if (!d.contains("images") || !d["images"].is_object()) return problem("\"images\" is not an object");
  for (const auto& [size, list] : d["images"].items()) {
    if (!list.is_array()) return problem("the backgrounds of " + size + " are not a list");
    for (const auto& address : list) {
      if (!address.is_string()) return problem("a background of " + size + " is not text");
    }
  }
  // Must be present even when no shop is listed, as an empty object; shopState fills it during the
  // run.
  if (!d.contains("shops") || !d["shops"].is_object()) return problem("\"shops\" is not an object");
  for (const auto& [id, state] : d["shops"].items()) {
    if (!state.is_object()) return problem("the state of shop " + id + " is not an object");
  }
  // Optional: checkName takes an absent list as no refused words.
  if (d.contains("refused_names")) {
    if (!d["refused_names"].is_array()) return problem("\"refused_names\" is not a list");
    for (const auto& word : d["refused_names"]) {
      if (!word.is_string()) return problem("a refused name is not text");
    }
  }
  return {};
}

// Ties the method names to the functions above. They keep no state of their own; what they change
// lies in the data each call brings.
void addShopDecorMethods(GatewayMethods& methods) {
  methods["mzv.shop.solution/1.0.0/get"] = solutions;
  methods["mzv.shop.solution/1.0.0/choose"] = chooseSolution;
  methods["mzv.shop.solution/1.0.0/state"] = state;
  methods["mzv.shop.template/1.0.0/get"] = templates;
  methods["mzv.shop.template/1.0.0/images"] = images;
  methods["mzv.shop.template/1.0.0/update"] = updateTemplate;
  methods["mzv.shop.template/1.0.0/choose"] = chooseTemplate;
  methods["mzvpartner.account.team.category/1.0.0/get"] = categories;
  methods["mzvpartner.account.team/1.0.0/createV2"] = createShop;
  methods["mzvpartner.account.team/1.0.0/get"] = teamRecord;
  methods["xsm.account.teamname/1.0.0/check"] = checkName;
}

}  // namespace localplatform
