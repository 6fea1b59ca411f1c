// Code verification: the platform decides what a code is (the shop's sample codes, printed with
// "-" between groups and kept here without) and names the page that shows it: a trade's code its
// trade's detail page (type 1), a voucher's or member card's code its verify page (type 2), whose
// confirm link makes the bridge's "QRCode_consume_confirm". Applying a code uses it once; the
// records page lists the codes used in this run.
#include <algorithm>

#include "local-platform/DataReaders.h"
#include "local-platform/GatewayMethods.h"
#include "platform/foundation/UrlEncoding.h"

namespace localplatform {

namespace {

using nlohmann::json;

constexpr int kNoCode = 41201;
constexpr int kNotAVoucher = 41202;
constexpr const char* kVerifyPage = "/v2/mzvapp/verifycard/verify";
constexpr const char* kRecordsPage = "/v2/mzvapp/verifycard/list";
// A different path from the order detail page that addTradePages registers, so both can stand in
// the same page table.
constexpr const char* kTradePage = "/v2/mzvapp/trade/detail";

platform::Error problem(const std::string& what) {
  return platform::Error(SampleData::kErrorDomain, 1, "verify.json: " + what);
}

// Takes its argument by value and strips the copy: "1234-5678" becomes "12345678", the form in
// which codes are stored.
std::string cleaned(std::string code) {
  code.erase(std::remove(code.begin(), code.end(), '-'), code.end());
  return code;
}

// The shop's own list, not a copy, so that a used mark set through it lasts. A shop without codes
// gets an empty list.
json& codesOf(GatewayCall& call) {
  auto& list = call.data.verify["shops"][std::to_string(call.shopId())];
  if (!list.is_array()) list = json::array();
  return list;
}

// Accepts a code with or without its dashes. The result points into the shop's list and is null
// when nothing matches; callers must test it before reading.
json* codeOf(GatewayCall& call, const std::string& code) {
  const auto wanted = cleaned(code);
  for (auto& entry : codesOf(call)) {
    if (textAt(entry, "code") == wanted) return &entry;
  }
  return nullptr;
}

// A code without a "used" mark, as one that hasn't been applied yet may be, counts as unused.
bool used(const json& entry) { return at(entry, "used").is_boolean() && entry["used"].get<bool>(); }

}  // namespace

void addVerifyMethods(GatewayMethods& methods) {
  methods["xsm.shop.scan.verifypage/1.0.0/get"] = [](GatewayCall& call) {
    const std::string how = call.param("verify_type");
    if (how != "scan" && how != "manual") return gatewayError(40002, "verify_type 只能是 scan 或 manual");
    const json* entry = codeOf(call, call.param("code"));
    if (!entry || call.param("code").empty()) return gatewayError(kNoCode, "验证码不存在");
    // This get would throw on a type that isn't a number; checkVerify refuses such entries when it
    // checks the data.
    const auto type = at(*entry, "type").get<std::int64_t>();
    const std::string code = textAt(*entry, "code");
    // Type 1 leads to the trade's page and any other type to the verify page. The address carries
    // the stored code, without dashes, whatever form the client sent.
    const std::string address = type == 1 ? call.webBase + kTradePage + "?tid=" + platform::percentEncode(code)
                                          : call.webBase + kVerifyPage + "?code=" + platform::percentEncode(code);
    return gatewayResponse({{"verifypage_url", address}, {"type", type}});
  };
  methods["mzv.trade.virtualcode/1.0.0/apply"] = [](GatewayCall& call) {
    json* entry = codeOf(call, call.param("code"));
    if (!entry || call.param("code").empty()) return gatewayError(kNoCode, "验证码不存在");
    // Only type 2 can be used up. A trade's code is found by the lookup above but refused here,
    // before anything is marked.
    if (at(*entry, "type").get<std::int64_t>() != 2) return gatewayError(kNotAVoucher, "这不是卡券的验证码");
    // A code is used once; applying it again is answered, but not as a use.
    if (used(*entry)) return gatewayResponse(false);
    (*entry)["used"] = true;
    // Records lie beside "shops", keyed by the same shop id, and the list is made at the first
    // use. Entries are appended, so the records page shows them in order of use.
    auto& records = call.data.verify["records"][std::to_string(call.shopId())];
    if (!records.is_array()) records = json::array();
    records.push_back({{"code", textAt(*entry, "code")}, {"title", textAt(*entry, "title")}});
    return gatewayResponse(true);
  };
}

void addVerifyPages(WebPages& pages) {
  // Looking at the page doesn't use up the code. The link only triggers the bridge action; the
  // mark is set by the apply method, and the page reads it anew at each request.
  pages[kVerifyPage] = [](GatewayCall& call) {
    const json* entry = codeOf(call, call.param("code"));
    if (!entry) return htmlPage("验证卡券", "<p>没有这个验证码。</p>");
    return htmlPage("验证卡券", "<p>" + htmlEscaped(textAt(*entry, "title")) + "</p><p>验证码 " + htmlEscaped(textAt(*entry, "code")) +
                               "</p><p>" + (used(*entry) ? "已使用" : "未使用") +
                               "</p><p><a href=\"pelorajs://doAction?action=QRCode_consume_confirm\">确认使用</a></p>");
  };
  pages[kRecordsPage] = [](GatewayCall& call) {
    // Reads through at() rather than operator[], so opening the page doesn't create an empty
    // record list. No list and an empty list give the same message.
    const auto& records = at(at(call.data.verify, "records"), std::to_string(call.shopId()).c_str());
    if (!records.is_array() || records.empty()) return htmlPage("验证记录", "<p>还没有验证记录。</p>");
    std::string body = "<ul>";
    for (const auto& record : records) {
      body += "<li>" + htmlEscaped(textAt(record, "title")) + " " + htmlEscaped(textAt(record, "code")) + " 已验证</li>";
    }
    return htmlPage("验证记录", body + "</ul>");
  };
  // Prints the tid it was given without looking it up, so it answers for a trade that isn't in the
  // data too.
  pages[kTradePage] = [](GatewayCall& call) {
    return htmlPage("订单详情", "<p>订单号 " + htmlEscaped(call.param("tid")) + "</p>");
  };
}

// Stops at the first bad entry and names its shop. The "used" mark isn't checked, since used()
// copes with a missing or odd one.
platform::Result<void> checkVerify(const nlohmann::json& verify) {
  if (!verify.contains("shops") || !verify["shops"].is_object()) return problem("\"shops\" is not an object");
  for (const auto& [shop, list] : verify["shops"].items()) {
    if (!list.is_array()) return problem("the codes of shop " + shop + " are not a list");
    for (const auto& entry : list) {
      if (!entry.is_object() || !entry.value("code", json()).is_string() || !entry.value("title", json()).is_string() ||
          !entry.value("type", json()).is_number_integer()) {
        return problem("a code of shop " + shop + " needs a text \"code\" and \"title\" and a whole number \"type\"");
      }
      // Lookups strip the dashes from what they search for, so a code stored with one could never
      // be found.
      if (entry["code"].get<std::string>().find('-') != std::string::npos || entry["code"].get<std::string>().empty()) {
        return problem("a code of shop " + shop + " is kept without \"-\" and is not empty");
      }
    }
  }
  return {};
}

}  // namespace localplatform
