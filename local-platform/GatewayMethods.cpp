/*
 * Builds the tables that map a gateway method, a chat path or a web page path to its handler, and
 * holds the helpers those handlers share. A call reaches a handler as a GatewayCall, which reads
 * the request's parameters and works on the run's one SampleData by reference. The handler wraps
 * its result in the gateway or the chat reply form, and addresses kept as paths are put on a host
 * at that point. The tables are filled in a fixed order, because later areas wrap or replace
 * entries of earlier ones.
 */
#include "local-platform/GatewayMethods.h"

#include <charconv>

#include "local-platform/ReadJson.h"
#include "platform/foundation/Crypto.h"

namespace localplatform {

// A parameter sent with an empty value counts as present, and so does an uploaded file's field
// name. Handlers use this to tell "not sent" from "sent empty".
bool GatewayCall::has(const std::string& name) const {
  if (request.params.count(name)) return true;
  for (const auto& f : request.files) {
    if (f.name == name) return true;
  }
  return false;
}

std::optional<std::int64_t> GatewayCall::number(const std::string& name) const {
  const std::string text = param(name);
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it can't use, so the end is compared with the text's
  // end: "12" and "-5" pass, while "12a", " 12", "+12" and a value beyond 64 bits give nullopt.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// An "mzv_id" that is not a number falls back to the chosen shop too, just like a missing one.
std::int64_t GatewayCall::shopId() const { return number("mzv_id").value_or(chosenShop); }

std::string GatewayCall::keepFile(std::string bytes, std::string contentType) {
  // The number comes from the count of kept files before this one goes in: with two kept, the next
  // is "/uploads/3". Short links share the map and the count, so removing entries would make paths
  // repeat.
  const std::string path = "/uploads/" + std::to_string(data.files.size() + 1);
  data.files[path] = {std::move(contentType), std::move(bytes)};
  return staticBase + path;
}

std::string absolute(const std::string& base, const std::string& address) {
  return !address.empty() && address.front() == '/' ? base + address : address;
}

nlohmann::json toolPagesOn(const std::string& base, nlohmann::json reply) {
  if (reply.is_array()) {
    for (auto& item : reply) item = toolPagesOn(base, std::move(item));
    return reply;
  }
  // Plain values end the recursion and come back as they were.
  if (!reply.is_object()) return reply;
  for (auto& [key, value] : reply.items()) {
    if (key != "tool_parameter" || !value.is_string()) {
      value = toolPagesOn(base, std::move(value));
      continue;
    }
    // The tool's parameter is JSON inside a text, so it is parsed, changed and written back as
    // text. One that is no object, or has no "detail_url" text, keeps its exact original text.
    auto parameter = readJson(value.get<std::string>());
    if (!parameter.is_object() || !parameter.value("detail_url", nlohmann::json()).is_string()) continue;
    parameter["detail_url"] = absolute(base, parameter["detail_url"].get<std::string>());
    value = parameter.dump();
  }
  return reply;
}

nlohmann::json picturesOn(const std::string& base, nlohmann::json reply) {
  if (reply.is_array()) {
    for (auto& item : reply) item = picturesOn(base, std::move(item));
  } else if (reply.is_object()) {
    for (auto& [key, value] : reply.items()) {
      if (key == "item_pic" && value.is_string()) value = absolute(base, value.get<std::string>());
      else value = picturesOn(base, std::move(value));
    }
  }
  return reply;
}

nlohmann::json gatewayError(int code, const std::string& message) {
  // The gateway nests its code and message under "error_response", while chatError puts them at
  // the top level, so the two forms are not interchangeable.
  return {{"error_response", {{"code", code}, {"msg", message}}}};
}

nlohmann::json gatewayResponse(nlohmann::json response) { return {{"response", std::move(response)}}; }

nlohmann::json chatError(int code, const std::string& message) { return {{"code", code}, {"msg", message}}; }

nlohmann::json chatData(nlohmann::json data) { return {{"code", 0}, {"msg", "ok"}, {"data", std::move(data)}}; }

GatewayMethods allGatewayMethods() {
  // Order matters here: card and goods methods come before the customer levels that extend them,
  // and the customer summary before the profiles that fall back on it.
  GatewayMethods methods;
  addAccountMethods(methods);
  addMediaMethods(methods);
  addShopMethods(methods);
  addTradeMethods(methods);
  addOutletMethods(methods);
  addMarketingMethods(methods);
  addDashboardMethods(methods);
  addFinanceMethods(methods);
  addGoodsMethods(methods);
  addCustomerMethods(methods);
  addCardMethods(methods);
  addVerifyMethods(methods);
  addCustomerProfileMethods(methods);
  addBrochureMethods(methods);
  addCustomerLevelMethods(methods);
  addCustomerTagMethods(methods);
  addShopDecorMethods(methods);
  // The hot-patch question of the open API: the signed address of this version's script on the
  // patch store, as the platform hands it back; the store here holds no script, so the client
  // finds no patch there.
  methods["mzv.utility.patch.get"] = [](GatewayCall& call) {
    if (call.param("url").empty()) return gatewayError(40002, "url 不能为空");
    return gatewayResponse({{"url", call.param("url")}});
  };
  return methods;
}

std::string htmlEscaped(const std::string& text) {
  std::string out;
  // One pass over the input, so the "&" of an entity just written is not escaped again. UTF-8 text
  // passes through, since its multi-byte characters contain none of the four bytes.
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

WebAnswer htmlPage(const std::string& title, const std::string& body) {
  // The body goes in as HTML, so a caller escapes any plain text it puts there.
  return {"text/html; charset=utf-8", "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + htmlEscaped(title) +
                                          "</title></head><body>" + body + "</body></html>"};
}

WebPages allWebPages() {
  WebPages pages;
  addOutletPages(pages);
  addDashboardPages(pages);
  addFinancePages(pages);
  addShopPages(pages);
  addCardPages(pages);
  addVerifyPages(pages);
  addBrochurePages(pages);
  addTradePages(pages);
  addGoodsPages(pages);
  return pages;
}

ChatMethods allChatMethods() {
  ChatMethods methods;
  addChatMethods(methods);
  addFinanceChatMethods(methods);
  addCustomerProfileChatMethods(methods);
  addChatTeamMethods(methods);
  // Comes after addChatMethods, whose handlers it wraps and so must find in the table.
  addChatWaitMethods(methods);
  return methods;
}

std::string gatewaySignature(const std::multimap<std::string, std::string>& params, const std::string& secret) {
  // With secret "s" and the parameters b=2, a=1 and sign=x, the hashed text is "sa1b2s".
  std::string text = secret;
  // A multimap keeps its names in byte order, the order the client signs in.
  for (const auto& [name, value] : params) {
    if (name != "sign") text += name + value;
  }
  text += secret;
  return platform::md5Hex(text);
}

}  // namespace localplatform
