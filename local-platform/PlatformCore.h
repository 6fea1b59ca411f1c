#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "local-platform/GatewayMethods.h"
#include "local-platform/Journal.h"
#include "local-platform/ServerRequest.h"
#include "local-platform/SampleData.h"

namespace localplatform {

struct HttpAnswer {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  // How long the server holds the answer back (a slow reply asked for through the control endpoint).
  std::chrono::milliseconds delay{0};
  // Set on an answer held until the control endpoint releases it (or the hold's time runs out).
  std::shared_ptr<class ReplyHold> hold;
};

// An answer held back until it is released: the connection's thread waits on it, outside the core's
// lock, so every other request is answered meanwhile.
class ReplyHold {
 public:
  // The longest a held answer waits: a script that never releases it still gets it.
  static constexpr std::chrono::seconds kLongest{30};

  void release();
  // Waits until released or `longest` has passed; answers whether it was released.
  bool wait(std::chrono::milliseconds longest = kLongest);

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool done_ = false;
};

// What the local platform's servers answer, without the servers: each member takes one request
// (or one chat socket line) and answers it. Thread-safe: requests are served one at a time.
class PlatformCore {
 public:
  explicit PlatformCore(SampleData data, std::shared_ptr<Journal> journal = std::make_shared<Journal>());

  // Where uploads are served from (the static-file host's address).
  void setStaticBase(std::string base);
  // Where the mobile web host answers (pages and pictures the data names by path).
  void setWebBase(std::string base);

  // The gateway host: the token entry (/gw/oauth/token/...), the token entry of methods
  // (/gw/oauthentry/<method>), the signed entry (/gw/entry/<method>) and the open API
  // (/api/oauthentry with a "method" parameter).
  HttpAnswer gateway(const ServerRequest& request);
  // The chat back end (/mobile/api/<path>).
  HttpAnswer chatApi(const ServerRequest& request);
  HttpAnswer statistics(const ServerRequest& request);
  HttpAnswer upload(const ServerRequest& request);
  HttpAnswer staticFile(const ServerRequest& request);
  HttpAnswer mobileWeb(const ServerRequest& request);
  // Lets every held answer go (the platform is stopping).
  void releaseHeldAnswers();
  // The control endpoint. A buyer's message for the chat socket is added to `pushLines`.
  HttpAnswer control(const ServerRequest& request, std::vector<std::string>& pushLines);

  // A line of the chat socket's client; answers the lines to send back.
  std::vector<std::string> chatLine(std::size_t connection, const std::string& line);
  void chatClosed(std::size_t connection);

  Journal& journal() { return *journal_; }
  // The shop's credentials and the account's sign-in, as the data files give them.
  std::string appValue(const char* key) const;

 private:
  ChatMethods::const_iterator findChatMethod(const std::string& path) const;
  HttpAnswer gatewayLocked(const ServerRequest& request, nlohmann::json& entry);
  nlohmann::json tokenEntry(const std::string& method, const ServerRequest& request);
  nlohmann::json callMethod(const std::string& method, const ServerRequest& request);
  std::string issueTokens(nlohmann::json& reply);
  std::map<std::int64_t, nlohmann::json> socketMessages();
  // The next body asked for through "/bad-reply" for the method, once.
  std::optional<std::string> takeBadReply(const std::string& method);
  // The control endpoint's parts, each answering the requests it knows and nothing for others.
  std::optional<HttpAnswer> replyControl(const ServerRequest& request);
  HttpAnswer slowReply(const ServerRequest& request);
  HttpAnswer releaseReply(const ServerRequest& request);
  HttpAnswer badReply(const ServerRequest& request);
  HttpAnswer splashAdvert(const ServerRequest& request);
  std::optional<HttpAnswer> chatEventControl(const ServerRequest& request, std::vector<std::string>& pushLines);
  HttpAnswer buyerMessage(const ServerRequest& request, std::vector<std::string>& pushLines);
  HttpAnswer desktopClient(const ServerRequest& request, std::vector<std::string>& pushLines);
  HttpAnswer receptionState(const ServerRequest& request, std::vector<std::string>& pushLines);
  HttpAnswer releaseNotice(const ServerRequest& request, std::vector<std::string>& pushLines);

  mutable std::mutex mutex_;
  SampleData data_;
  std::shared_ptr<Journal> journal_;
  GatewayMethods gatewayMethods_;
  ChatMethods chatMethods_;
  WebPages webPages_;
  std::string webBase_;
  std::string staticBase_;
  std::set<std::string> accessTokens_;
  std::set<std::string> refreshTokens_;
  int issued_ = 0;
  std::int64_t chosenShop_ = 0;
  bool tokenErrorNext_ = false;
  // Gateway method -> how late its next answer comes.
  std::map<std::string, std::chrono::milliseconds> slowNext_;
  // Gateway methods whose next answer is held until released, and the answers held now.
  std::set<std::string> holdNext_;
  std::multimap<std::string, std::shared_ptr<ReplyHold>> held_;
  // Gateway methods and chat back-end paths whose next answers are these bodies, in turn, as given.
  std::map<std::string, std::deque<std::string>> badNext_;
  // The launch advertisement offered from now on (a path on the web host or an address); none
  // leaves the sample's answer, which shows nothing.
  std::string splashPicture_;
  std::optional<std::size_t> signedInConnection_;  // the chat socket connection that signed in
};

// JSON text that never throws: text that is not UTF-8 is written with replacement characters.
std::string jsonText(const nlohmann::json& value);

}  // namespace localplatform
