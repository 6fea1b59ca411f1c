#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Error.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpTask.h"
#include "platform/ui/PageContent.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/web/HtmlDocument.h"
#include "platform/web/ScriptEngine.h"

namespace platform {

class DispatchQueue;
class WebView;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// Told about every load the web view is about to start and how it ends; all on the main loop.
class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  // False refuses the load; the page shown stays.
  virtual bool webViewShouldStartLoadWithRequest(WebView& webView, const HttpRequest& request,
                                                 WebViewNavigationType navigationType) {
    (void)webView, (void)request, (void)navigationType;
    return true;
  }
  virtual void webViewDidStartLoad(WebView& webView) { (void)webView; }
  virtual void webViewDidFinishLoad(WebView& webView) { (void)webView; }
  virtual void webViewDidFailLoadWithError(WebView& webView, const Error& error) { (void)webView, (void)error; }
};

// An event the page received through dispatchEvent: where it was dispatched ("document" or
// "window"), its type, and its own fields as JSON (functions left out).
struct PageEvent {
  std::string target;
  std::string type;
  nlohmann::json fields;
};

// The web view without a browser engine. Pages load through the HTTP session (with the registered
// user agent), or from an HTML string or a bundle file; the loaded page is read with gumbo; the
// statements the application evaluates run in duktape over a small page object (document.title,
// location, navigator.userAgent, window, getElementsByTagName, createEvent/dispatchEvent). The
// page's own scripts are not run: tests act as the page by offering navigations.
class WebView : public View, public PageContent {
 public:
  static constexpr const char* kErrorDomain = "NSURLErrorDomain";
  static constexpr std::int64_t kUnsupportedURL = -1002;
  static constexpr const char* kUserAgentKey = "UserAgent";
  // A page larger than this is not read: its load fails with kPageTooLarge.
  static constexpr std::size_t kMaximumPageSize = std::size_t{4} << 20;
  static constexpr std::int64_t kPageTooLarge = -1103;

  WebView() = default;
  explicit WebView(Rect frame) : View(frame) {}
  ~WebView() override;

  void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

  // --- loading
  void loadRequest(HttpRequest request);
  void loadHTMLString(std::string html, std::string baseURL = "about:blank");
  // A bundle resource shown as a file:// page; a file that cannot be read fails the load.
  void loadBundleFile(const std::string& relativePath);
  void stopLoading();
  void reload();
  bool isLoading() const { return loading_; }
  bool canGoBack() const { return index_ > 0; }
  bool canGoForward() const { return index_ + 1 < history_.size(); }
  void goBack();
  // The shown page's request (after redirects: its final address); nothing before the first page.
  std::optional<HttpRequest> request() const;
  std::string requestURL() const;

  // --- the page
  // Runs the statement in the page; "" when it fails (the failure is logged), as a browser answers.
  std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
  // The same with the failure kept, for callers and tests that must tell the two apart.
  Result<std::string> evaluateJavaScript(const std::string& script);
  const HtmlDocument& document() const { return document_; }
  const std::vector<PageEvent>& receivedEvents() const { return events_; }
  // Pages of the application's own bundle run their inline scripts when loaded, in document order,
  // over the page object; off by default, so outside pages' scripts never run. Such a page reads
  // HTML with __parseHTML(text) (the tree of HtmlDocument::fragmentTree as JSON text) and starts a
  // navigation with location.assign(url), offered to the delegate on the next turn of the loop.
  // A page that keeps its content in a script of its own (an editor) tells what it shows with
  // __showText(text): the text display reads that in place of the loaded document's text.
  // The page's scroll view, filling the web view (made on first use).
  std::shared_ptr<ScrollView> scrollView();
  // The bar shown above the keyboard while the page holds it: what the provider answers then.
  void setInputAccessoryViewProvider(std::function<std::shared_ptr<View>()> provider) {
    accessoryProvider_ = std::move(provider);
  }
  std::shared_ptr<View> inputAccessoryView() const override { return accessoryProvider_ ? accessoryProvider_() : nullptr; }
  void setRunsPageScripts(bool runs) { runsPageScripts_ = runs; }
  // What each statement and page script may take (ScriptLimits' defaults unless set); a statement
  // past a limit fails like one that throws, and a page script past one ends the page's scripts.
  // Applies from the next page on.
  void setScriptLimits(ScriptLimits limits) { scriptLimits_ = limits; }
  bool runsPageScripts() const { return runsPageScripts_; }
  std::string displayedText() const override { return shownText(); }
  // The shown text, drawn a block a line in the page's body font from the page's top: 8 points
  // inside the web view, below what of the bars over it the screen's scroll views are inset by.
  void draw(Canvas& canvas) const override;
  // Where the page's content starts in the web view: below the top bars the screen holding it
  // lays over it, when that screen insets its scroll views under its bars.
  double pageTopInset() const;

  // --- the page acting: it starts a navigation (a link, a frame, a bridge message). The delegate
  // decides; an accepted navigation is loaded. `url` may be relative to the shown page.
  void receiveNavigation(const std::string& url, WebViewNavigationType type = WebViewNavigationType::LinkClicked);
  // Follows the page's n-th link as a tap on it would.
  bool clickLink(std::size_t index);

  // --- the page as the text display reads it (its links followed as clickLink does)
  std::string pageTitle() const override { return document_.title(); }
  std::string pageText() const override { return shownText(); }
  std::vector<std::string> pageLinks() const override;
  bool followPageLink(std::size_t index) override { return clickLink(index); }

  // --- the user agent sent with every request and seen as navigator.userAgent: the text stored
  // under "UserAgent" in the standard user defaults, else the registered default, else the
  // platform's own text.
  static std::string userAgent();
  static std::string platformUserAgent();
  // The registration domain of "UserAgent" (a default, never stored).
  static void registerDefaultUserAgent(std::string userAgent);

  // The serial queue where pages from the network are read, off the main loop.
  static DispatchQueue& pageReadingQueue();

  // `reference` resolved against `base` (absolute, "//host", "/path", "?query", "#fragment", relative).
  static std::string resolveURL(const std::string& base, const std::string& reference);

 private:
  struct Page {
    HttpRequest request;
    std::optional<std::string> html;  // pages given as text reload from it
  };
  void begin(HttpRequest request, WebViewNavigationType type, std::optional<std::string> html);
  void startFetch(HttpRequest request, WebViewNavigationType type);
  void read(HttpRequest request, std::string html, std::optional<std::string> givenHtml, WebViewNavigationType type,
            bool offTheMainLoop = false);
  void commit(HttpRequest request, HtmlDocument document, std::optional<std::string> givenHtml, WebViewNavigationType type);
  void fail(Error error);
  void resetEngine();

  std::weak_ptr<WebViewDelegate> delegate_;
  std::vector<Page> history_;
  std::size_t index_ = 0;
  bool loading_ = false;
  std::uint64_t generation_ = 0;
  std::shared_ptr<HttpTask> task_;
  std::string shownText() const { return scriptShownText_ ? *scriptShownText_ : document_.text(); }

  HtmlDocument document_;
  // What the page's own script says it shows, until the next page.
  std::optional<std::string> scriptShownText_;
  std::unique_ptr<ScriptEngine> engine_;
  std::vector<PageEvent> events_;
  bool runsPageScripts_ = false;
  ScriptLimits scriptLimits_;
  std::shared_ptr<ScrollView> scrollView_;
  std::function<std::shared_ptr<View>()> accessoryProvider_;
};

}  // namespace platform
