/*
 * Turns a URL that a page tries to load into a call on the delegate. The URL's scheme decides
 * whether it is a bridge message, its host picks an entry of the command table, and that entry's
 * handler decodes the query, takes out its own keys and hands over the rest. Handlers return
 * nothing, so a missing delegate or key ends a command silently. The delegate is held weakly and
 * locked again for each call, so it must be set, and stay owned elsewhere, before commands have
 * any effect. Extra schemes likewise have to be added before URLs using them arrive.
 */
#include "web/PLSelvaneWebManager.h"

#include <cctype>

#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "web/PLURLCoder.h"

// The command parsing and dispatch; the page side (scripts, user agent) is in PLSelvaneWebManagerPage.cpp,
// so that this half stands alone for the fuzzer.

namespace {

using Handler = void (PLSelvaneWebManager::*)(const std::string&, const nlohmann::json&);

// Pairs a name with a member function, so that both lookups are a linear scan followed by a call
// through the pointer on this.
struct Command {
  const char* name;
  Handler handler;
};

// Names as they appear in the host of a URL, compared with exact case: the first is "gotoWebview",
// while the handler table below spells it "gotoWebView". A new command needs an entry in both
// tables to be reachable both ways.
constexpr Command kCommands[] = {
    {"gotoWebview", &PLSelvaneWebManager::gotoWebView}, {"gotoNative", &PLSelvaneWebManager::gotoNative},
    {"putData", &PLSelvaneWebManager::putData},         {"getData", &PLSelvaneWebManager::getData},
    {"doAction", &PLSelvaneWebManager::doAction},       {"configNative", &PLSelvaneWebManager::configNative},
};

// The handlers' own names, as handleWithHandleName knows them.
constexpr Command kHandlers[] = {
    {"gotoWebView", &PLSelvaneWebManager::gotoWebView}, {"gotoNative", &PLSelvaneWebManager::gotoNative},
    {"putData", &PLSelvaneWebManager::putData},         {"getData", &PLSelvaneWebManager::getData},
    {"doAction", &PLSelvaneWebManager::doAction},       {"configNative", &PLSelvaneWebManager::configNative},
};

// The type is tested before get_ref, which throws when the value is not a string.
bool hasText(const nlohmann::json& params, const char* key) {
  auto it = params.find(key);
  return it != params.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

// A failed mapping is logged and yields nothing, so the caller can skip one element and go on with
// the next.
template <class M>
std::optional<M> mapConfig(const nlohmann::json& element) {
  auto mapped = platform::fromJson<M>(element);
  if (!mapped) {
    platform::logInfo("bridge: configuration skipped: " + mapped.error().message);
    return std::nullopt;
  }
  return std::move(mapped).value();
}

// Absent parameters pass; when present, anything but an object fails, be it an array, a text or a
// JSON null.
bool parametersAreObjects(const std::optional<nlohmann::json>& parameters) {
  return !parameters || parameters->is_object();
}

}  // namespace

// The mapping is built on the first call and shared afterwards; the static local makes that first
// build thread-safe and keeps the returned reference valid.
const platform::JsonModel<NavigationItemConfigModel>& NavigationItemConfigModel::jsonModel() {
  static const auto model = platform::JsonModel<NavigationItemConfigModel>("NavigationItemConfigModel")
                                .optional("title", &NavigationItemConfigModel::title)
                                .optional("icon_url", &NavigationItemConfigModel::icon_url)
                                .required("action", &NavigationItemConfigModel::action)
                                .optional("action_parameters", &NavigationItemConfigModel::action_parameters);
  return model;
}

const platform::JsonModel<PLSelvaneItemModel>& PLSelvaneItemModel::jsonModel() {
  static const auto model = platform::JsonModel<PLSelvaneItemModel>("PLSelvaneItemModel")
                                .optional("title", &PLSelvaneItemModel::title)
                                .optional("icon_url", &PLSelvaneItemModel::icon_url)
                                .required("action", &PLSelvaneItemModel::action)
                                .optional("action_parameters", &PLSelvaneItemModel::action_parameters);
  return model;
}

const platform::JsonModel<BottomBarConfigModel>& BottomBarConfigModel::jsonModel() {
  static const auto model = platform::JsonModel<BottomBarConfigModel>("BottomBarConfigModel")
                                .optional("bg_color", &BottomBarConfigModel::bg_color)
                                .optional("height", &BottomBarConfigModel::height)
                                .required("items", &BottomBarConfigModel::items);
  return model;
}

std::optional<PLSelvaneWebManager::BridgeAddress> PLSelvaneWebManager::bridgeAddress(std::string_view url) {
  const auto separator = url.find("://");
  // A separator at 0 means an empty scheme, which would leave no first character to test below.
  if (separator == std::string_view::npos || separator == 0) return std::nullopt;
  BridgeAddress out;
  out.scheme = std::string(url.substr(0, separator));
  if (!std::isalpha(static_cast<unsigned char>(out.scheme[0]))) return std::nullopt;
  for (char c : out.scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  std::string_view authority = url.substr(separator + 3);
  // The cut comes first, so that an "@" or ":" inside the path or query cannot be taken for part
  // of the authority.
  authority = authority.substr(0, authority.find_first_of("/?#"));
  // Drops user information up to the last "@", then a port, so "me@getData:80" gives "getData".
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  if (auto colon = authority.find(':'); colon != std::string_view::npos) authority = authority.substr(0, colon);
  out.host = std::string(authority);
  return out;
}

bool PLSelvaneWebManager::parseJSBridgeWithRequest(const std::optional<platform::HttpRequest>& request,
                                                   const nlohmann::json& extraParams) {
  if (!request || request->url.empty()) return false;
  return parseJSBridgeWithURL(request->url, extraParams);
}

// The result tells whether a command was recognized, not whether it did anything: it is true even
// when the handler stopped for want of a delegate or a key.
bool PLSelvaneWebManager::parseJSBridgeWithURL(const std::optional<std::string>& url, const nlohmann::json& extraParams) {
  if (!url) return false;
  auto address = bridgeAddress(*url);
  if (!address) return false;
  if (address->scheme != kScheme && !appSchemeSet_.count(address->scheme)) return false;
  for (const auto& command : kCommands) {
    if (address->host == command.name) {
      (this->*command.handler)(*url, extraParams);
      return true;
    }
  }
  return false;
}

void PLSelvaneWebManager::addAppSchemeToManager(const std::string& scheme) { appSchemeSet_.insert(scheme); }

void PLSelvaneWebManager::handleWithHandleName(const std::string& handleName, const std::string& url,
                                               const nlohmann::json& params) {
  if (handleName.empty()) return;
  for (const auto& handler : kHandlers) {
    if (handleName == handler.name) return (this->*handler.handler)(url, params);
  }
}

// Without a delegate the query is not even decoded. The handlers still lock the delegate again
// before calling it, since this check does not keep it alive.
std::optional<nlohmann::json> PLSelvaneWebManager::checkDelegateAndGetParamsFromURL(const std::string& url) const {
  if (!delegate()) return std::nullopt;
  return getDictionaryParamsFromURL(url);
}

// Everything after the first "?" is the query, so a later "?" stays part of a key or value. A URL
// ending in "?" gives an empty object, one without "?" gives nothing.
std::optional<nlohmann::json> PLSelvaneWebManager::getDictionaryParamsFromURL(const std::string& url) {
  const auto question = url.find('?');
  if (question == std::string::npos) return std::nullopt;
  return companyParametersWithSeparator("=", "&", std::string_view(url).substr(question + 1));
}

// With "=" and "&", the text "page=home&x&page=a=b" gives a single entry, "page" with "a=b": "x"
// has no separator, and the second "page" replaces the first.
nlohmann::json PLSelvaneWebManager::companyParametersWithSeparator(std::string_view separator,
                                                                   std::string_view delimiter, std::string_view text) {
  nlohmann::json out = nlohmann::json::object();
  // An empty delimiter would be found at start itself, so start would never advance and the loop
  // would not end.
  if (separator.empty() || delimiter.empty()) return out;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find(delimiter, start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text.substr(start, end - start);
    if (auto split = piece.find(separator); split != std::string_view::npos) {
      // Decoding follows the split, so a delimiter that appears only through decoding stays inside
      // its value.
      out[std::string(piece.substr(0, split))] = PLURLCoder::decodeString(piece.substr(split + separator.size()));
    }
    start = end + delimiter.size();
  }
  return out;
}

void PLSelvaneWebManager::gotoWebView(const std::string& url, const nlohmann::json&) {
  auto params = checkDelegateAndGetParamsFromURL(url);
  if (!params || !params->contains("page")) return;
  nlohmann::json rest = *params;
  // Copied out before the erase below destroys the entry.
  const std::string page = rest["page"];
  std::optional<std::string> pageUrl;
  // The delegate can tell a missing address (nothing) from one given as empty text.
  if (rest.contains("url")) pageUrl = rest["url"].get<std::string>();
  rest.erase("page");
  rest.erase("url");
  if (auto d = delegate()) d->gotoWebPageWithPageName(page, pageUrl, rest);
}

void PLSelvaneWebManager::gotoNative(const std::string& url, const nlohmann::json&) {
  auto params = checkDelegateAndGetParamsFromURL(url);
  if (!params || !params->contains("page")) return;
  nlohmann::json rest = *params;
  const std::string page = rest["page"];
  rest.erase("page");
  if (auto d = delegate()) d->gotoNativeWithPageName(page, rest);
}

void PLSelvaneWebManager::putData(const std::string& url, const nlohmann::json&) {
  auto params = checkDelegateAndGetParamsFromURL(url);
  // An empty type stops the command here, whereas getData asks only that the key be present.
  if (!params || !hasText(*params, "datatype")) return;
  nlohmann::json rest = *params;
  const std::string dataType = rest["datatype"];
  rest.erase("datatype");
  if (auto d = delegate()) d->setDataToNativeWithDataType(dataType, rest);
}

void PLSelvaneWebManager::getData(const std::string& url, const nlohmann::json&) {
  auto params = checkDelegateAndGetParamsFromURL(url);
  if (!params || !params->contains("datatype")) return;
  nlohmann::json rest = *params;
  const std::string dataType = rest["datatype"];
  rest.erase("datatype");
  if (auto d = delegate()) d->getDataFromNativeWithDataType(dataType, rest);
}

void PLSelvaneWebManager::doAction(const std::string& url, const nlohmann::json&) {
  auto params = checkDelegateAndGetParamsFromURL(url);
  if (!params || !hasText(*params, "action")) return;
  nlohmann::json rest = *params;
  const std::string action = rest["action"];
  rest.erase("action");
  if (auto d = delegate()) d->doAction(action, rest);
}

// Elements are handled in list order and independently: one that is malformed or fails to map is
// skipped, and the rest still reach the delegate.
void PLSelvaneWebManager::configNative(const std::string& url, const nlohmann::json&) {
  auto params = checkDelegateAndGetParamsFromURL(url);
  if (!params || !params->contains("configs")) return;
  // Read with the bound every outside JSON text gets: copying or mapping an element recurses once
  // per level, so a list nested thousands deep would exhaust the stack.
  const auto configs = platform::parseJsonText((*params)["configs"].get_ref<const std::string&>());
  if (!configs) {
    platform::logInfo("bridge: configurations skipped: not JSON, or nested deeper than " +
                      std::to_string(platform::kMaximumJsonDepth) + " levels");
    return;
  }
  if (!configs->is_array()) return;
  for (const auto& element : *configs) {
    if (!element.is_object()) continue;
    auto type = element.find("type");
    if (type == element.end() || !type->is_string() || type->get_ref<const std::string&>().empty()) continue;
    // Refers into the parsed list, not into the copy made below, so erasing "type" from that copy
    // leaves it valid.
    const std::string& kind = type->get_ref<const std::string&>();
    // The delegate may drop the bridge while it handles an element; each call asks afresh.
    if (kind == "nav_item_right") {
      auto model = mapConfig<NavigationItemConfigModel>(element);
      if (!model || !parametersAreObjects(model->action_parameters)) continue;
      if (auto d = delegate()) d->configNavigationItem(*model);
    } else if (kind == "bottom_bar") {
      auto model = mapConfig<BottomBarConfigModel>(element);
      if (!model) continue;
      // One item with unsuitable parameters drops the whole bar; a bar with an empty item list
      // passes.
      bool itemsHold = true;
      for (const auto& item : model->items) itemsHold = itemsHold && parametersAreObjects(item.action_parameters);
      if (!itemsHold) continue;
      if (auto d = delegate()) d->configBottombar(*model);
    } else {
      nlohmann::json rest = element;
      rest.erase("type");
      if (auto d = delegate()) d->configOtherNative(kind, rest);
    }
  }
}

std::optional<std::string> PLSelvaneWebManager::transJsonToStringWithDictionary(const nlohmann::json& dictionary) {
  if (!dictionary.is_object()) return std::nullopt;
  // dump throws on text that is not valid UTF-8; catching it here turns that into "nothing to
  // send".
  try {
    return dictionary.dump();
  } catch (const nlohmann::json::exception& e) {
    platform::logWarning(std::string("bridge: data not sent: ") + e.what());
    return std::nullopt;
  }
}
