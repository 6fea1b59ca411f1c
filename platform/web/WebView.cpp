/*
 * Takes a page from a request, given text or a file to a parsed document with its own script
 * engine, and draws its text. Loads start in begin, which asks the delegate and picks the source;
 * read parses the text, and commit updates the history, swaps document and engine and reports the
 * finish, while fail leaves the shown page in place. The later steps of a load carry a weak
 * pointer to the view and the generation_ they started under, and do nothing once the view is gone
 * or stopLoading has raised that number. Fetched pages are parsed on a queue of their own and
 * committed on the main loop.
 */
#include "platform/web/WebView.h"

#include <algorithm>
#include <atomic>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UrlEncoding.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/net/HttpSession.h"
#include "platform/ui/ViewController.h"

namespace platform {

namespace {

constexpr const char* kPlatformUserAgent = "Mozilla/5.0 (Linux; Headless) Mobile";

// The slot itself is never freed; the reset hook only empties the value in it, so references
// handed out here stay valid after a reset.
std::optional<std::string>& registeredUserAgent() {
  static std::optional<std::string>* slot = [] {
    auto* made = new std::optional<std::string>();
    registerResetHook([made] { made->reset(); });
    return made;
  }();
  return *slot;
}

// The page object the application's statements see. Events dispatched to document or window are
// recorded with their own fields; nothing else of the page runs.
constexpr const char* kPagePrelude = R"JS(
(function (g) {
  var page = JSON.parse(__pageData());
  g.window = g;
  g.self = g;
  g.location = { href: page.href, toString: function () { return this.href; },
                 assign: function (url) { __navigate(String(url)); } };
  g.navigator = { userAgent: page.userAgent };
  function makeEvent(kind) {
    return {
      type: '', eventKind: String(kind), bubbles: false, cancelable: false,
      initEvent: function (type, bubbles, cancelable) {
        this.type = String(type); this.bubbles = !!bubbles; this.cancelable = !!cancelable;
      }
    };
  }
  function dispatcher(target) {
    return function (event) {
      if (event === null || typeof event !== 'object') throw new TypeError('dispatchEvent needs an event');
      __dispatch(target, JSON.stringify(event));
      return true;
    };
  }
  g.document = {
    title: page.title,
    location: g.location,
    createEvent: makeEvent,
    dispatchEvent: dispatcher('document'),
    getElementsByTagName: function (tag) { return JSON.parse(__elements(String(tag))); }
  };
  g.dispatchEvent = dispatcher('window');
})(this);
)JS";

// The counter gives each call its own name (web-page-1.html, then web-page-2.html), so two
// downloads in one process never write to the same file. It is atomic, so calls from several
// threads get different numbers too.
std::filesystem::path pageFile() {
  static std::atomic<std::uint64_t> counter{0};
  return AppPaths::tmp() / ("web-page-" + std::to_string(++counter) + ".html");
}

Error pageTooLarge(const std::string& url) {
  return Error(WebView::kErrorDomain, WebView::kPageTooLarge,
               "the page is larger than " + std::to_string(WebView::kMaximumPageSize >> 20) + " MB")
      .addContext(url);
}

// The page in the file, unless it is larger than a page may be.
Result<std::string> readPage(const std::filesystem::path& file, const std::string& url) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // The size is checked before reading, so an oversized file is never taken into memory. file_size
  // answers the largest possible number on failure, so without the test of ec a missing file would
  // be reported as too large; as it is, readFile decides what that failure looks like.
  if (!ec && size > WebView::kMaximumPageSize) return pageTooLarge(url);
  return readFile(file);
}

std::string schemeOf(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos) return {};
  std::string scheme = url.substr(0, colon);
  // tolower is undefined for negative values, which a plain char may hold for bytes above 127;
  // hence the cast.
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}

}  // namespace

// Steps already posted hold only weak pointers and end by themselves, so the running download is
// all there is to cancel.
WebView::~WebView() {
  if (task_) task_->cancel();
}

DispatchQueue& WebView::pageReadingQueue() {
  // Pages from the network are read off the main loop: a large page takes gumbo a while. The
  // queue never ends, since pages may be read until exit.
  static auto* queue = new DispatchQueue("web-page-reading");
  return *queue;
}

std::string WebView::platformUserAgent() { return kPlatformUserAgent; }

void WebView::registerDefaultUserAgent(std::string userAgent) { registeredUserAgent() = std::move(userAgent); }

// An empty stored or registered text counts as not set and falls through to the next source. The
// answer is looked up anew on each call, so a changed default shows from the next request or page
// on.
std::string WebView::userAgent() {
  if (auto stored = UserDefaults::standard().string(kUserAgentKey); !stored.empty()) return stored;
  if (const auto& registered = registeredUserAgent(); registered && !registered->empty()) return *registered;
  return kPlatformUserAgent;
}

std::string WebView::resolveURL(const std::string& base, const std::string& reference) {
  if (reference.empty()) return base;
  if (!schemeOf(reference).empty() && reference.find_first_of(":/?#") == reference.find(':')) return reference;
  const std::string scheme = schemeOf(base);
  const auto authorityStart = base.find("//");
  if (reference.rfind("//", 0) == 0) return scheme + ":" + reference;
  if (authorityStart == std::string::npos) return reference;
  const auto pathStart = base.find_first_of("/?#", authorityStart + 2);
  const std::string origin = base.substr(0, pathStart);
  std::string rest = pathStart == std::string::npos ? "/" : base.substr(pathStart);
  if (reference[0] == '#') return base.substr(0, base.find('#')) + reference;
  std::string path = rest.substr(0, rest.find_first_of("?#"));
  if (path.empty()) path = "/";
  if (reference[0] == '?') return origin + path + reference;
  if (reference[0] == '/') return origin + reference;
  return origin + path.substr(0, path.rfind('/') + 1) + reference;
}

// Relies on index_ being a valid position whenever history_ is not empty, which commit maintains.
// The answer is a copy, so it outlasts later navigations.
std::optional<HttpRequest> WebView::request() const {
  if (history_.empty()) return std::nullopt;
  return history_[index_].request;
}

std::string WebView::requestURL() const {
  auto current = request();
  return current ? current->url : std::string();
}

void WebView::loadRequest(HttpRequest request) { begin(std::move(request), WebViewNavigationType::Other, std::nullopt); }

// Nothing is fetched from baseURL: it only serves as the page's address, against which its links
// are resolved. The text is kept in the history, so reload and goBack can show it again.
void WebView::loadHTMLString(std::string html, std::string baseURL) {
  HttpRequest request;
  request.url = baseURL.empty() ? "about:blank" : std::move(baseURL);
  begin(std::move(request), WebViewNavigationType::Other, std::move(html));
}

void WebView::loadBundleFile(const std::string& relativePath) {
  HttpRequest request;
  request.url = "file://" + Bundle::resourcePath(relativePath).string();
  begin(std::move(request), WebViewNavigationType::Other, std::nullopt);
}

void WebView::receiveNavigation(const std::string& url, WebViewNavigationType type) {
  HttpRequest request;
  request.url = resolveURL(requestURL(), url);
  begin(std::move(request), type, std::nullopt);
}

// One entry for each link in document order, with links without text included, because the
// position in this list is the index clickLink expects.
std::vector<std::string> WebView::pageLinks() const {
  std::vector<std::string> texts;
  for (const auto& link : document_.links()) texts.push_back(link.text);
  return texts;
}

bool WebView::clickLink(std::size_t index) {
  if (index >= document_.links().size()) return false;
  receiveNavigation(document_.links()[index].href, WebViewNavigationType::LinkClicked);
  return true;
}

// A page given as text is loaded again from that text, another one from its address. The history
// entry is replaced only when the load is committed, so a failed reload keeps the old one.
void WebView::reload() {
  if (history_.empty()) return;
  const Page page = history_[index_];
  begin(page.request, WebViewNavigationType::Reload, page.html);
}

// index_ does not move here but in commit, so a refused or failed step back leaves the shown page
// current.
void WebView::goBack() {
  if (!canGoBack()) return;
  const Page page = history_[index_ - 1];
  begin(page.request, WebViewNavigationType::BackForward, page.html);
}

// Raising generation_ is what stops steps already posted or being parsed, which no task can cancel
// any more. The delegate is not told, and the shown page stays.
void WebView::stopLoading() {
  ++generation_;
  if (task_) {
    task_->cancel();
    task_.reset();
  }
  loading_ = false;
}

void WebView::begin(HttpRequest request, WebViewNavigationType type, std::optional<std::string> html) {
  // Set before the delegate is asked, so it sees the request with its user agent. A request from
  // the history already carries the header and keeps it.
  if (request.header("User-Agent").empty()) request.setHeader("User-Agent", userAgent());
  // Asked before stopLoading, so a refused navigation does not disturb a load already under way.
  if (auto d = delegate(); d && !d->webViewShouldStartLoadWithRequest(*this, request, type)) return;
  stopLoading();
  loading_ = true;
  if (auto d = delegate()) d->webViewDidStartLoad(*this);
  if (!loading_) return;  // the delegate stopped it
  const std::uint64_t generation = generation_;
  std::weak_ptr<View> weak = weak_from_this();
  // Runs a step on a later turn of the main loop, so the loading method returns before the page
  // changes. The view must be owned by a shared_ptr: otherwise weak is empty and the step never
  // runs.
  auto later = [weak, generation](std::function<void(WebView&)> step) {
    RunLoop::main().post([weak, generation, step = std::move(step)] {
      auto self = std::static_pointer_cast<WebView>(weak.lock());
      if (self && self->generation_ == generation) step(*self);
    });
  };
  const std::string scheme = schemeOf(request.url);
  if (html) {
    later([request, html, type](WebView& self) { self.read(request, *html, html, type); });
  } else if (request.url == "about:blank") {
    // The empty text is passed on as given text, so a reload of the blank page goes through the
    // branch above.
    later([request, type](WebView& self) { self.read(request, "", std::string(), type); });
  } else if (scheme == "file") {
    later([request, type](WebView& self) {
      auto text = readPage(request.url.substr(7), request.url);
      if (!text) return self.fail(text.error());
      self.read(request, std::move(*text), std::nullopt, type);
    });
  } else if (scheme == "http" || scheme == "https") {
    startFetch(std::move(request), type);
  } else {
    later([url = request.url](WebView& self) {
      self.fail(Error(kErrorDomain, kUnsupportedURL, "unsupported URL").addContext(url));
    });
  }
}

void WebView::startFetch(HttpRequest request, WebViewNavigationType type) {
  const std::uint64_t generation = generation_;
  std::weak_ptr<View> weak = weak_from_this();
  if (auto made = createDirectories(AppPaths::tmp()); !made) {
    platform::logWarning("web view: " + made.error().describe());
  }
  const auto file = pageFile();
  // The download stops where a page could no longer be read.
  request.maximumBodySize = static_cast<std::int64_t>(kMaximumPageSize);
  task_ = HttpSession::shared().downloadTaskWithRequest(
      request, [file](const HttpResponse&) { return std::optional<std::filesystem::path>(file); },
      [weak, generation, request, type, file](const std::shared_ptr<HttpTask>&, const HttpTaskResult& result) {
        Result<std::string> body = std::string();
        if (result.location) {
          body = readPage(*result.location, request.url);
          std::error_code ec;
          // Removed before the checks below, so a load that was replaced, or whose view is gone,
          // leaves no file behind.
          std::filesystem::remove(*result.location, ec);
          // Only an oversized page stays a failure of reading; a file that cannot be read
          // otherwise counts as an empty page. An error of the transfer itself is reported below,
          // whatever the body is.
          if (!body && body.error().code != kPageTooLarge) body = std::string();
        }
        auto self = std::static_pointer_cast<WebView>(weak.lock());
        if (!self || self->generation_ != generation) return;
        self->task_.reset();
        if (result.error) return self->fail(*result.error);
        if (!body) return self->fail(body.error());
        HttpRequest shown = request;
        // After a redirect the response's address is the one recorded, so relative links resolve
        // against where the page really came from.
        if (result.response && !result.response->url.empty()) shown.url = result.response->url;
        self->read(std::move(shown), std::move(*body), std::nullopt, type, true);
      });
  task_->resume();
}

void WebView::read(HttpRequest request, std::string html, std::optional<std::string> givenHtml,
                   WebViewNavigationType type, bool offTheMainLoop) {
  // This also covers text given by the application, which passes no earlier check. Exactly 4194304
  // bytes are still accepted, one more fails.
  if (html.size() > kMaximumPageSize) return fail(pageTooLarge(request.url));
  // The application's own pages (bundle files, given text) are ready on the turn they load.
  if (!offTheMainLoop) return commit(std::move(request), HtmlDocument::parse(html), std::move(givenHtml), type);
  const std::uint64_t generation = generation_;
  std::weak_ptr<View> weak = weak_from_this();
  pageReadingQueue().async([weak, generation, request = std::move(request), html = std::move(html),
                        givenHtml = std::move(givenHtml), type]() mutable {
    // The shared pointer lets the posted step be copied without copying the parsed document. The
    // view is not locked on this queue, so its last reference can never be dropped here, off the
    // main loop.
    auto document = std::make_shared<HtmlDocument>(HtmlDocument::parse(html));
    RunLoop::main().post([weak, generation, request = std::move(request), document, givenHtml = std::move(givenHtml),
                          type]() mutable {
      auto self = std::static_pointer_cast<WebView>(weak.lock());
      if (self && self->generation_ == generation) self->commit(std::move(request), std::move(*document), std::move(givenHtml), type);
    });
  });
}

// Going back moves to the earlier entry and a reload replaces the current one; anything else,
// including a step back at the first entry, adds an entry.
void WebView::commit(HttpRequest request, HtmlDocument document, std::optional<std::string> givenHtml,
                     WebViewNavigationType type) {
  loading_ = false;
  Page page{std::move(request), std::move(givenHtml)};
  if (type == WebViewNavigationType::BackForward && index_ > 0) {
    --index_;
    history_[index_] = std::move(page);
  } else if (type == WebViewNavigationType::Reload && !history_.empty()) {
    history_[index_] = std::move(page);
  } else {
    // A new page discards the entries after the current one: with A, B, C and index_ at B, loading
    // D leaves A, B, D and index_ 2.
    if (!history_.empty()) history_.resize(index_ + 1);
    history_.push_back(std::move(page));
    index_ = history_.size() - 1;
  }
  // History and document must be in place before resetEngine, since the page object reads the
  // address and title from them. Events are cleared before it as well, so those sent by the new
  // page's own scripts are kept for the delegate to find.
  document_ = std::move(document);
  events_.clear();
  resetEngine();
  if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

// History, document and engine are untouched, so the earlier page remains usable. The state is
// cleared before the delegate is called, so it may start another load from there.
void WebView::fail(Error error) {
  loading_ = false;
  task_.reset();
  if (auto d = delegate()) d->webViewDidFailLoadWithError(*this, error);
}

void WebView::resetEngine() {
  engine_.reset();  // one heap at a time
  scriptShownText_.reset();
  engine_ = std::make_unique<ScriptEngine>(scriptLimits_);
  engine_->define("__pageData", [this](const std::vector<std::string>&) -> std::optional<std::string> {
    // The prelude reads this once, so title, address and user agent in the page object are those
    // at the engine's creation. The replace handler swaps invalid UTF-8 for a replacement
    // character, where dump would otherwise throw.
    return nlohmann::json{{"title", document_.title()}, {"href", requestURL().empty() ? "about:blank" : requestURL()},
                          {"userAgent", userAgent()}}
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  });
  engine_->define("__elements", [this](const std::vector<std::string>& arguments) -> std::optional<std::string> {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& element : document_.elementsByTagName(arguments.empty() ? "" : arguments[0])) {
      nlohmann::json item = {{"tagName", element.tag}};
      for (const auto& [name, value] : element.attributes) {
        item[name] = name == "href" || name == "src" ? resolveURL(requestURL(), value) : value;
      }
      list.push_back(std::move(item));
    }
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  });
  engine_->define("__dispatch", [this](const std::vector<std::string>& arguments) -> std::optional<std::string> {
    PageEvent event;
    event.target = arguments.size() > 0 ? arguments[0] : "";
    // With exceptions turned off, unreadable or missing JSON gives a discarded value; the event is
    // then still recorded, with empty fields and an empty type.
    auto fields = nlohmann::json::parse(arguments.size() > 1 ? arguments[1] : "", nullptr, false);
    event.fields = fields.is_discarded() ? nlohmann::json::object() : fields;
    if (event.fields.is_object() && event.fields.contains("type") && event.fields["type"].is_string()) {
      event.type = event.fields["type"].get<std::string>();
    }
    events_.push_back(std::move(event));
    return std::nullopt;
  });
  // Called only from a statement this view runs in its own engine, which dies before the view's
  // fields: the view itself is safe to hold here, as in the functions above.
  engine_->define("__showText", [this](const std::vector<std::string>& arguments) -> std::optional<std::string> {
    scriptShownText_ = arguments.empty() ? std::string() : arguments[0];
    return std::nullopt;
  });
  engine_->define("__parseHTML", [](const std::vector<std::string>& arguments) -> std::optional<std::string> {
    return HtmlDocument::fragmentTree(arguments.empty() ? "" : arguments[0])
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  });
  // A posted navigation can outlive both the engine and the view, so this function holds a weak
  // pointer where the ones above hold the view itself.
  std::weak_ptr<View> weak = weak_from_this();
  engine_->define("__navigate", [weak](const std::vector<std::string>& arguments) -> std::optional<std::string> {
    // Never inside the running statement: the delegate may evaluate statements of its own.
    RunLoop::main().post([weak, url = arguments.empty() ? std::string() : arguments[0]] {
      if (auto self = std::static_pointer_cast<WebView>(weak.lock())) self->receiveNavigation(url, WebViewNavigationType::Other);
    });
    return std::nullopt;
  });
  // Must come after the definitions, because the prelude calls __pageData as soon as it runs. A
  // failure is only logged, and the engine stays in use.
  if (auto ready = engine_->evaluate(kPagePrelude); !ready) {
    platform::logError("web view: page object: " + ready.error().describe());
  }
  if (!runsPageScripts_) return;
  for (const auto& script : document_.inlineScripts()) {
    auto ran = engine_->evaluate(script);
    if (ran) continue;
    if (ran.error().code == ScriptEngine::kScriptFailed) {
      platform::logWarning("web view: page script: " + ran.error().describe());
      continue;
    }
    // A page whose script never ends or fills the heap gets no more of the main loop's time.
    platform::logError("web view: page script stopped, the page's other scripts are not run: " + ran.error().describe());
    break;
  }
}

// Looks upward from this view to the nearest one with a view controller. Without such a screen,
// without its automatic insets or without top bars the answer is 0.
double WebView::pageTopInset() const {
  std::shared_ptr<ViewController> screen;
  for (const View* v = this; v && !screen; v = v->superview().get()) screen = v->viewController();
  if (!screen || !screen->automaticallyAdjustsScrollViewInsets()) return 0;
  const auto barsBottom = screen->barOverlap().topBarsBottom;
  if (!barsBottom) return 0;
  const Rect r = convertRect(bounds(), nullptr);
  // Only the part of the bars that really covers the view counts: with bars ending at 64, a view
  // starting at 0 gets 64, one starting at 40 gets 24 and one starting at 100 gets 0.
  return std::clamp(*barsBottom - r.minY(), 0.0, r.height());
}

void WebView::draw(Canvas& canvas) const {
  View::draw(canvas);
  // Held for the whole method, because the blocks below are views into this string.
  const std::string text = shownText();
  if (text.empty()) return;
  // The body's style of the application's own pages: 16 points, lines 20 high, 8 points of padding.
  constexpr double kPadding = 8;
  const Font font = Font::system(16);
  const Rect b = bounds();
  const double width = b.width() - 2 * kPadding;
  // Leaves before canvas.save, so save and restore stay paired. A view 16 points wide or less has
  // no room between its paddings.
  if (width <= 0) return;
  canvas.save();
  canvas.clip(b);
  double y = b.y() + pageTopInset() + kPadding;
  // Ends when the text is used up or y passes the lower edge. The last block sets start to one
  // past the size, which ends the loop; text ending in a line break yields a final empty block.
  for (std::size_t start = 0; start <= text.size() && y < b.maxY();) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view block(text.data() + start, end - start);
    start = end + 1;
    if (block.find_first_not_of(" \t\r") == std::string_view::npos) {
      y += FontMetrics::lineHeight(font);
      continue;
    }
    // A block wider than the view wraps, so y advances by its laid-out height and not by a single
    // line.
    const double height = FontMetrics::layout(block, font, width).size.height;
    canvas.drawText(block, Rect(b.x() + kPadding, y, width, height), font, Color::black());
    y += height;
  }
  canvas.restore();
}

std::shared_ptr<ScrollView> WebView::scrollView() {
  if (!scrollView_) {
    scrollView_ = std::make_shared<ScrollView>(bounds());
    scrollView_->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    addSubview(scrollView_);
  }
  return scrollView_;
}

Result<std::string> WebView::evaluateJavaScript(const std::string& script) {
  // Before the first page there is no engine, so one is made over the empty document with the
  // address about:blank. While a load is under way, statements still run in the page shown before
  // it.
  if (!engine_) resetEngine();
  return engine_->evaluate(script);
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
  auto result = evaluateJavaScript(script);
  if (!result) {
    platform::logWarning("web view: statement failed: " + result.error().message);
    return {};
  }
  return *result;
}

}  // namespace platform
