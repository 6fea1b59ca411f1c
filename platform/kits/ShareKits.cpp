/*
 * Stands in for the share kits: logs each request, returns a configured answer, and builds and
 * parses the URLs by which results come back. A send stamps the kit's name into the request,
 * records it and then reads the answer, so refused requests are logged too. The URL readers depend
 * on earlier registerApp calls, because only a registered id's scheme is recognised. Callbacks are
 * taken out under the mutex and run after it is released.
 */
#include "platform/kits/ShareKits.h"

#include <algorithm>

#include <charconv>

#include "platform/foundation/Singletons.h"

namespace platform {

namespace {

struct Shared {
  std::mutex mutex;
  std::shared_ptr<ShareKits> kits;
};

Shared& sharedState() {
  static Shared* state = [] {
    auto* s = new Shared;
    registerResetHook([] { ShareKits::setShared(nullptr); });
    return s;
  }();
  return *state;
}

// The scheme each kit answers on, from the id the application registered with it.
std::string schemeOf(const std::string& kit, const std::string& appId) {
  // An id of 12 gives tencent12 for QQ and wb12 for Weibo; for other kits, WeChat included, the id
  // is itself the scheme.
  if (kit == "qq") return "tencent" + appId;
  if (kit == "weibo") return "wb" + appId;
  return appId;
}

std::optional<int> wholeNumber(const std::string& text) {
  int value = 0;
  // The whole text has to be one int: "-2" is read, while "", "12x", "+1" and a value beyond int's
  // range yield nothing.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

void ShareKits::registerApp(const std::string& kit, const std::string& appId) {
  std::lock_guard lock(mutex_);
  registrations_.emplace_back(kit, appId);
}

void ShareKits::registerWechatApp(const std::string& appId, const std::string& description) {
  std::lock_guard lock(mutex_);
  wechatRegistrations_.emplace_back(appId, description);
}

void ShareKits::setWechatResponder(std::function<void(const nlohmann::json&)> responder) {
  std::lock_guard lock(mutex_);
  wechatResponder_ = std::move(responder);
}

bool ShareKits::respondFromWechat(const nlohmann::json& response) {
  std::function<void(const nlohmann::json&)> responder;
  {
    std::lock_guard lock(mutex_);
    responder = wechatResponder_;
  }
  // The copy is called with the mutex released, so the responder may use this object; holding the
  // non-recursive lock would deadlock.
  if (!responder) return false;
  responder(response);
  return true;
}

std::vector<std::pair<std::string, std::string>> ShareKits::wechatRegistrations() const {
  std::lock_guard lock(mutex_);
  return wechatRegistrations_;
}

ShareKits::AppKit ShareKits::wechat() const {
  std::lock_guard lock(mutex_);
  return wechat_;
}

void ShareKits::setWechat(AppKit answers) {
  std::lock_guard lock(mutex_);
  wechat_ = answers;
}

ShareKits::AppKit ShareKits::qq() const {
  std::lock_guard lock(mutex_);
  return qq_;
}

void ShareKits::setQQ(AppKit answers) {
  std::lock_guard lock(mutex_);
  qq_ = answers;
}

bool ShareKits::weiboAccepts() const {
  std::lock_guard lock(mutex_);
  return weiboAccepts_;
}

void ShareKits::setWeiboAccepts(bool accepts) {
  std::lock_guard lock(mutex_);
  weiboAccepts_ = accepts;
}

bool ShareKits::canSendText() const {
  std::lock_guard lock(mutex_);
  return canSendText_;
}

void ShareKits::setCanSendText(bool can) {
  std::lock_guard lock(mutex_);
  canSendText_ = can;
}

bool ShareKits::sendWechatPay(Request payment) {
  // The subscript turns a null request into an object and replaces a "kit" the caller set; on an
  // array or string it throws.
  payment["kit"] = "wechat-pay";
  record(std::move(payment));
  return wechat().accepts;
}

bool ShareKits::sendWechat(Request message) {
  message["kit"] = "wechat";
  record(std::move(message));
  return wechat().accepts;
}

int ShareKits::sendQQ(Request message, bool toQzone) {
  message["kit"] = toQzone ? "qzone" : "qq";
  record(std::move(message));
  return qq().sendCode;
}

bool ShareKits::sendWeibo(Request message) {
  message["kit"] = "weibo";
  record(std::move(message));
  return weiboAccepts();
}

void ShareKits::presentComposer(const std::string& body, std::function<void(ComposerResult)> finished) {
  // record() locks the same mutex, so it runs before the lock below. A callback still waiting from
  // an earlier composer is replaced without being run.
  record({{"kit", "sms"}, {"body", body}});
  std::lock_guard lock(mutex_);
  composer_ = std::move(finished);
}

bool ShareKits::finishComposer(ComposerResult result) {
  std::function<void(ComposerResult)> finished;
  {
    std::lock_guard lock(mutex_);
    // Emptied before the callback runs, so composerOpen() is already false inside it and the
    // callback may present another composer. An empty callback counts as no open composer.
    finished = std::exchange(composer_, nullptr);
  }
  if (!finished) return false;
  finished(result);
  return true;
}

bool ShareKits::composerOpen() const {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(composer_);
}

std::vector<std::pair<std::string, std::string>> ShareKits::registrations() const {
  std::lock_guard lock(mutex_);
  return registrations_;
}

std::vector<ShareKits::Request> ShareKits::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void ShareKits::record(Request request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
}

std::string ShareKits::wechatAnswerURL(const std::string& appId, int errCode) {
  return appId + "://platformId=wechat?errCode=" + std::to_string(errCode);
}

std::string ShareKits::wechatPayAnswerURL(const std::string& appId, int errCode) {
  // The reader's search for "ret=" passes over returnKey, whose "ret" is followed by "u".
  return appId + "://pay/?returnKey=&ret=" + std::to_string(errCode);
}

std::string ShareKits::qqAnswerURL(const std::string& appId, const std::string& result) {
  return "tencent" + appId + "://response_from_qq?result=" + result;
}

std::string ShareKits::weiboAnswerURL(const std::string& appKey, int statusCode) {
  return "wb" + appKey + "://response?statusCode=" + std::to_string(statusCode);
}

std::optional<std::string> ShareKits::answerFor(const std::string& kit, const std::string& url,
                                                const std::string& key) const {
  std::lock_guard lock(mutex_);
  for (const auto& [name, appId] : registrations_) {
    if (name != kit) continue;
    const std::string prefix = schemeOf(kit, appId) + "://";
    if (url.rfind(prefix, 0) != 0) continue;
    const auto at = url.find(key + "=");
    // An empty string marks the kit's own URL without the key, as opposed to nullopt for a URL of
    // no registered id; the numeric readers turn it into their failure code.
    if (at == std::string::npos) return std::string();
    const auto start = at + key.size() + 1;
    // Without a following '&', find returns npos, and the still huge length makes substr stop at
    // the end of the URL.
    return url.substr(start, url.find('&', start) - start);
  }
  return std::nullopt;
}

std::optional<int> ShareKits::takeWechatURL(const std::string& url) const {
  // A payment URL has the same scheme but no errCode, so it reads as -1 here; try takeWechatPayURL
  // first when both can arrive.
  auto answer = answerFor("wechat", url, "errCode");
  if (!answer) return std::nullopt;
  return wholeNumber(*answer).value_or(-1);
}

std::optional<int> ShareKits::takeWechatPayURL(const std::string& url) const {
  {
    // This block ends before answerFor, which locks the mutex again.
    std::lock_guard lock(mutex_);
    const bool pay = std::any_of(registrations_.begin(), registrations_.end(), [&](const auto& registration) {
      return registration.first == "wechat" && url.rfind(registration.second + "://pay/", 0) == 0;
    });
    if (!pay) return std::nullopt;
  }
  auto answer = answerFor("wechat", url, "ret");
  if (!answer) return std::nullopt;
  return wholeNumber(*answer).value_or(-1);
}

std::optional<std::string> ShareKits::takeQQURL(const std::string& url) const { return answerFor("qq", url, "result"); }

std::optional<int> ShareKits::takeWeiboURL(const std::string& url) const {
  auto answer = answerFor("weibo", url, "statusCode");
  if (!answer) return std::nullopt;
  // A damaged Weibo code becomes -2, where the WeChat readers give -1.
  return wholeNumber(*answer).value_or(-2);
}

std::shared_ptr<ShareKits> ShareKits::shared() {
  auto& state = sharedState();
  std::lock_guard lock(state.mutex);
  if (!state.kits) state.kits = std::make_shared<ShareKits>();
  return state.kits;
}

void ShareKits::setShared(std::shared_ptr<ShareKits> kits) {
  auto& state = sharedState();
  std::lock_guard lock(state.mutex);
  state.kits = std::move(kits);
}

}  // namespace platform
