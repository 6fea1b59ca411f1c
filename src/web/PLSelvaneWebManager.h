#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonMapper.h"
#include "platform/net/HttpRequest.h"

namespace platform {
class WebView;
}

// A right button of the navigation bar as a page configures it.
struct NavigationItemConfigModel {
  std::optional<std::string> title;
  std::optional<std::string> icon_url;
  std::string action;
  std::optional<nlohmann::json> action_parameters;  // an object when present
  static const platform::JsonModel<NavigationItemConfigModel>& jsonModel();
};

// An item of a page-configured bottom bar.
struct PLSelvaneItemModel {
  std::optional<std::string> title;
  std::optional<std::string> icon_url;
  std::string action;
  std::optional<nlohmann::json> action_parameters;
  static const platform::JsonModel<PLSelvaneItemModel>& jsonModel();
};

struct BottomBarConfigModel {
  std::optional<double> bg_color;
  std::optional<double> height;
  std::vector<PLSelvaneItemModel> items;
  static const platform::JsonModel<BottomBarConfigModel>& jsonModel();
};

// Who answers the pages' commands. Every operation is optional: one left alone does nothing.
// Parameters are objects of texts, the command's own keys taken out.
class PLSelvaneWebManagerDelegate {
 public:
  virtual ~PLSelvaneWebManagerDelegate() = default;
  virtual void gotoWebPageWithPageName(const std::string& pageName, const std::optional<std::string>& pageUrl,
                                       const nlohmann::json& params) {
    (void)pageName, (void)pageUrl, (void)params;
  }
  virtual void gotoNativeWithPageName(const std::string& pageName, const nlohmann::json& params) {
    (void)pageName, (void)params;
  }
  virtual void getDataFromNativeWithDataType(const std::string& dataType, const nlohmann::json& params) {
    (void)dataType, (void)params;
  }
  virtual void setDataToNativeWithDataType(const std::string& dataType, const nlohmann::json& data) {
    (void)dataType, (void)data;
  }
  virtual void doAction(const std::string& action, const nlohmann::json& params) { (void)action, (void)params; }
  virtual void configNavigationItem(const NavigationItemConfigModel& model) { (void)model; }
  virtual void configBottombar(const BottomBarConfigModel& model) { (void)model; }
  virtual void configOtherNative(const std::string& type, const nlohmann::json& params) { (void)type, (void)params; }
};

// The bridge between the application and its platform pages. A page sends a command by starting the
// load of a bridge URL, scheme "://" command "?" parameters; the application answers by firing the
// page's "dataReady" event. The bridge knows nothing of screens: its delegate decides what a
// command does.
class PLSelvaneWebManager {
 public:
  static constexpr const char* kScheme = "pelorajs";
  static constexpr const char* kReadyScript = "window.isReadyForPeLoraJSBridge=1.1";

  static PLSelvaneWebManager& shareInstance();

  std::shared_ptr<PLSelvaneWebManagerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PLSelvaneWebManagerDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::set<std::string>& appSchemeSet() const { return appSchemeSet_; }

  // True exactly when the address is a bridge message (accepted scheme, known command); its
  // handler has then run. Extra parameters reach the handler and are read by none.
  bool parseJSBridgeWithRequest(const std::optional<platform::HttpRequest>& request,
                                const nlohmann::json& extraParams = nlohmann::json::object());
  bool parseJSBridgeWithURL(const std::optional<std::string>& url,
                            const nlohmann::json& extraParams = nlohmann::json::object());
  void addAppSchemeToManager(const std::string& scheme);

  // Fires "dataReady" in the page with the type and the data's JSON text. Nothing is sent without a
  // type or an object of data, or when the data cannot be written as JSON.
  void setDataToWebview(platform::WebView* webView, const std::optional<std::string>& dataType,
                        const nlohmann::json& data);
  void callIsReadyForPeLoraJSBridgeWithWebView(platform::WebView* webView);
  // Registers the platform agent followed by the name and the version as the "UserAgent" default.
  static bool setUserAgentWithAppName(const std::string& appName, const std::string& appVersion);
  // The statement that fires "dataReady"; every value is a quoted, escaped JavaScript literal.
  static std::string dataReadyScript(const std::string& dataType, const std::string& jsonText);

  // The six command handlers.
  void gotoWebView(const std::string& url, const nlohmann::json& params);
  void gotoNative(const std::string& url, const nlohmann::json& params);
  void putData(const std::string& url, const nlohmann::json& params);
  void getData(const std::string& url, const nlohmann::json& params);
  void doAction(const std::string& url, const nlohmann::json& params);
  void configNative(const std::string& url, const nlohmann::json& params);
  // Runs the handler of that name; an empty or unknown name does nothing.
  void handleWithHandleName(const std::string& handleName, const std::string& url, const nlohmann::json& params);

  std::optional<nlohmann::json> checkDelegateAndGetParamsFromURL(const std::string& url) const;
  static std::optional<nlohmann::json> getDictionaryParamsFromURL(const std::string& url);
  // Splits at each delimiter and each piece at its first separator; keys as they are, values decoded;
  // a piece without separator is dropped and a later key wins.
  static nlohmann::json companyParametersWithSeparator(std::string_view separator, std::string_view delimiter,
                                                       std::string_view text);
  // Compact JSON on one line; nothing for what is not an object or cannot be written.
  static std::optional<std::string> transJsonToStringWithDictionary(const nlohmann::json& dictionary);
  static std::string callJSFunctionWithString(const std::optional<std::string>& script, platform::WebView* webView);

  // The scheme and host of an address ("pelorajs", "doAction"); nothing when it has no "scheme://".
  struct BridgeAddress {
    std::string scheme;
    std::string host;
  };
  static std::optional<BridgeAddress> bridgeAddress(std::string_view url);

 private:
  std::weak_ptr<PLSelvaneWebManagerDelegate> delegate_;
  std::set<std::string> appSchemeSet_;
};
