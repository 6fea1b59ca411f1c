/*
 * Turns a server-defined row into something a screen can act on. getToolType reduces the row's
 * type text to one of the known kinds, and getToolParam uses that kind to choose the record class
 * into which the parameter's JSON text is mapped. Unknown types, unreadable text and records that
 * do not map end as an empty result, so callers have one case to handle. Nothing is cached: each
 * call reads the row's current fields again.
 */
#include "service/MZServerCustomPageModel.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/foundation/JsonText.h"

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool endsWith(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

// Tested in this order; the first ending that matches decides. The longer certification endings
// cannot be shadowed: ":CERTIFICATION_COMPANY" is no ending of "..._COMPANY_NOT_PASS".
constexpr std::array<std::pair<std::string_view, const char*>, 18> kNativeEndings = {{
    {":PROMOCARD", kMarketActionGoToNativePROMOCARD},
    {":REWARD", kMarketActionGoToNativeREWARD},
    {":GIFT", kMarketActionGoToNativeGIFT},
    {":PEERPAY", kMarketActionGoToNativePEERPAY},
    {":WISH", kMarketActionGoToNativeWISH},
    {":BROCHURE", kMarketActionGoToNativeBROCHURE},
    {":CERTIFICATION_NOT_APPLY", kMarketActionGoToNativeCERTIFICATION_NOT_APPLY},
    {":CERTIFICATION_COMPANY", kMarketActionGoToNativeCERTIFICATION_COMPANY},
    {":CERTIFICATION_PERSON", kMarketActionGoToNativeCERTIFICATION_PERSON},
    {":CERTIFICATION_WORKING", kMarketActionGoToNativeCERTIFICATION_WORKING},
    {":CERTIFICATION_COMPANY_NOT_PASS", kMarketActionGoToNativeCERTIFICATION_COMPANY_NOT_PASS},
    {":CERTIFICATION_PERSON_NOT_PASS", kMarketActionGoToNativeCERTIFICATION_PERSON_NOT_PASS},
    {":CERTIFICATION_QUICK_NOT_PASS", kMarketActionGoToNativeCERTIFICATION_QUICK_NOT_PASS},
    {":CERTIFICATION_STORE", kMarketActionGoToNativeCERTIFICATION_STORE},
    {":trade_change_price", kOrderCellActionGoToNativeCHANGEPRICE},
    {":trade_close", kOrderCellActionGoToNativeCLOSEORDER},
    {":trade_memo", kOrderCellActionGoToNativeCOMMENT},
    {":trade_send_goods", kOrderCellActionGoToNativeSENDGOODS},
}};

// The prefix's own colon may also open the ending ("goto_native:PROMOCARD"), so the ending is
// looked for from the colon on.
bool hasEnding(std::string_view type, std::string_view prefix, std::string_view ending) {
  // For "goto_native:GIFT" the prefix has 12 characters, so the search starts at position 11 and
  // sees ":GIFT". The caller must have matched the prefix first, as substr throws when the start
  // lies beyond the text.
  return endsWith(type.substr(prefix.size() - 1), ending);
}

template <class Record>
MZServerCustomToolParam mapRecord(const nlohmann::json& object) {
  // A failed mapping yields the empty alternative, so a half-filled record does not reach the
  // caller.
  auto record = platform::fromJson<Record>(object);
  if (!record) return std::monostate{};
  return std::move(*record);
}

void dropEmptyName(MZServerCustomAlertButtonModel& button) {
  // Whoever shows the alert then needs to test only for a missing name, not for an empty one as
  // well.
  if (button.name && button.name->empty()) button.name.reset();
}

}  // namespace

bool MZServerCustomGotoWebviewModel::requiresKey(const std::string& key) const {
  return std::find(required_keys.begin(), required_keys.end(), key) != required_keys.end();
}

std::string MZServerCustomGotoWebviewModel::addRequiredKey(const std::string& key, const std::string& value,
                                                           const std::string& url) {
  // "page" with key "token" and value "x" becomes "page?token=x", and "page?a=1" becomes
  // "page?a=1&token=x".
  const char* joint = url.find('?') == std::string::npos ? "?" : "&";
  return url + joint + key + "=" + value;
}

std::optional<MZServerCustomGotoWebviewModel> webviewModelFromJson(const nlohmann::json& object) {
  auto record = platform::fromJson<MZServerCustomGotoWebviewModel>(object);
  if (!record) return std::nullopt;
  return std::move(*record);
}

std::optional<std::string> MZServerCustomPageModel::getToolType() const {
  if (!tool_type) return std::nullopt;
  const std::string_view type = *tool_type;
  constexpr std::string_view web = "goto_webview:";
  constexpr std::string_view native = "goto_native:";
  // The prefix settles the family: a web type with another ending returns nothing at once and is
  // not tried against the later prefixes. Text between prefix and ending is ignored, so
  // "goto_native:x:GIFT" is the same kind as "goto_native:GIFT".
  if (startsWith(type, web)) {
    if (hasEnding(type, web, ":web")) return kMarketActionGoToWebViewWEB;
    return std::nullopt;
  }
  if (startsWith(type, native)) {
    for (const auto& [ending, kind] : kNativeEndings) {
      if (hasEnding(type, native, ending)) return kind;
    }
    return std::nullopt;
  }
  // These two kinds are known by their prefix alone; whatever follows the colon is not looked at.
  if (startsWith(type, "alert:")) return kMarketActionAlert;
  if (startsWith(type, "link:")) return kMarketActionLink;
  return std::nullopt;
}

MZServerCustomToolParam MZServerCustomPageModel::getToolParam() const {
  if (!tool_parameter) return std::monostate{};
  auto object = platform::parseJsonText(*tool_parameter);
  // Valid JSON that is a list, number or text is turned away here, since the records are mapped
  // from named fields.
  if (!object || !object->is_object()) return std::monostate{};
  // The kind is an optional text, so the comparisons below are by content, and a row without a
  // kind equals none of them.
  const auto kind = getToolType();
  if (kind == kMarketActionGoToWebViewWEB) return mapRecord<MZServerCustomGotoWebviewModel>(*object);
  if (kind == kMarketActionLink) return mapRecord<MZServerCustomLinkModel>(*object);
  if (kind == kMarketActionAlert) {
    auto param = mapRecord<MZServerCustomAlertModel>(*object);
    // The pointer is null when the alert did not map, and the empty result then passes through
    // unchanged. The names are cleaned after mapping, because the record requires both buttons.
    if (auto* alert = std::get_if<MZServerCustomAlertModel>(&param)) {
      dropEmptyName(alert->confirm);
      dropEmptyName(alert->cancle);
    }
    return param;
  }
  // Native kinds end here too: their parameter is not mapped, even when it is a valid object.
  return std::monostate{};
}

std::size_t MZServerCustomPageModel::hash() const {
  // Covers the same fields as operator==, so equal rows hash alike; a field left out of the
  // comparison must stay out of here as well. XOR ignores order, so rows with title and value
  // swapped collide, and two equal texts cancel out. That costs only speed, as equality still
  // decides.
  auto h = [](const auto& v) { return std::hash<std::decay_t<decltype(v)>>{}(v); };
  return h(tool_icon) ^ h(tool_title) ^ h(tool_value) ^ h(created_time) ^ h(tool_type) ^ h(tool_parameter) ^
         static_cast<std::size_t>(new_sign);
}
