/*
 * Shows one web page in a screen and answers the requests the page sends through the JavaScript
 * bridge. webViewWithUrl has the registry make the screen and stores the address, the transition
 * and the bridge flag; viewDidLoad then builds the buttons and the bridge and starts the load.
 * Load callbacks keep the title, the right buttons and the last two addresses up to date. Bridge
 * calls enter through doAction, setDataToNativeWithDataType, getDataFromNativeWithDataType,
 * gotoNativeWithPageName and configNavigationItem. The cashier callbacks are shared by all
 * instances and are emptied by the reset hook.
 */
#include "web/MZWebViewController.h"

#include <typeinfo>

#include "account/MZKeyChainController.h"
#include "platform/foundation/Hook.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "ui/MZNotificationManager.h"
#include "web/share/MZShareController.h"
#include "web/MZServerCustomModelActionTool.h"
#include "web/MZURLHelper.h"

namespace {

const std::vector<std::string> kShareChannels = {"微信", "朋友圈", "QQ好友", "QQ空间", "复制链接", "微博"};

struct Hooks {
  MZWebViewController::CashierScreens cashier;
};

Hooks& hooks() {
  static Hooks* made = [] {
    auto* h = new Hooks();
    // Overwrites the object in place, so the pointer held by the static stays good and the cashier
    // callbacks go back to empty.
    platform::registerResetHook([h] { *h = Hooks(); });
    return h;
  }();
  return *made;
}

// The check runs against the current hooks each time it is called, and counts the cashier as set
// only when both callbacks are there.
const platform::HookDeclaration cashierHook("cashier screen",
                                            [] { return hooks().cashier.make && hooks().cashier.isCashier; });

// A missing key, a value that is not a string, and params that are no object all give the empty
// text; the number 5 is not turned into "5".
std::string textOf(const nlohmann::json& params, const char* key) {
  auto it = params.find(key);
  return it != params.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// ---- creation

void MZWebViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZWebViewController>(); });
}

std::shared_ptr<MZWebViewController> MZWebViewController::webViewWithUrl(const std::optional<std::string>& url) {
  return webViewWithUrl(url, kPushed, false);
}

// The second argument here is the bridge flag, not the transition. To choose a transition, use the
// form with three arguments.
std::shared_ptr<MZWebViewController> MZWebViewController::webViewWithUrl(const std::optional<std::string>& url,
                                                                         bool openJSBridge) {
  return webViewWithUrl(url, kPushed, openJSBridge);
}

// Returns null for a missing or empty address, for a failed instantiation and for a screen of
// another class, so callers must check the result before using it.
std::shared_ptr<MZWebViewController> MZWebViewController::webViewWithUrl(const std::optional<std::string>& url,
                                                                         std::uint64_t transition, bool openJSBridge) {
  if (!url || url->empty()) return nullptr;
  auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kIdentifier);
  if (!made) {
    platform::logError("web page screen: " + made.error().describe());
    return nullptr;
  }
  auto screen = std::dynamic_pointer_cast<MZWebViewController>(*made);
  if (!screen) return nullptr;
  // Has to happen before the view loads, because viewDidLoad reads all three values: the address
  // for the request, the transition for the close button, the flag for the bridge.
  screen->initdataWithUrl(*url, transition, openJSBridge);
  return screen;
}

void MZWebViewController::initdataWithUrl(const std::string& url, std::uint64_t transition, bool openJSBridge) {
  loadUrl_ = url;
  transition_ = transition;
  openJSBridge_ = openJSBridge;
}

void MZWebViewController::setCashierScreens(CashierScreens screens) { hooks().cashier = std::move(screens); }

void MZWebViewController::gotoWebViewFromVC(platform::ViewController& from, const nlohmann::json& record) {
  // Going through the action tool applies its rules for the shop id and token to records sent by a
  // page. A record that cannot be read opens nothing.
  if (auto read = webviewModelFromJson(record)) MZServerCustomModelActionTool::gotoWebViewFromVC(from, *read);
}

MZWebViewController::~MZWebViewController() {
  // The web view is a shared object and may outlive the screen, so its loading is stopped and its
  // delegate cleared first. shared_from_this cannot be used any more at this point. A screen whose
  // view never loaded has no web view.
  if (webview_) {
    webview_->stopLoading();
    webview_->setDelegate({});
  }
}

// Uses the aliasing constructor: the pointer shares ownership with the screen but points at its
// delegate base. The screen must already be owned by a shared_ptr, so this cannot be called from a
// constructor.
std::shared_ptr<platform::WebViewDelegate> MZWebViewController::asWebViewDelegate() {
  return std::shared_ptr<platform::WebViewDelegate>(shared_from_this(), static_cast<platform::WebViewDelegate*>(this));
}

std::shared_ptr<PLSelvaneWebManagerDelegate> MZWebViewController::asBridgeDelegate() {
  return std::shared_ptr<PLSelvaneWebManagerDelegate>(shared_from_this(), static_cast<PLSelvaneWebManagerDelegate*>(this));
}

// May be called before or after the view loads. Before, the delegate is only stored and
// defaultViewDidLoad installs it; after, it goes straight to the bridge. Passing null clears the
// stored one but leaves the bridge's current delegate in place.
void MZWebViewController::setJsbridgeDelegate(std::shared_ptr<PLSelvaneWebManagerDelegate> delegate) {
  jsbridgeDelegate_ = std::move(delegate);
  if (!jsbridge_ || !jsbridgeDelegate_) return;
  auto current = jsbridge_->delegate();
  // The comparison is by dynamic class, not by object, so a second instance of the class already
  // installed does not replace it.
  if (current && typeid(*current) == typeid(*jsbridgeDelegate_)) return;
  jsbridge_->setDelegate(jsbridgeDelegate_);
}

// Shifts the history by one: after pages A and B it holds A and B, and after reloading B it holds
// B twice. pReloadByJS relies on that repeat.
void MZWebViewController::setLastUrl(const std::optional<std::string>& url) {
  lastSecondUrl_ = lastUrl_;
  lastUrl_ = url;
}

// Creates an empty model on first use, so the reference is valid even if the page has configured
// nothing.
NavigationItemConfigModel& MZWebViewController::modelFromJS() {
  if (!modelFromJS_) modelFromJS_.emplace();
  return *modelFromJS_;
}

// ---- the view and its life cycle

void MZWebViewController::loadView() {
  auto root = std::make_shared<platform::View>(platform::Rect(0, 0, 320, 568));
  auto page = std::make_shared<platform::WebView>(root->bounds());
  // viewDidLoad finds the web view by this tag, so without it webview_ stays null and no page is
  // requested.
  page->setTag(kWebViewTag);
  page->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  page->setDelegate(asWebViewDelegate());
  root->addSubview(page);
  setView(root);
}

void MZWebViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  for (const auto& sub : view()->subviews()) {
    if (sub->tag() == kWebViewTag) webview_ = std::dynamic_pointer_cast<platform::WebView>(sub);
  }
  // The setup comes before the request, so that the bridge exists when the first start-load
  // callback asks it about a request.
  defaultViewDidLoad();
  defaultLoadRequest();
}

void MZWebViewController::defaultViewDidLoad() {
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  // Shows the static buttons if the opener has set them, and none otherwise.
  setRightButtons({});
  if (transition_ == kPresented) {
    // The screen owns the navigation item, which holds the button and its callback. A strong
    // pointer in the callback would close that circle and keep the screen alive; with the weak
    // one, a tap after the screen is gone does nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem().setLeftBarButtonItem(std::make_shared<platform::BarButtonItem>(
        "✕", platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
          if (auto self = std::static_pointer_cast<MZWebViewController>(weak.lock())) self->pGoBackToPreviousVC();
        }));
  }
  if (openJSBridge_) {
    jsbridge_ = std::make_shared<PLSelvaneWebManager>();
    // A delegate set earlier through setJsbridgeDelegate wins; otherwise the screen answers the
    // page itself.
    jsbridge_->setDelegate(jsbridgeDelegate_ ? jsbridgeDelegate_ : asBridgeDelegate());
  }
  setTitle(kLoadingTitle);
}

void MZWebViewController::defaultLoadRequest() {
  if (!webview_) return;
  platform::HttpRequest request;
  request.url = loadUrl_;
  webview_->loadRequest(request);
}

void MZWebViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  defaultViewWillAppear();
}

void MZWebViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  defaultViewDidAppear();
}

void MZWebViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  defaultViewWillDisappear();
}

void MZWebViewController::viewDidDisappear(bool animated) {
  ViewController::viewDidDisappear(animated);
  defaultViewDidDisappear();
}

void MZWebViewController::defaultViewWillDisappear() {
  // The indicator belongs to the whole application, so leaving in the middle of a load must switch
  // it off here.
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
}

// Back walks through the web history before it leaves the screen: after following two links, two
// presses go back a page each and the third returns true and lets the screen pop.
bool MZWebViewController::navigationShouldPopOnBackButton() {
  if (webview_ && webview_->canGoBack()) {
    webview_->goBack();
    return false;
  }
  return true;
}

// Leaves the screen the way it came: presented screens are dismissed, pushed ones popped. Any
// other transition value does nothing.
void MZWebViewController::pGoBackToPreviousVC() {
  if (transition_ == kPresented) {
    dismissViewController(true);
  } else if (transition_ == kPushed) {
    if (auto navigation = navigationController()) navigation->popViewController(true);
  }
}

// ---- loading

bool MZWebViewController::webViewShouldStartLoadWithRequest(platform::WebView&, const platform::HttpRequest& request,
                                                             platform::WebViewNavigationType) {
  if (request.url == "about:blank") return false;
  // A request the bridge recognises is a message and not a page, so it is consumed here and must
  // not be loaded. Without a bridge such requests load like others.
  if (jsbridge_ && jsbridge_->parseJSBridgeWithRequest(request)) return false;
  return true;
}

void MZWebViewController::webViewDidStartLoad(platform::WebView&) { defaultWebViewDidStartLoad(); }
void MZWebViewController::webViewDidFinishLoad(platform::WebView&) { defaultWebViewDidFinishLoad(); }
void MZWebViewController::webViewDidFailLoadWithError(platform::WebView&, const platform::Error& error) {
  defaultWebViewDidFailLoadWithError(error);
}

void MZWebViewController::defaultWebViewDidStartLoad() {
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  setTitle(kLoadingTitle);
}

void MZWebViewController::defaultWebViewDidFinishLoad() {
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
  if (!webview_) return;
  // Recorded on each finished load, reloads included, which is how two equal addresses in a row
  // come about.
  setLastUrl(webview_->requestURL());
  if (jsbridge_) jsbridge_->callIsReadyForPeLoraJSBridgeWithWebView(webview_.get());
  setTitle(webview_->stringByEvaluatingJavaScriptFromString("document.title"));
  // Drops the buttons configured by the page before, so they do not stay on a page that never
  // asked for them.
  setRightButtons({});
}

void MZWebViewController::defaultWebViewDidFailLoadWithError(const platform::Error& error) {
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
  // The loading title would stay for good: the page shown before (if any) keeps its own title.
  setTitle(webview_ && !webview_->requestURL().empty()
               ? webview_->stringByEvaluatingJavaScriptFromString("document.title")
               : std::string());
  platform::logWarning("web page did not load: " + error.describe());
  // The separator and the reason are added only when the error has a message; otherwise the fixed
  // text stands alone.
  MZNotificationManager::showNotificationwith(error.message.empty() ? std::string(kLoadFailedText)
                                                                    : std::string(kLoadFailedText) + "：" + error.message);
}

// ---- reloads and sharing

void MZWebViewController::reload() {
  if (!webview_) return;
  // A load still running is stopped first, so that it does not go on beside the new one.
  if (webview_->isLoading()) webview_->stopLoading();
  webview_->reload();
}

// Guards against a page that asks for a reload each time it loads. After the first load of A the
// history is (none, A), so the request is granted; the reload makes it (A, A) with A still
// showing, and the next request is ignored. Taps on a reload button call reload directly and skip
// this check.
void MZWebViewController::pReloadByJS() {
  if (!webview_) return;
  const std::string current = webview_->requestURL();
  if (lastSecondUrl_ == lastUrl_ && lastUrl_ == current) return;
  reload();
}

void MZWebViewController::share() {
  if (!webview_) return;
  // Takes the address of the first link element as the share image, and falls back to the default
  // logo when the result is empty.
  std::string image = webview_->stringByEvaluatingJavaScriptFromString("document.getElementsByTagName('link')[0].href");
  if (image.empty()) image = MZURLHelper::wechatShareDefaultLogoURL();
  const std::string title = webview_->stringByEvaluatingJavaScriptFromString("document.title");
  // A title set by the opener wins even if it is empty; only an unset one falls back to the
  // document's title.
  const std::string shortTitle = shareShortTitle ? *shareShortTitle : title;
  MZShareController::shareInstance().showShareSheetWithSort(kShareChannels, title, shortTitle, webview_->requestURL(),
                                                           image, image, std::nullopt, nullptr, nullptr);
}

void MZWebViewController::pShareWithParam(const nlohmann::json& params) {
  const std::string image = textOf(params, "imgs_url");
  // The page's "desc" fills the sheet's title and its "title" the short title, so the two must not
  // be matched by name. Absent fields are sent as empty text, with no fallback to the document's
  // title or the default logo.
  MZShareController::shareInstance().showShareSheetWithSort(kShareChannels, textOf(params, "desc"),
                                                           textOf(params, "title"), textOf(params, "link"), image,
                                                           image, std::nullopt, nullptr, nullptr);
}

std::shared_ptr<platform::BarButtonItem> MZWebViewController::shareBtnAsRightBarButtonItem() {
  // Held weakly, since this button can end up in staticRightBarButtonItemArray, a member of the
  // screen itself.
  std::weak_ptr<ViewController> weak = weak_from_this();
  return std::make_shared<platform::BarButtonItem>("推广", platform::BarButtonItem::Style::Done,
                                                   [weak](platform::BarButtonItem&) {
                                                     if (auto self = std::static_pointer_cast<MZWebViewController>(weak.lock())) self->share();
                                                   });
}

std::shared_ptr<platform::BarButtonItem> MZWebViewController::reloadBtnAsRightBarButtonItem() {
  std::weak_ptr<ViewController> weak = weak_from_this();
  return std::make_shared<platform::BarButtonItem>("刷新", platform::BarButtonItem::Style::Done,
                                                   [weak](platform::BarButtonItem&) {
                                                     if (auto self = std::static_pointer_cast<MZWebViewController>(weak.lock())) self->reload();
                                                   });
}

// Static buttons replace the configured ones rather than joining them. A static array that is set
// but empty therefore shows no buttons, whatever the page asks for.
void MZWebViewController::setRightButtons(std::vector<std::shared_ptr<platform::BarButtonItem>> configured) {
  navigationItem().setRightBarButtonItems(staticRightBarButtonItemArray ? *staticRightBarButtonItemArray
                                                                        : std::move(configured));
}

// ---- the bridge

void MZWebViewController::getDataToRemoveWithDataType(const std::optional<std::string>& dataType,
                                                      const nlohmann::json& param) {
  // A null param sends nothing, while an empty object is still delivered to the page.
  if (!jsbridge_ || !dataType || param.is_null()) return;
  jsbridge_->setDataToWebview(webview_.get(), dataType, param);
}

bool MZWebViewController::isDefaultDoAction(const std::string& action, const nlohmann::json&) const {
  return action == "back" || action == "page_reload" || action == "share";
}

void MZWebViewController::defaultDoAction(const std::string& action, const nlohmann::json& params) {
  if (action == "back") {
    pGoBackToPreviousVC();
  } else if (action == "page_reload") {
    pReloadByJS();
  } else if (action == "share") {
    pShareWithParam(params);
  }
}

bool MZWebViewController::isDefaultSetDataToNativeWithDataType(const std::string& dataType,
                                                               const nlohmann::json& data) const {
  // Matches only a notice whose pageAction is exactly this text. It leads to pReloadByJS, so the
  // guard against repeated reloads applies here too.
  return dataType == "notice" && textOf(data, "pageAction") == "reloadCurrentPage";
}

void MZWebViewController::defaultSetDataToNativeWithDataType(const std::string&, const nlohmann::json&) { pReloadByJS(); }

bool MZWebViewController::isDefaultGetDataFromNativeWithDataType(const std::string& dataType,
                                                                 const nlohmann::json&) const {
  return dataType == "userInfo";
}

void MZWebViewController::defaultGetDataFromNativeWithDataType(const std::string&, const nlohmann::json&) {
  pGetDataUserInfo();
}

bool MZWebViewController::isDefaultGotoNativeWithPageName(const std::string& pageName, const nlohmann::json&) const {
  return pageName == "cashier_manage";
}

void MZWebViewController::defaultGotoNativeWithPageName(const std::string&, const nlohmann::json&) {
  pGoToCashierMainView();
}

// The four bridge entry points share one shape: an isDefault check decides whether the request is
// known, and the matching default method carries it out. Both lists must be extended together,
// since a name that passes only one has no effect, and unknown names are dropped silently.
void MZWebViewController::doAction(const std::string& action, const nlohmann::json& params) {
  if (isDefaultDoAction(action, params)) defaultDoAction(action, params);
}

void MZWebViewController::setDataToNativeWithDataType(const std::string& dataType, const nlohmann::json& data) {
  if (isDefaultSetDataToNativeWithDataType(dataType, data)) defaultSetDataToNativeWithDataType(dataType, data);
}

void MZWebViewController::getDataFromNativeWithDataType(const std::string& dataType, const nlohmann::json& params) {
  if (isDefaultGetDataFromNativeWithDataType(dataType, params)) defaultGetDataFromNativeWithDataType(dataType, params);
}

void MZWebViewController::gotoNativeWithPageName(const std::string& pageName, const nlohmann::json& params) {
  if (isDefaultGotoNativeWithPageName(pageName, params)) defaultGotoNativeWithPageName(pageName, params);
}

void MZWebViewController::pGetDataUserInfo() {
  // Checks the page showing now, not loadUrl_, because the user may have followed a link to
  // another host since. With no web view the address is empty and the data is refused.
  const std::string page = webview_ ? webview_->requestURL() : std::string();
  if (!MZURLHelper::isPlatformPage(page)) {
    platform::logWarning("web: the user's data is not given to a page outside the platform: " + page);
    return;
  }
  auto session = MZKeyChainController::sharedInstance();
  // Optional fields are added only when the session has them, so the page must expect missing
  // keys. user_id carries the shop id as a number, while gender is a fixed text.
  nlohmann::json info = {{"gender", "0"}};
  if (session->shopId()) info["user_id"] = *session->shopId();
  if (session->accountName()) info["user_name"] = *session->accountName();
  if (session->nickName()) info["nick_name"] = *session->nickName();
  if (auto logo = session->fetchTeamLogo()) info["avatar"] = *logo;
  getDataToRemoveWithDataType(std::string("userInfoReady"), info);
}

// Goes back if a cashier screen lies directly below this page; otherwise it opens a new one and
// takes this page out of the stack. It counts on this page being on top, and does nothing when no
// screen lies below it.
void MZWebViewController::pGoToCashierMainView() {
  auto navigation = navigationController();
  const auto& cashier = hooks().cashier;
  if (!navigation) return;
  auto stack = navigation->viewControllers();
  if (stack.size() < 2) return;
  const auto& below = stack[stack.size() - 2];
  if (cashier.isCashier && cashier.isCashier(*below)) return pGoBackToPreviousVC();
  if (!cashier.make) {
    platform::logWarning("web: no cashier screen to open");
    return;
  }
  auto screen = cashier.make();
  if (!screen) return;
  // Keeps this screen alive to the end of the method, since dropping it from the stack may release
  // the last other reference.
  auto self = shared_from_this();
  navigation->pushViewController(screen, true);
  auto shortened = navigation->viewControllers();
  // Removes the entry just under the new top: [home, page] becomes [home, page, cashier] after the
  // push and [home, cashier] here, so back from the cashier skips the web page.
  if (shortened.size() >= 2) shortened.erase(shortened.end() - 2);
  // When the bottom of the stack is a tab bar controller, its first tab is selected, so that is
  // what shows on going back to it.
  if (auto tabs = std::dynamic_pointer_cast<platform::TabBarController>(shortened.front())) tabs->setSelectedIndex(0);
  navigation->setViewControllers(shortened, false);
}

void MZWebViewController::configNavigationItem(const NavigationItemConfigModel& model) {
  // Stored even if no button results, because pRightBarButtonGoToWebView reads the parameters from
  // here when the button is tapped.
  modelFromJS_ = model;
  std::function<void()> effect;
  std::weak_ptr<ViewController> weak = weak_from_this();
  // Wraps a method of this class as a callback that holds the screen weakly and locks it only for
  // the length of the call.
  auto on = [weak](void (MZWebViewController::*step)()) {
    return [weak, step] {
      if (auto self = std::static_pointer_cast<MZWebViewController>(weak.lock())) (self.get()->*step)();
    };
  };
  if (model.action == "page_reload") {
    effect = on(&MZWebViewController::reload);
  } else if (model.action == "page_share") {
    effect = on(&MZWebViewController::share);
  } else if (model.action == "page_redirect") {
    effect = on(&MZWebViewController::pRightBarButtonGoToWebView);
  }
  std::vector<std::shared_ptr<platform::BarButtonItem>> buttons;
  // An unknown action leaves effect empty, and so does a missing one; then no button is made and
  // the call clears the configured ones.
  if (effect) {
    auto act = [effect](platform::BarButtonItem&) { effect(); };
    // The title wins over the icon when both are given. A model with neither gets no button, even
    // if its action is known.
    if (model.title) {
      buttons.push_back(std::make_shared<platform::BarButtonItem>(*model.title, platform::BarButtonItem::Style::Done, act));
    } else if (model.icon_url) {
      auto button = std::make_shared<platform::BarButtonItem>(std::shared_ptr<platform::Image>(),
                                                              platform::BarButtonItem::Style::Done, act);
      // The image may arrive after the button has been replaced. The weak pointer lets the old
      // button go, and a failed load leaves it without an image.
      std::weak_ptr<platform::BarButtonItem> weakButton = button;
      platform::ImageLoader::shared()->load(*model.icon_url, [weakButton](platform::Result<std::shared_ptr<platform::Image>> image) {
        auto target = weakButton.lock();
        if (target && image) target->setImage(*image);
      });
      // Added without waiting for the image, so the button is in the bar and can be tapped while
      // the icon loads.
      buttons.push_back(button);
    }
  }
  setRightButtons(std::move(buttons));
}

void MZWebViewController::pRightBarButtonGoToWebView() {
  // Read at the time of the tap, so the latest model from the page counts.
  const auto& parameters = modelFromJS().action_parameters;
  if (!parameters) return;
  // Each key is tested with contains before it is looked up, so the lookups never meet a missing
  // key. An address without a required_keys array is refused; an empty array passes.
  const bool maps = parameters->is_object() && parameters->contains("detail_url") && (*parameters)["detail_url"].is_string() &&
                    parameters->contains("required_keys") && (*parameters)["required_keys"].is_array();
  if (!maps) {
    platform::logInfo("action_parameters参数错误");
    return;
  }
  gotoWebViewFromVC(*this, *parameters);
}
