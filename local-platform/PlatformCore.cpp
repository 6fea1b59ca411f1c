/*
 * Plays the gateway, chat back end, upload, static-file, statistics and web hosts for a client,
 * answering from sample data in memory. Sign-in at the token entry issues the access token that
 * token-checked gateway calls, the chat back end and the chat socket then look up in one shared
 * set. The control endpoint arms one-time errors, delays and holds for later calls, and puts chat
 * events into the same data, handing back lines for the caller to push. Public entry points take
 * mutex_ where they touch shared data; private helpers such as gatewayLocked, callMethod and
 * socketMessages expect it held, while the control handlers lock for themselves.
 */
#include "local-platform/PlatformCore.h"

#include <algorithm>

#include "local-platform/ReadJson.h"

#include "local-platform/ChatLines.h"
#include "local-platform/ChatInvite.h"
#include "local-platform/ChatWait.h"
#include "local-platform/ChatWire.h"
#include "local-platform/StatisticsWire.h"
#include "platform/foundation/Log.h"

namespace localplatform {

namespace {

using nlohmann::json;

// The gateway's own error codes.
constexpr int kBadSignature = 40001;
// Given for an unknown access token, an unknown or spent refresh token, and the error armed
// through "/token-error".
constexpr int kBadToken = 40009;
constexpr int kUnknownMethod = 40004;
constexpr int kWrongPassword = 10100;  // the sign-in screen names this code
// The chat back end reports a bad access token with its own code, not the gateway's kBadToken.
constexpr int kChatBadToken = 10004;
constexpr int kChatUnknownPath = 40404;

constexpr char kGif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00\x00\x00,"
                        "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";

// Errors of the gateway and chat methods travel in the body with status 200; the control endpoint
// is the one that passes other statuses here.
HttpAnswer jsonAnswer(const json& body, int status = 200) { return {status, "application/json", jsonText(body)}; }

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// A text of nothing but slashes becomes empty: the search then gives npos, and erase removes
// everything.
std::string stripSlashes(std::string text) {
  text.erase(0, text.find_first_not_of('/'));
  return text;
}

// Finds the code for the journal, either inside "error_response" or at the top level:
// {"error_response": {"code": 40009}} gives 40009. A reply that is no object, or has no
// whole-number code, counts as success and gives 0.
int errorCodeOf(const json& reply) {
  if (!reply.is_object()) return 0;
  const json* holder = &reply;
  if (auto inner = reply.find("error_response"); inner != reply.end() && inner->is_object()) holder = &*inner;
  auto code = holder->find("code");
  return code != holder->end() && code->is_number_integer() ? code->get<int>() : 0;
}

}  // namespace

// Writes compact JSON on one line. Bytes that are not valid UTF-8 are replaced, where the default
// handler would throw; requests can bring such bytes into an answer or a message.
std::string jsonText(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// The three tables are filled here and only searched afterwards, which is why mobileWeb can look
// up a page before it takes the lock.
PlatformCore::PlatformCore(SampleData data, std::shared_ptr<Journal> journal)
    : data_(std::move(data)),
      journal_(std::move(journal)),
      gatewayMethods_(allGatewayMethods()),
      chatMethods_(allChatMethods()),
      webPages_(allWebPages()) {}

void PlatformCore::setWebBase(std::string base) {
  std::lock_guard lock(mutex_);
  webBase_ = std::move(base);
}

// upload cuts this base off the address of a kept file by its length, so base and address must
// agree; both are used under the same lock there.
void PlatformCore::setStaticBase(std::string base) {
  std::lock_guard lock(mutex_);
  staticBase_ = std::move(base);
}

std::string PlatformCore::appValue(const char* key) const {
  std::lock_guard lock(mutex_);
  return data_.text(key);
}

// Nothing waits here: a delay or hold is only noted in the answer, so the lock is free again
// before the caller serves it. The journal entry is added under the lock, which keeps entries in
// the order the calls were handled.
HttpAnswer PlatformCore::gateway(const ServerRequest& request) {
  std::lock_guard lock(mutex_);
  json entry = Journal::entry("gateway", request, "");
  HttpAnswer answer = gatewayLocked(request, entry);
  journal_->add(std::move(entry));
  return answer;
}

HttpAnswer PlatformCore::gatewayLocked(const ServerRequest& request, json& entry) {
  std::string method;
  // The prefix or path decides how a call proves itself: with client credentials, with an access
  // token, or with app_id and a signature over the parameters.
  enum { Token, WithToken, Signed } kind;
  if (startsWith(request.path, "/gw/oauth/token/")) {
    kind = Token;
    // The rest of the path is the method, version included: "/gw/oauthentry/mzv.offline/1.0.0/get"
    // names "mzv.offline/1.0.0/get". The /api entries below take it from the "method" parameter
    // instead.
    method = request.path.substr(std::string("/gw/oauth/token/").size());
  } else if (startsWith(request.path, "/gw/oauthentry/")) {
    kind = WithToken;
    method = request.path.substr(std::string("/gw/oauthentry/").size());
  } else if (startsWith(request.path, "/gw/entry/")) {
    kind = Signed;
    method = request.path.substr(std::string("/gw/entry/").size());
  } else if (request.path == "/api/oauthentry" || request.path == "/api/oauthentry/") {
    kind = WithToken;
    method = request.param("method");
  } else if (request.path == "/api/entry" || request.path == "/api/entry/") {
    kind = Signed;
    method = request.param("method");
  } else {
    // An unknown path leaves before any armed error, delay or hold is looked at, so those stay for
    // a real call.
    entry["code"] = 404;
    return {404, "text/plain", "no such entry on the gateway: " + request.path};
  }
  // A doubled slash after the prefix would otherwise leave a method name that no table key
  // matches.
  method = stripSlashes(method);
  entry["gateway_method"] = method;

  json reply;
  std::optional<std::string> badBody;
  // The order matters: credentials are checked before the armed errors, so a refused call does not
  // use one up. The token entry takes neither a token error nor a bad reply.
  if (kind == Token) {
    reply = tokenEntry(method, request);
  } else if (kind == WithToken && !accessTokens_.count(request.param("access_token"))) {
    reply = gatewayError(kBadToken, "access_token is missing or invalid");
  } else if (kind == Signed && (request.param("app_id") != data_.text("app_id") ||
                                request.param("sign") != gatewaySignature(request.params, data_.text("app_secret")))) {
    reply = gatewayError(kBadSignature, "sign is missing or does not match the parameters");
  } else if (tokenErrorNext_) {
    // The flag goes to the next accepted call, whatever its method. The token stays in
    // accessTokens_, so it works again on the call after. A bad reply queued for this method waits
    // for a later call.
    tokenErrorNext_ = false;
    reply = gatewayError(kBadToken, "access_token is invalid (asked for through the control endpoint)");
  } else if (auto bad = takeBadReply(method)) {
    // The body is kept apart because it need not be JSON. reply stays null, so the journal notes
    // code 0 for this call.
    badBody = std::move(bad);
  } else {
    reply = callMethod(method, request);
  }
  entry["code"] = errorCodeOf(reply);
  HttpAnswer answer = badBody ? HttpAnswer{200, "application/json", std::move(*badBody)} : jsonAnswer(reply);
  // Looked up by method after the reply is made, so refused calls and the token entry use up a
  // delay as well. Erasing it makes the delay apply once.
  if (auto slow = slowNext_.find(method); slow != slowNext_.end()) {
    answer.delay = slow->second;
    slowNext_.erase(slow);
  }
  if (holdNext_.erase(method) > 0) {
    // The answer and held_ share the hold, so a release reaches a reply that has already left this
    // method. held_ can carry several holds under one method.
    answer.hold = std::make_shared<ReplyHold>();
    held_.emplace(method, answer.hold);
  }
  return answer;
}

// Hands out the queued bodies one per call, in the order they were queued. A queue is erased once
// empty, so one found in the map has a front to take.
std::optional<std::string> PlatformCore::takeBadReply(const std::string& method) {
  auto it = badNext_.find(method);
  if (it == badNext_.end()) return std::nullopt;
  std::string body = std::move(it->second.front());
  it->second.pop_front();
  if (it->second.empty()) badNext_.erase(it);
  return body;
}

void ReplyHold::release() {
  {
    // The flag is set under the lock so that a waiter cannot miss it between its check and its
    // sleep. It is not set back, so a wait that starts after the release returns at once.
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  released_.notify_all();
}

// Returns true once released and false when the time ran out. The condition is checked again on
// each wake-up, so a spurious one does not end the wait.
bool ReplyHold::wait(std::chrono::milliseconds longest) {
  std::unique_lock lock(mutex_);
  return released_.wait_for(lock, longest, [&done = done_] { return done; });
}

void PlatformCore::releaseHeldAnswers() {
  std::lock_guard lock(mutex_);
  // Holds armed but not yet taken are dropped as well, or the next call of such a method would be
  // held after this release. Armed delays and bad replies stay.
  holdNext_.clear();
  for (auto& [method, hold] : held_) hold->release();
  held_.clear();
}

// The counter makes each pair distinct: the first is local-access-1 with local-refresh-1. Tokens
// issued earlier stay valid, and expires_in is only told to the client; no expiry is kept here.
// Overwrites reply and returns the access token.
std::string PlatformCore::issueTokens(json& reply) {
  ++issued_;
  const std::string access = "local-access-" + std::to_string(issued_);
  const std::string refresh = "local-refresh-" + std::to_string(issued_);
  accessTokens_.insert(access);
  refreshTokens_.insert(refresh);
  reply = {{"access_token", access}, {"refresh_token", refresh}, {"expires_in", 604800}, {"scope", "all"}};
  return access;
}

json PlatformCore::tokenEntry(const std::string& method, const ServerRequest& request) {
  // client_id must match, while client_secret is compared only when the request sends one.
  if (request.param("client_id") != data_.text("client_id") ||
      (!request.param("client_secret").empty() && request.param("client_secret") != data_.text("client_secret"))) {
    return gatewayError(kBadSignature, "client_id or client_secret is wrong");
  }
  json reply;
  if (method == "1.0.0/get" && request.param("grant_type") == "password") {
    if (request.param("username") != data_.account["username"] || request.param("password") != data_.account["password"]) {
      return gatewayError(kWrongPassword, "用户名或密码错误");
    }
    issueTokens(reply);
    return reply;
  }
  if (method == "1.0.0/refresh" && request.param("grant_type") == "refresh_token") {
    auto it = refreshTokens_.find(request.param("refresh_token"));
    if (it == refreshTokens_.end()) return gatewayError(kBadToken, "refresh_token is invalid");
    // A refresh token works once: it is spent before the new pair is issued, and using it again
    // gives kBadToken. Access tokens issued earlier are left alone.
    refreshTokens_.erase(it);
    issueTokens(reply);
    return reply;
  }
  // Reached by an unknown method and also by a known one with the wrong grant_type, so the message
  // names both.
  return gatewayError(kUnknownMethod, "the token entry has no " + method + " with grant_type " + request.param("grant_type"));
}

// Tries the special cases first, then the method table, then the fixed replies, so a method
// present in both table and data is computed. The caller has already checked the credentials and
// holds the lock.
json PlatformCore::callMethod(const std::string& method, const ServerRequest& request) {
  if (method == "xsm.shop/1.0.0/choose") {
    GatewayCall call{method, request, data_, chosenShop_, staticBase_, webBase_};
    auto id = call.number("mzv_id");
    // A missing or unreadable mzv_id gives the same answer as an id that no shop has.
    json* shop = id ? data_.shop(*id) : nullptr;
    if (!shop) return gatewayError(41008, "没有这个店铺");
    // A shop without is_lock counts as open. A refusal returns before chosenShop_ is set, so the
    // earlier choice stays.
    if ((*shop).value("is_lock", 0) != 0) return gatewayError(41009, "店铺已锁定");
    chosenShop_ = *id;
    return gatewayResponse({{"is_success", true}});
  }
  // A picture set through "/splash-advert" takes precedence; while it is empty, the method is
  // answered from the table or the fixed replies like the others.
  if (method == "xsm.activity.ad.start/1.0.0/get" && !splashPicture_.empty()) {
    return gatewayResponse({{"image_url", absolute(webBase_, splashPicture_)}, {"is_show", true}});
  }
  GatewayCall call{method, request, data_, chosenShop_, staticBase_, webBase_};
  if (auto it = gatewayMethods_.find(method); it != gatewayMethods_.end()) return it->second(call);
  const auto& fixed = data_.replies["gateway"];
  // The bases are applied at each answer, not once at loading, so a later setStaticBase or
  // setWebBase takes effect.
  if (auto it = fixed.find(method); it != fixed.end()) return toolPagesOn(webBase_, picturesOn(staticBase_, *it));
  const std::string message = method.empty() ? std::string("the request names no gateway method")
                                             : "the local platform has no gateway method " + method +
                                                   " (add it to local-platform/data/replies.json or a method table)";
  platform::logWarning("local platform: " + message);
  return gatewayError(kUnknownMethod, message);
}

// A path names its method, or "<method>/<number>" one record of it (the method reads the id from the path).
ChatMethods::const_iterator PlatformCore::findChatMethod(const std::string& path) const {
  // The exact path is tried first, so a key that itself ends in a number wins over the shorter
  // one.
  auto it = chatMethods_.find(path);
  if (it != chatMethods_.end()) return it;
  const auto slash = path.rfind('/');
  // "a/b/123" goes on to look up "a/b". With "a/b/" or "a/b/12x" the last part is not a number,
  // and the failed lookup, the end iterator, is returned.
  if (slash == std::string::npos || slash + 1 == path.size() ||
      path.find_first_not_of("0123456789", slash + 1) != std::string::npos)
    return it;
  return chatMethods_.find(std::string_view(path).substr(0, slash));
}

// Queued bad replies work here as on the gateway, under the path after "/mobile/api/". Armed token
// errors, delays and holds are not looked at.
HttpAnswer PlatformCore::chatApi(const ServerRequest& request) {
  std::lock_guard lock(mutex_);
  json entry = Journal::entry("chat-api", request, "");
  json reply;
  if (!startsWith(request.path, "/mobile/api/")) {
    entry["code"] = 404;
    journal_->add(std::move(entry));
    return {404, "text/plain", "no such path on the chat back end: " + request.path};
  }
  const std::string path = stripSlashes(request.path.substr(std::string("/mobile/api/").size()));
  entry["gateway_method"] = path;
  // This is the set the gateway's token entry fills, so one sign-in serves both hosts.
  if (!accessTokens_.count(request.param("access_token"))) {
    reply = chatError(kChatBadToken, "access_token is missing or invalid");
  } else if (auto bad = takeBadReply(path)) {
    journal_->add(std::move(entry));
    return {200, "application/json", std::move(*bad)};
  } else if (auto it = findChatMethod(path); it != chatMethods_.end()) {
    // The call gets the full path, not the shortened key that was found, so the method can still
    // read the record's number from its end.
    GatewayCall call{path, request, data_, chosenShop_, staticBase_, webBase_};
    reply = it->second(call);
  } else if (const auto& fixed = data_.replies["chat"]; fixed.contains(path)) {
    // Fixed chat replies go out as they stand in the data, without the address rewriting the
    // gateway's get.
    reply = fixed[path];
  } else {
    const std::string message = "the local platform has no chat back-end call " + path;
    platform::logWarning("local platform: " + message);
    reply = chatError(kChatUnknownPath, message);
  }
  entry["code"] = errorCodeOf(reply);
  journal_->add(std::move(entry));
  return jsonAnswer(reply);
}

// Takes no lock, as it uses none of the sample data or the tokens; the journal is the one shared
// object it touches.
HttpAnswer PlatformCore::statistics(const ServerRequest& request) {
  json entry = Journal::entry("statistics", request, "");
  HttpAnswer answer;
  if (request.method == "POST" && request.path == "/app/active") {
    auto seen = decodeStatisticsBody(request.body);
    // The decoded fields and events are journaled before the outcome is known, so a body answered
    // with 400 can still be examined there.
    entry["params"] = {{"fields", seen.fields}, {"events", seen.eventNames()}};
    answer = seen.verified ? HttpAnswer{200, "text/plain", ""} : HttpAnswer{400, "text/plain", seen.problem};
  } else if (request.path == "/1.gif") {
    // The length is given because the picture contains zero bytes, at which a string made from the
    // pointer alone would end. The 1 taken off is the literal's closing zero.
    answer = {200, "image/gif", std::string(kGif, sizeof kGif - 1)};
  } else if (request.path == "/v1/app") {
    answer = jsonAnswer({{"status", "ok"}});
  } else {
    answer = {404, "text/plain", "no such path on the statistics host: " + request.path};
  }
  // The journal writes success as 0, as for the gateway, and otherwise the HTTP status.
  entry["code"] = answer.status == 200 ? 0 : answer.status;
  journal_->add(std::move(entry));
  return answer;
}

HttpAnswer PlatformCore::upload(const ServerRequest& request) {
  std::lock_guard lock(mutex_);
  json entry = Journal::entry("upload", request, "");
  json reply;
  const ServerRequest::File* file = nullptr;
  for (const auto& f : request.files) {
    // A part without a file name is an ordinary form field and is passed over. If several parts
    // fit, the last one is used.
    if (f.name == "file" && !f.fileName.empty()) file = &f;
  }
  if (request.method != "POST" || !file) {
    // Upload errors carry their code at the top level, where errorCodeOf finds it when there is no
    // "error_response".
    reply = {{"code", 40002}, {"msg", "an upload is a multipart POST with a file part named file"}};
  } else if (!data_.uploadTokens.count(request.param("token"))) {
    reply = {{"code", 40101}, {"msg", "the upload token is missing or invalid"}};
  } else {
    GatewayCall call{"upload", request, data_, chosenShop_, staticBase_, webBase_};
    const std::string url = call.keepFile(file->content, file->contentType);
    // Drops the base and the one character after it. The base is the one handed to the call above,
    // and the lock keeps it from changing in between.
    const std::string path = url.substr(staticBase_.size() + 1);
    reply = {{"code", 0},
             {"data", {{"attachment_id", data_.files.size()}, {"attachment_full_url", url}, {"attachment_file", path}}}};
  }
  entry["code"] = errorCodeOf(reply);
  journal_->add(std::move(entry));
  return jsonAnswer(reply);
}

HttpAnswer PlatformCore::staticFile(const ServerRequest& request) {
  std::lock_guard lock(mutex_);
  json entry = Journal::entry("static", request, "");
  HttpAnswer answer;
  // The exact path is tried before any rendition is considered, so a file stored under a name with
  // '!' is still found.
  auto it = data_.files.find(request.path);
  // The cloud store's renditions ("!160x160.jpg" of a picture, "!12k.amr" of a recording) are the
  // upload itself here.
  if (const auto bang = request.path.find('!'); it == data_.files.end() && bang != std::string::npos) {
    // "/a.jpg!160x160.jpg" is looked up again as "/a.jpg": everything from the first '!' on is cut
    // off.
    it = data_.files.find(request.path.substr(0, bang));
  }
  if (it != data_.files.end()) {
    answer = {200, it->second.contentType, it->second.bytes};
  } else {
    answer = {404, "text/plain", "no such file: " + request.path};
    entry["code"] = 404;
  }
  journal_->add(std::move(entry));
  return answer;
}

HttpAnswer PlatformCore::mobileWeb(const ServerRequest& request) {
  journal_->add(Journal::entry("web", request, ""));
  auto page = webPages_.find(request.path);
  // The second try keeps the path up to and including its last slash, so "/x/12" looks for "/x/".
  // A table key ending in a slash thus serves the addresses directly below it.
  if (page == webPages_.end()) page = webPages_.find(request.path.substr(0, request.path.rfind('/') + 1));
  if (page != webPages_.end()) {
    // Taken only now, because the page reads the sample data, the chosen shop and the bases.
    std::lock_guard lock(mutex_);
    GatewayCall call{request.path, request, data_, chosenShop_, staticBase_, webBase_};
    auto answer = page->second(call);
    return {200, answer.contentType, std::move(answer.body)};
  }
  // Pages of the maker's web site are not served here; each address answers a page naming itself.
  return {200, "text/html; charset=utf-8",
          "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>本地页面</title></head><body><p>" + htmlEscaped(request.path) +
              "</p></body></html>"};
}

// Offers the request to one group of handlers after another; an empty optional means the request
// is not theirs. Events for the phone are appended to pushLines, and sending them is left to the
// caller.
HttpAnswer PlatformCore::control(const ServerRequest& request, std::vector<std::string>& pushLines) {
  // These two groups take mutex_ themselves, so it must not be held yet. For the calls below the
  // lock is taken here, because they are handed data_ directly.
  if (auto answer = replyControl(request)) return *answer;
  if (auto answer = chatEventControl(request, pushLines)) return *answer;
  if (request.path == "/waiting-message" || request.path == "/waiting-received") {
    std::lock_guard lock(mutex_);
    if (auto answer = waitingControl(request, data_, chosenShop_, signedInConnection_.has_value(), pushLines)) {
      return jsonAnswer(answer->second, answer->first);
    }
  }
  if (request.path == "/invitation") {
    std::lock_guard lock(mutex_);
    if (auto answer = invitationControl(request, data_, chosenShop_, signedInConnection_.has_value(), pushLines)) {
      return jsonAnswer(answer->second, answer->first);
    }
  }
  return jsonAnswer({{"error", "the control endpoint has POST /buyer-message, POST /desktop-client, POST /reception-state, "
                               "POST /release-notice, POST /waiting-message, POST /waiting-received, POST /invitation, "
                               "GET /journal, POST /token-error, POST /slow-reply, POST /release-reply, POST /bad-reply and "
                               "POST /splash-advert"}},
                    404);
}

// How the gateway answers from now on: the journal of what it answered, a token error, a late or
// held answer and its release.
std::optional<HttpAnswer> PlatformCore::replyControl(const ServerRequest& request) {
  if (request.path == "/journal" && request.method == "GET") return HttpAnswer{200, "application/x-ndjson", journal_->text()};
  // A known path asked for with the wrong HTTP method ends in control's 404, which lists what
  // there is.
  if (request.method != "POST") return std::nullopt;
  if (request.path == "/token-error") {
    std::lock_guard lock(mutex_);
    tokenErrorNext_ = true;
    return jsonAnswer({{"armed", true}});
  }
  if (request.path == "/slow-reply") return slowReply(request);
  if (request.path == "/release-reply") return releaseReply(request);
  if (request.path == "/bad-reply") return badReply(request);
  if (request.path == "/splash-advert") return splashAdvert(request);
  return std::nullopt;
}

HttpAnswer PlatformCore::slowReply(const ServerRequest& request) {
  // The next call of one gateway method is answered late, once: a client's state while it waits.
  // Held, it waits until "/release-reply" names its method (at most ReplyHold::kLongest).
  auto asked = readJson(request.body);
  // On a non-const json, [] adds a missing key as null, which then fails is_string. For a body
  // that is no object it could throw, so is_object stands first.
  const bool named = asked.is_object() && asked["method"].is_string() && !asked["method"].get_ref<const std::string&>().empty();
  // Read without adding keys: one of "held" and "seconds", never both.
  const bool hasHeld = named && asked.contains("held");
  const bool hasSeconds = named && asked.contains("seconds");
  // at() throws for a missing key, so hasHeld has to be tested before it. A body with both "held"
  // and "seconds" makes held and timed both false and is refused, and so is "held": false.
  const bool held = hasHeld && !hasSeconds && asked.at("held").is_boolean() && asked.at("held").get<bool>();
  const bool timed = hasSeconds && !hasHeld && asked.at("seconds").is_number() && asked.at("seconds").get<double>() > 0 &&
                     asked.at("seconds").get<double>() <= 30;
  if (!held && !timed) {
    return jsonAnswer({{"error", "the body must be JSON {\"method\": gateway method, \"seconds\": more than 0, at most 30} "
                                 "or {\"method\": gateway method, \"held\": true}"}},
                      400);
  }
  std::lock_guard lock(mutex_);
  const auto method = asked["method"].get<std::string>();
  if (held) {
    // Arming the same method twice before it is called still holds one call, since gatewayLocked
    // erases the method whole.
    holdNext_.insert(method);
    return jsonAnswer({{"method", method}, {"held", true}});
  }
  // 1.5 seconds become 1500 ms, and fractions of a millisecond are cut off. Arming again before
  // the call replaces the earlier delay.
  slowNext_[method] = std::chrono::milliseconds(static_cast<std::int64_t>(asked["seconds"].get<double>() * 1000));
  return jsonAnswer({{"method", method}, {"seconds", asked["seconds"]}});
}

HttpAnswer PlatformCore::badReply(const ServerRequest& request) {
  // The next call of a gateway method or chat back-end path is answered with this body as it
  // is, once: a list or a figure the client cannot read, or text that is no JSON at all.
  auto asked = readJson(request.body);
  if (!asked.is_object() || !asked["method"].is_string() || asked["method"].get_ref<const std::string&>().empty() ||
      !asked["reply"].is_string()) {
    return jsonAnswer({{"error", "the body must be JSON {\"method\": gateway method or chat path, \"reply\": text}"}}, 400);
  }
  std::lock_guard lock(mutex_);
  const auto method = asked["method"].get<std::string>();
  // The queue is created and filled in one go under the lock, which keeps the rule takeBadReply
  // depends on: no empty queue in the map. Three requests for one method spoil its next three
  // calls.
  auto& queued = badNext_[method];
  queued.push_back(asked["reply"].get<std::string>());
  return jsonAnswer({{"method", method}, {"queued", queued.size()}});
}

HttpAnswer PlatformCore::splashAdvert(const ServerRequest& request) {
  // The launch advertisement the client asks for at each start: this picture from now on, so the
  // next start shows it; an empty text goes back to none.
  auto asked = readJson(request.body);
  if (!asked.is_object() || !asked.contains("picture") || !asked.at("picture").is_string()) {
    return jsonAnswer({{"error", "the body must be JSON {\"picture\": a path on the web host, an address, or \"\" for none}"}}, 400);
  }
  std::lock_guard lock(mutex_);
  // Kept as it was sent and made absolute at each answer, so a path follows a later change of
  // webBase_.
  splashPicture_ = asked.at("picture").get<std::string>();
  return jsonAnswer({{"picture", splashPicture_.empty() ? std::string() : absolute(webBase_, splashPicture_)}});
}

HttpAnswer PlatformCore::releaseReply(const ServerRequest& request) {
  // The held answers of a method go now; a hold not yet taken by a call is dropped.
  auto asked = readJson(request.body);
  if (!asked.is_object() || !asked["method"].is_string() || asked["method"].get_ref<const std::string&>().empty()) {
    return jsonAnswer({{"error", "the body must be JSON {\"method\": gateway method}"}}, 400);
  }
  std::lock_guard lock(mutex_);
  const auto method = asked["method"].get<std::string>();
  // Armed but not yet taken counts as a success too: the answer is then "released": 0 with status
  // 200.
  const bool pending = holdNext_.erase(method) > 0;
  const auto [from, to] = held_.equal_range(method);
  int released = 0;
  // Each hold is released before its entry is erased. The waiting answer has its own share of the
  // hold, so erasing does not destroy it under the waiter.
  for (auto it = from; it != to; ++it, ++released) it->second->release();
  held_.erase(from, to);
  // Nothing held and nothing waiting: the script released a call the client never made.
  if (released == 0 && !pending) return jsonAnswer({{"error", "no answer of " + method + " is held"}}, 404);
  return jsonAnswer({{"method", method}, {"released", released}});
}

// What happens elsewhere that the phone hears over the chat socket: a buyer's message, the desktop
// client's login, the reception state, another admin's release of a customer.
std::optional<HttpAnswer> PlatformCore::chatEventControl(const ServerRequest& request, std::vector<std::string>& pushLines) {
  if (request.method != "POST") return std::nullopt;
  if (request.path == "/buyer-message") return buyerMessage(request, pushLines);
  if (request.path == "/desktop-client") return desktopClient(request, pushLines);
  if (request.path == "/reception-state") return receptionState(request, pushLines);
  if (request.path == "/release-notice") return releaseNotice(request, pushLines);
  return std::nullopt;
}

HttpAnswer PlatformCore::buyerMessage(const ServerRequest& request, std::vector<std::string>& pushLines) {
  auto asked = readJson(request.body);
  // The buyer may be any JSON value here, since the lookup below decides whether it exists; the
  // text must not be empty.
  if (!asked.is_object() || !asked.contains("buyer") || !asked["text"].is_string() ||
      asked["text"].get_ref<const std::string&>().empty()) {
    return jsonAnswer({{"error", "the body must be JSON {\"buyer\": id, \"text\": text}"}}, 400);
  }
  std::lock_guard lock(mutex_);
  json* buyer = data_.buyer(asked["buyer"]);
  if (!buyer) return jsonAnswer({{"error", "no buyer " + jsonText(asked["buyer"]) + " in the sample data"}}, 404);
  // One above the newest id, so ids keep rising across all buyers: after 120 comes 121.
  const auto id = data_.newestMessageId() + 1;
  json message = {{"m_id", id}, {"from", "buyer"}, {"content", asked["text"]}, {"message_type", "text"},
                  {"created_time", nowSeconds()}};
  (*buyer)["messages"].push_back(message);
  // The message is in the data by now, whether or not a phone is signed in. Without one, "pushed"
  // is false and socketMessages still includes it when a client signs in later.
  const bool pushed = signedInConnection_.has_value();
  if (pushed) {
    const json* shop = data_.shop(chosenShop_);
    // Without a chosen shop the event carries mp_id 0.
    pushLines.push_back(chatline::push(id, messageEvent(*buyer, message, shop ? (*shop)["mp_id"].get<std::int64_t>() : 0)));
  }
  return jsonAnswer({{"m_id", id}, {"pushed", pushed}});
}

HttpAnswer PlatformCore::desktopClient(const ServerRequest& request, std::vector<std::string>& pushLines) {
  // The admin's desktop chat client logs in or out: the phone hears it over the chat socket.
  auto asked = readJson(request.body);
  if (!asked.is_object() || !asked.contains("login") || !asked["login"].is_boolean()) {
    return jsonAnswer({{"error", "the body must be JSON {\"login\": true or false}"}}, 400);
  }
  std::lock_guard lock(mutex_);
  const bool login = asked["login"].get<bool>();
  // The state is stored even when no phone is connected to hear of it.
  data_.chat["desktop_client"] = login;
  const bool pushed = signedInConnection_.has_value();
  if (pushed) {
    // A notice is not a message and gets no id of its own, so it goes out under the newest
    // message's id.
    pushLines.push_back(chatline::push(data_.newestMessageId(), {{"info_type", login ? "web_login" : "web_logout"},
                                                                 {"use_for", "mobile"},
                                                                 {"content", login ? "web login" : "web logout"}}));
  }
  return jsonAnswer({{"login", login}, {"pushed", pushed}});
}

HttpAnswer PlatformCore::receptionState(const ServerRequest& request, std::vector<std::string>& pushLines) {
  // The reception state changed elsewhere (the desktop client): the phone hears it over the socket.
  auto asked = readJson(request.body);
  // The whole-number test must come before the range test, because get throws for a value that is
  // not a number.
  if (!asked.is_object() || !asked.contains("state") || !asked["state"].is_number_integer() || asked["state"].get<std::int64_t>() < 0 ||
      asked["state"].get<std::int64_t>() > 2) {
    return jsonAnswer({{"error", "the body must be JSON {\"state\": 0, 1 or 2}"}}, 400);
  }
  std::lock_guard lock(mutex_);
  const auto state = asked["state"].get<std::int64_t>();
  data_.chat["reception_state"] = state;
  const bool pushed = signedInConnection_.has_value();
  if (pushed) {
    // The notice carries the state as text, 2 as "2", while the stored value and the answer keep
    // it as a number.
    pushLines.push_back(chatline::push(data_.newestMessageId(), {{"info_type", "change_preferences"},
                                                                 {"name", "online"},
                                                                 {"content", std::to_string(state)}}));
  }
  return jsonAnswer({{"state", state}, {"pushed", pushed}});
}

HttpAnswer PlatformCore::releaseNotice(const ServerRequest& request, std::vector<std::string>& pushLines) {
  // Another admin ends their reception of a customer: they leave its admins, and the phone hears
  // the release notice over the chat socket.
  auto asked = readJson(request.body);
  if (!asked.is_object() || !asked["uid"].is_string() || !asked["admin"].is_number_integer()) {
    return jsonAnswer({{"error", "the body must be JSON {\"uid\": text, \"admin\": id}"}}, 400);
  }
  std::lock_guard lock(mutex_);
  const auto uid = asked["uid"].get<std::string>();
  const auto admin = asked["admin"].get<std::int64_t>();
  json* buyer = data_.buyer(uid);
  auto& reception = data_.chat["reception"];
  // An unknown uid reads as null and fails is_array, so it gets the same answer as a customer
  // without a reception.
  if (!buyer || !reception.is_object() || !reception[uid].is_array()) {
    return jsonAnswer({{"error", "no reception of " + uid + " in the sample data"}}, 404);
  }
  auto& ids = reception[uid];
  const auto before = ids.size();
  // Removes each occurrence of the id: [7, 9, 7] without 7 leaves [9]. An unchanged size then
  // shows that the admin was not in the list.
  ids.erase(std::remove(ids.begin(), ids.end(), json(admin)), ids.end());
  if (ids.size() == before) return jsonAnswer({{"error", "admin " + std::to_string(admin) + " is not in the reception of " + uid}}, 404);
  // The id as text is the name unless the chosen shop's team lists a nickname for it. A team that
  // is missing counts as an empty list.
  std::string name = std::to_string(admin);
  const auto& team = data_.chat["team_admins"][std::to_string(chosenShop_)];
  for (const auto& a : team.is_array() ? team : json::array()) {
    if (a.value("admin_id", std::int64_t{0}) == admin) name = a.value("nickname", name);
  }
  const auto customer = (*buyer).value("nickname", uid);
  const bool pushed = signedInConnection_.has_value();
  if (pushed) {
    // Two wordings go out together: "own" addresses the admin who ended the reception, and "other"
    // names that admin to the rest.
    pushLines.push_back(chatline::push(data_.newestMessageId(), {{"info_type", "release_own_fans_notice"},
                                                                 {"uid", uid},
                                                                 {"operated_admin_id", admin},
                                                                 {"release_admin_id", admin},
                                                                 {"content", {{"own", "您结束了对" + customer + "的接待"},
                                                                              {"other", name + "结束了对" + customer + "的接待"}}}}));
  }
  return jsonAnswer({{"uid", uid}, {"admin", admin}, {"pushed", pushed}});
}

// Builds the events of all stored messages afresh, so messages added through the control endpoint
// are included. The map orders them by m_id across buyers, and of two messages with the same id
// the later one stays. Needs mutex_ held.
std::map<std::int64_t, json> PlatformCore::socketMessages() {
  std::map<std::int64_t, json> messages;
  const json* shop = data_.shop(chosenShop_);
  const std::int64_t mpId = shop ? (*shop)["mp_id"].get<std::int64_t>() : 0;
  for (const auto& buyer : data_.chat["buyers"]) {
    for (const auto& m : buyer["messages"]) messages[m["m_id"].get<std::int64_t>()] = messageEvent(buyer, m, mpId);
  }
  return messages;
}

// Handles one line from a connection and returns the lines to send back, perhaps none. Until a
// connection has signed in with a valid token, its other requests get no answer.
std::vector<std::string> PlatformCore::chatLine(std::size_t connection, const std::string& line) {
  std::lock_guard lock(mutex_);
  auto parsed = readJson(line);
  // Built by hand because there is no HTTP request here. A line that does not parse is journaled
  // as its raw text.
  json entry = {{"server", "chat-socket"}, {"http_method", ""}, {"path", ""}, {"gateway_method", ""},
                {"params", parsed.is_discarded() ? json(line) : parsed}, {"code", 0}};
  std::vector<std::string> out;
  if (!parsed.is_object() || !parsed.contains("reqType") || !parsed["reqType"].is_number_integer()) {
    // The line is noted and logged but not answered, and a sign-in made earlier on this connection
    // stays.
    entry["code"] = 400;
    platform::logWarning("local platform: the chat socket's client sent a line that is no request");
  } else {
    const int type = parsed["reqType"].get<int>();
    entry["gateway_method"] = "reqType " + std::to_string(type);
    int accessStatus = 0;
    // This is the access request. Its token must be one that the gateway's token entry issued.
    if (type == 7) {
      const json body = chatline::bodyOf(parsed);
      const bool valid = body.is_object() && body.contains("token") && body["token"].is_string() &&
                         accessTokens_.count(body["token"].get<std::string>());
      accessStatus = valid ? 0 : 1;
      // One connection at a time counts as signed in, so a new sign-in takes the place of the
      // earlier one. A refused request leaves the earlier one as it was.
      if (valid) signedInConnection_ = connection;
      entry["code"] = accessStatus;
    } else if (signedInConnection_ != connection) {
      // Nothing but the access request before the access is granted.
      journal_->add(std::move(entry));
      // out is still empty, so the request is journaled but gets no reply. With nobody signed in,
      // the empty optional differs from any connection number, so that case ends here too.
      return out;
    }
    // A refused access request also comes here and is answered, with status 1.
    out = chatline::standardAnswer(type, parsed, socketMessages(), accessStatus);
  }
  journal_->add(std::move(entry));
  return out;
}

void PlatformCore::chatClosed(std::size_t connection) {
  std::lock_guard lock(mutex_);
  // Only the signed-in connection's own closing ends the sign-in. If the phone has signed in again
  // as connection 5, the late closing of connection 4 changes nothing.
  if (signedInConnection_ == connection) signedInConnection_.reset();
}

}  // namespace localplatform
