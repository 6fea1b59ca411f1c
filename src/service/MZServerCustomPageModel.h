#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/JsonMapper.h"

// Kinds of action a row names. Each constant's text is its own name; callers compare by text.
inline constexpr const char* kMarketActionGoToWebViewWEB = "kMarketActionGoToWebViewWEB";
inline constexpr const char* kMarketActionGoToNativePROMOCARD = "kMarketActionGoToNativePROMOCARD";
inline constexpr const char* kMarketActionGoToNativeREWARD = "kMarketActionGoToNativeREWARD";
inline constexpr const char* kMarketActionGoToNativeGIFT = "kMarketActionGoToNativeGIFT";
inline constexpr const char* kMarketActionGoToNativePEERPAY = "kMarketActionGoToNativePEERPAY";
inline constexpr const char* kMarketActionGoToNativeWISH = "kMarketActionGoToNativeWISH";
inline constexpr const char* kMarketActionGoToNativeBROCHURE = "kMarketActionGoToNativeBROCHURE";
inline constexpr const char* kMarketActionGoToNativeCERTIFICATION_NOT_APPLY = "kMarketActionGoToNativeCERTIFICATION_NOT_APPLY";
inline constexpr const char* kMarketActionGoToNativeCERTIFICATION_COMPANY = "kMarketActionGoToNativeCERTIFICATION_COMPANY";
inline constexpr const char* kMarketActionGoToNativeCERTIFICATION_PERSON = "kMarketActionGoToNativeCERTIFICATION_PERSON";
inline constexpr const char* kMarketActionGoToNativeCERTIFICATION_WORKING = "kMarketActionGoToNativeCERTIFICATION_WORKING";
inline constexpr const char* kMarketActionGoToNativeCERTIFICATION_COMPANY_NOT_PASS =
    "kMarketActionGoToNativeCERTIFICATION_COMPANY_NOT_PASS";
inline constexpr const char* kMarketActionGoToNativeCERTIFICATION_PERSON_NOT_PASS =
    "kMarketActionGoToNativeCERTIFICATION_PERSON_NOT_PASS";
inline constexpr const char* kMarketActionGoToNativeCERTIFICATION_QUICK_NOT_PASS =
    "kMarketActionGoToNativeCERTIFICATION_QUICK_NOT_PASS";
inline constexpr const char* kMarketActionGoToNativeCERTIFICATION_STORE = "kMarketActionGoToNativeCERTIFICATION_STORE";
inline constexpr const char* kOrderCellActionGoToNativeCHANGEPRICE = "kOrderCellActionGoToNativeCHANGEPRICE";
inline constexpr const char* kOrderCellActionGoToNativeCLOSEORDER = "kOrderCellActionGoToNativeCLOSEORDER";
inline constexpr const char* kOrderCellActionGoToNativeCOMMENT = "kOrderCellActionGoToNativeCOMMENT";
inline constexpr const char* kOrderCellActionGoToNativeSENDGOODS = "kOrderCellActionGoToNativeSENDGOODS";
inline constexpr const char* kMarketActionAlert = "kMarketActionAlert";
inline constexpr const char* kMarketActionLink = "kMarketActionLink";

// What a web-page action opens; also the record of web-page pushes and of a page's redirect button.
class MZServerCustomGotoWebviewModel {
 public:
  std::string detail_url;
  bool has_title = false;
  std::optional<std::string> webview_title;
  bool has_share = false;
  // "mzv_id" asks for the chosen shop's id, "access_token" or "token" for the access token.
  std::vector<std::string> required_keys;

  bool requiresKey(const std::string& key) const;
  // The address with "key=value" appended after "?" or, when the address has a "?" anywhere, "&".
  // Neither is escaped and a key already present is appended again.
  static std::string addRequiredKey(const std::string& key, const std::string& value, const std::string& url);

  static const platform::JsonModel<MZServerCustomGotoWebviewModel>& jsonModel() {
    using M = MZServerCustomGotoWebviewModel;
    static const auto model = platform::JsonModel<M>("MZServerCustomGotoWebviewModel")
                                  .required("detail_url", &M::detail_url)
                                  .optional("has_title", &M::has_title)
                                  .optional("webview_title", &M::webview_title)
                                  .optional("has_share", &M::has_share)
                                  .required("required_keys", &M::required_keys);
    return model;
  }
};

class MZServerCustomAlertButtonModel {
 public:
  // An empty name is kept as none, so the alert leaves that button out.
  std::optional<std::string> name;
  // A command word; "back:" is the one known, with no effect defined.
  std::string click;

  static const platform::JsonModel<MZServerCustomAlertButtonModel>& jsonModel() {
    using M = MZServerCustomAlertButtonModel;
    static const auto model = platform::JsonModel<M>("MZServerCustomAlertButtonModel")
                                  .required("name", &M::name)
                                  .required("click", &M::click);
    return model;
  }
};

class MZServerCustomAlertModel {
 public:
  std::string title;  // carried only: the alert is shown untitled
  std::string message;
  MZServerCustomAlertButtonModel confirm;
  MZServerCustomAlertButtonModel cancle;

  static const platform::JsonModel<MZServerCustomAlertModel>& jsonModel() {
    using M = MZServerCustomAlertModel;
    static const auto model = platform::JsonModel<M>("MZServerCustomAlertModel")
                                  .required("title", &M::title)
                                  .required("message", &M::message)
                                  .required("confirm", &M::confirm)
                                  .required("cancle", &M::cancle);
    return model;
  }
};

class MZServerCustomLinkModel {
 public:
  std::string detail_url;

  static const platform::JsonModel<MZServerCustomLinkModel>& jsonModel() {
    using M = MZServerCustomLinkModel;
    static const auto model =
        platform::JsonModel<M>("MZServerCustomLinkModel").required("detail_url", &M::detail_url);
    return model;
  }
};

// A row's parameter record: none, or the record its kind calls for.
using MZServerCustomToolParam =
    std::variant<std::monostate, MZServerCustomGotoWebviewModel, MZServerCustomAlertModel, MZServerCustomLinkModel>;

// Maps a web-page record; the records arriving in pushes and bar buttons come this way too.
std::optional<MZServerCustomGotoWebviewModel> webviewModelFromJson(const nlohmann::json& object);

// One server-defined action row (a menu row, a marketing tool, a trade button).
class MZServerCustomPageModel {
 public:
  std::string tool_icon;
  std::string tool_title;
  std::string tool_value;
  std::int64_t new_sign = 0;
  std::optional<std::string> created_time;
  // Both required when a row is read; a row made in code may leave them out and then does nothing.
  std::optional<std::string> tool_type;
  std::optional<std::string> tool_parameter;  // a JSON object written as text

  // The kind `tool_type` names, read by its prefix and ending only; nothing when it names none.
  std::optional<std::string> getToolType() const;
  // A new record of the class the kind calls for; none for other kinds, unreadable JSON or a
  // record that does not map.
  MZServerCustomToolParam getToolParam() const;

  bool operator==(const MZServerCustomPageModel&) const = default;
  std::size_t hash() const;

  static const platform::JsonModel<MZServerCustomPageModel>& jsonModel() {
    using M = MZServerCustomPageModel;
    static const auto model = platform::JsonModel<M>("MZServerCustomPageModel")
                                  .required("tool_icon", &M::tool_icon)
                                  .required("tool_title", &M::tool_title)
                                  .required("tool_value", &M::tool_value)
                                  .required("new_sign", &M::new_sign)
                                  .optional("created_time", &M::created_time)
                                  .required("tool_type", &M::tool_type)
                                  .required("tool_parameter", &M::tool_parameter);
    return model;
  }
  // The row as the JSON object it came from, so a row written out and read back is the same row.
  nlohmann::json toDictionary() const { return platform::toJson(*this); }
};

// A list of action rows leaves out the rows that do not map instead of failing: a menu, a tool
// list or a trade's buttons keep their good rows when the server sends one without its action.
template <>
struct platform::json_detail::Value<std::vector<MZServerCustomPageModel>> {
  static bool read(const nlohmann::json& in, std::vector<MZServerCustomPageModel>& out, Failure& f) {
    if (!in.is_array()) {
      f.problem = "is " + typeName(in) + ", not a list";
      return false;
    }
    std::vector<MZServerCustomPageModel> rows;
    for (const auto& element : in) {
      MZServerCustomPageModel row;
      Failure skipped;
      if (!element.is_null() && Value<MZServerCustomPageModel>::read(element, row, skipped)) rows.push_back(std::move(row));
    }
    out = std::move(rows);
    return true;
  }
  static nlohmann::json write(const std::vector<MZServerCustomPageModel>& rows) {
    auto list = nlohmann::json::array();
    for (const auto& row : rows) list.push_back(Value<MZServerCustomPageModel>::write(row));
    return list;
  }
  static std::string text(const std::vector<MZServerCustomPageModel>& rows) {
    std::string s = "(";
    for (std::size_t i = 0; i < rows.size(); ++i) s += (i ? "," : "") + Value<MZServerCustomPageModel>::text(rows[i]);
    return s + ")";
  }
};
