#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebView.h"
#include "web/PLSelvaneWebManager.h"

// The one screen that shows the platform's web pages: its title, back, close and right buttons
// follow the page, and with the bridge on it answers the page's commands (or lets another object
// answer them).
class MZWebViewController : public platform::ViewController,
                            public platform::WebViewDelegate,
                            public PLSelvaneWebManagerDelegate {
 public:
  static constexpr const char* kStoryboard = "MZWebViewController";
  static constexpr const char* kIdentifier = "MZWebViewController";
  static constexpr long kWebViewTag = 10;
  static constexpr const char* kLoadingTitle = "加载中…";
  static constexpr const char* kLoadFailedText = "页面加载失败";
  static constexpr std::uint64_t kPushed = 0;
  static constexpr std::uint64_t kPresented = 1;

  // Null for a missing or empty URL.
  static std::shared_ptr<MZWebViewController> webViewWithUrl(const std::optional<std::string>& url);
  static std::shared_ptr<MZWebViewController> webViewWithUrl(const std::optional<std::string>& url, bool openJSBridge);
  static std::shared_ptr<MZWebViewController> webViewWithUrl(const std::optional<std::string>& url,
                                                             std::uint64_t transition, bool openJSBridge);
  // Registers the screen under its storyboard name and identifier.
  static void registerScreens();
  void initdataWithUrl(const std::string& url, std::uint64_t transition, bool openJSBridge);

  // --- hooks of later subsystems
  // The cashier screen: how to make one, and whether a screen is exactly one (not a subclass).
  struct CashierScreens {
    std::function<std::shared_ptr<platform::ViewController>()> make;
    std::function<bool(const platform::ViewController&)> isCashier;
  };
  static void setCashierScreens(CashierScreens screens);

  // Opens a web-page record ("detail_url", "required_keys", "has_title", "webview_title",
  // "has_share") from a screen, as a server-driven action row does
  // (`MZServerCustomModelActionTool::gotoWebViewFromVC`): the shop id and the token go only to the
  // platform's own pages. A record that does not map opens nothing.
  static void gotoWebViewFromVC(platform::ViewController& from, const nlohmann::json& record);

  // --- state
  const std::string& url() const { return loadUrl_; }
  const std::string& loadUrl() const { return loadUrl_; }
  std::uint64_t transition() const { return transition_; }
  bool openJSBridge() const { return openJSBridge_; }
  const std::shared_ptr<platform::WebView>& webview() const { return webview_; }
  const std::shared_ptr<PLSelvaneWebManager>& jsbridge() const { return jsbridge_; }
  const std::shared_ptr<PLSelvaneWebManagerDelegate>& jsbridgeDelegate() const { return jsbridgeDelegate_; }
  void setJsbridgeDelegate(std::shared_ptr<PLSelvaneWebManagerDelegate> delegate);
  std::optional<std::string> shareShortTitle;
  std::optional<std::vector<std::shared_ptr<platform::BarButtonItem>>> staticRightBarButtonItemArray;
  const std::optional<std::string>& lastUrl() const { return lastUrl_; }
  const std::optional<std::string>& lastSecondUrl() const { return lastSecondUrl_; }
  void setLastUrl(const std::optional<std::string>& url);
  NavigationItemConfigModel& modelFromJS();
  // Whether the page may lie under the navigation and tab bars.
  bool extendsUnderBars = true;

  ~MZWebViewController() override;

  // --- bar buttons for creators
  std::shared_ptr<platform::BarButtonItem> shareBtnAsRightBarButtonItem();
  std::shared_ptr<platform::BarButtonItem> reloadBtnAsRightBarButtonItem();

  // --- operations for subclasses and delegates
  void getDataToRemoveWithDataType(const std::optional<std::string>& dataType, const nlohmann::json& param);
  void reload();
  void share();
  void pReloadByJS();
  void pGoBackToPreviousVC();

  // --- default steps of the life cycle
  virtual void defaultViewDidLoad();
  virtual void defaultLoadRequest();
  virtual void defaultViewWillAppear() {}
  virtual void defaultViewDidAppear() {}
  virtual void defaultViewWillDisappear();
  virtual void defaultViewDidDisappear() {}
  virtual void defaultWebViewDidStartLoad();
  virtual void defaultWebViewDidFinishLoad();
  virtual void defaultWebViewDidFailLoadWithError(const platform::Error& error);

  // --- built-in bridge answers, each as a test and an action
  bool isDefaultDoAction(const std::string& action, const nlohmann::json& params) const;
  void defaultDoAction(const std::string& action, const nlohmann::json& params);
  bool isDefaultSetDataToNativeWithDataType(const std::string& dataType, const nlohmann::json& data) const;
  void defaultSetDataToNativeWithDataType(const std::string& dataType, const nlohmann::json& data);
  bool isDefaultGetDataFromNativeWithDataType(const std::string& dataType, const nlohmann::json& params) const;
  void defaultGetDataFromNativeWithDataType(const std::string& dataType, const nlohmann::json& params);
  bool isDefaultGotoNativeWithPageName(const std::string& pageName, const nlohmann::json& params) const;
  void defaultGotoNativeWithPageName(const std::string& pageName, const nlohmann::json& params);

  // --- PLSelvaneWebManagerDelegate (gotoWebPageWithPageName is left unanswered)
  void doAction(const std::string& action, const nlohmann::json& params) override;
  void setDataToNativeWithDataType(const std::string& dataType, const nlohmann::json& data) override;
  void getDataFromNativeWithDataType(const std::string& dataType, const nlohmann::json& params) override;
  void gotoNativeWithPageName(const std::string& pageName, const nlohmann::json& params) override;
  void configNavigationItem(const NavigationItemConfigModel& model) override;
  void configBottombar(const BottomBarConfigModel&) override {}
  void configOtherNative(const std::string&, const nlohmann::json&) override {}

  // --- platform::WebViewDelegate
  bool webViewShouldStartLoadWithRequest(platform::WebView& webView, const platform::HttpRequest& request,
                                         platform::WebViewNavigationType navigationType) override;
  void webViewDidStartLoad(platform::WebView& webView) override;
  void webViewDidFinishLoad(platform::WebView& webView) override;
  void webViewDidFailLoadWithError(platform::WebView& webView, const platform::Error& error) override;

  // --- platform::ViewController
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  // The back button first goes back in the page history.
  bool navigationShouldPopOnBackButton() override;

 private:
  void pShareWithParam(const nlohmann::json& params);
  void pGetDataUserInfo();
  void pGoToCashierMainView();
  void pRightBarButtonGoToWebView();
  void setRightButtons(std::vector<std::shared_ptr<platform::BarButtonItem>> configured);
  std::shared_ptr<platform::WebViewDelegate> asWebViewDelegate();
  std::shared_ptr<PLSelvaneWebManagerDelegate> asBridgeDelegate();

  std::string loadUrl_;
  std::uint64_t transition_ = kPushed;
  bool openJSBridge_ = false;
  std::shared_ptr<platform::WebView> webview_;
  std::shared_ptr<PLSelvaneWebManager> jsbridge_;
  std::shared_ptr<PLSelvaneWebManagerDelegate> jsbridgeDelegate_;
  std::optional<std::string> lastUrl_;
  std::optional<std::string> lastSecondUrl_;
  std::optional<NavigationItemConfigModel> modelFromJS_;
};
