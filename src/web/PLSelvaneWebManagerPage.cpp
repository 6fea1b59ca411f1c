/*
 * Runs scripts in a page on behalf of native code and registers the user agent text made from the
 * platform's own text plus the app's name and version. Data takes one path: JSON becomes text, the
 * text becomes a script literal, and callJSFunctionWithString evaluates the script unless script
 * or view is missing. The manager and the platform text live for the whole process and are emptied
 * by reset hooks.
 */
#include "platform/foundation/Singletons.h"
#include "platform/web/ScriptEngine.h"
#include "platform/web/WebView.h"
#include "web/PLSelvaneWebManager.h"

namespace {

// The platform's own agent text, asked of a web view once per process (again only while empty).
std::string& keptPlatformAgent() {
  // Held through a pointer and not deleted here, so the pointer captured by the reset hook stays
  // valid.
  static std::string* kept = [] {
    auto* made = new std::string();
    platform::registerResetHook([made] { made->clear(); });
    return made;
  }();
  return *kept;
}

}  // namespace

PLSelvaneWebManager& PLSelvaneWebManager::shareInstance() {
  static PLSelvaneWebManager* shared = [] {
    auto* made = new PLSelvaneWebManager();
    platform::registerResetHook([made] { *made = PLSelvaneWebManager(); });
    return made;
  }();
  return *shared;
}

std::string PLSelvaneWebManager::dataReadyScript(const std::string& dataType, const std::string& jsonText) {
  // The JSON travels as a string literal, not as an object, so the page receives text under
  // 'data'. The literals must bring their own quotes, since none are added here.
  return "window.PeloraJSBridge.trigger('dataReady',{'datatype':" + platform::javaScriptStringLiteral(dataType) +
         ",'data':" + platform::javaScriptStringLiteral(jsonText) + "})";
}

void PLSelvaneWebManager::setDataToWebview(platform::WebView* webView, const std::optional<std::string>& dataType,
                                           const nlohmann::json& data) {
  if (!dataType || dataType->empty() || data.is_null()) return;
  auto text = transJsonToStringWithDictionary(data);
  if (!text) return;
  callJSFunctionWithString(dataReadyScript(*dataType, *text), webView);
}

void PLSelvaneWebManager::callIsReadyForPeLoraJSBridgeWithWebView(platform::WebView* webView) {
  callJSFunctionWithString(std::string(kReadyScript), webView);
}

std::string PLSelvaneWebManager::callJSFunctionWithString(const std::optional<std::string>& script,
                                                          platform::WebView* webView) {
  if (!script || script->empty() || !webView) return {};
  return webView->stringByEvaluatingJavaScriptFromString(*script);
}

bool PLSelvaneWebManager::setUserAgentWithAppName(const std::string& appName, const std::string& appVersion) {
  if (appName.empty() || appVersion.empty()) return false;
  // The platform text is kept without additions, so a second call does not pile onto the first:
  // agent "X" with "App" and "1.2" gives "XApp1.2", with no separator put in.
  std::string& agent = keptPlatformAgent();
  if (agent.empty()) {
    auto probe = std::make_shared<platform::WebView>();
    agent = probe->stringByEvaluatingJavaScriptFromString("navigator.userAgent");
  }
  platform::WebView::registerDefaultUserAgent(agent + appName + appVersion);
  return true;
}
