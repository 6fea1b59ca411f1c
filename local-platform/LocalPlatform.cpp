/*
 * Runs one loopback HTTP server per service and a line socket for chat, nearly all of them
 * answering straight from the shared `core_`. Control requests take a detour through
 * `LocalPlatform::control`, which also pushes lines to the chat client. Once the servers are up,
 * `environment` publishes their addresses and the app's credentials as variables, which can be
 * written out as a shell script.
 */
#include "local-platform/LocalPlatform.h"

#include <thread>

#include <httplib.h>

#include "platform/foundation/Files.h"

namespace localplatform {

namespace {

std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  // A single quote can't be escaped inside single quotes, so it closes the string, adds an escaped
  // quote and reopens it: it's becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

platform::Result<platform::FileLock> lockEnvFile(const std::filesystem::path& envFile) {
  auto lockFile = envFile;
  // Locks a file beside the env file (x.env gives x.env.lock), leaving the env file itself free to
  // be rewritten by `writeEnvironment`.
  lockFile += ".lock";
  return platform::FileLock::acquire(lockFile, "local-platform",
                                     "another local platform is running with the env file " + envFile.string() +
                                         "; stop it first, or give this one another --env-file");
}

LocalPlatform::LocalPlatform(SampleData data, std::shared_ptr<Journal> journal) : core_(std::move(data), std::move(journal)) {
  // These callbacks run on the socket's own thread, while HTTP requests reach `core_` from other
  // threads. The lines `chatLine` returns are queued to the client.
  chatSocket_ = std::make_unique<LineServer>(LineServer::Events{
      nullptr, [this](std::size_t connection, const std::string& line) { return core_.chatLine(connection, line); },
      [this](std::size_t connection) { core_.chatClosed(connection); }});
  // Unlike `serveCore`, this ignores the answer's `delay` and `hold`, so control answers go out
  // without waiting.
  auto serve = [this](HttpAnswer (LocalPlatform::*answer)(const ServerRequest&)) {
    http_.push_back(std::make_unique<LoopbackHttpServer>([this, answer](const httplib::Request& req, httplib::Response& res) {
      HttpAnswer a = (this->*answer)(requestFrom(req));
      res.status = a.status;
      res.set_content(a.body, a.contentType);
    }));
    return http_.back().get();
  };
  auto serveCore = [this](HttpAnswer (PlatformCore::*answer)(const ServerRequest&)) {
    http_.push_back(std::make_unique<LoopbackHttpServer>([this, answer](const httplib::Request& req, httplib::Response& res) {
      HttpAnswer a = (core_.*answer)(requestFrom(req));
      // Held back on this connection's own thread, outside the core's lock: other requests go on.
      if (a.delay.count() > 0) std::this_thread::sleep_for(a.delay);
      if (a.hold) a.hold->wait();
      res.status = a.status;
      res.set_content(a.body, a.contentType);
    }));
    return http_.back().get();
  };
  gateway_ = serveCore(&PlatformCore::gateway);
  chatApi_ = serveCore(&PlatformCore::chatApi);
  statistics_ = serveCore(&PlatformCore::statistics);
  staticFiles_ = serveCore(&PlatformCore::staticFile);
  web_ = serveCore(&PlatformCore::mobileWeb);
  upload_ = serveCore(&PlatformCore::upload);
  control_ = serve(&LocalPlatform::control);
  // The core can be given these addresses only now, as the ports are known once the servers exist.
  core_.setStaticBase(staticFiles_->baseUrl());
  core_.setWebBase(web_->baseUrl());
}

LocalPlatform::~LocalPlatform() {
  // A held answer would keep its connection's thread, and so the server's stop, waiting.
  core_.releaseHeldAnswers();
  // HTTP goes first because `control` sends through `chatSocket_`. Resetting the socket then joins
  // its thread, after which no callback can reach `core_`.
  for (auto& server : http_) server->stop();
  chatSocket_.reset();
}

HttpAnswer LocalPlatform::control(const ServerRequest& request) {
  std::vector<std::string> pushLines;
  HttpAnswer answer = core_.control(request, pushLines);
  // `send` only queues the line on the socket's thread, so the HTTP answer may arrive before the
  // pushed lines do.
  for (auto& line : pushLines) chatSocket_->send(std::move(line));
  return answer;
}

std::vector<std::pair<std::string, std::string>> LocalPlatform::environment() const {
  const std::string web = web_->baseUrl();
  return {{"MZ_GATEWAY_URL", gateway_->baseUrl()},
          {"MZ_OPEN_API_URL", gateway_->baseUrl()},
          {"MZ_CHAT_API_URL", chatApi_->baseUrl()},
          {"MZ_CHAT_SOCKET_HOST", "127.0.0.1"},
          {"MZ_CHAT_SOCKET_PORT", std::to_string(chatSocket_->port())},
          {"MZ_STATISTICS_URL", statistics_->baseUrl()},
          {"MZ_STATIC_FILE_URL", staticFiles_->baseUrl()},
          {"MZ_CLOUD_UPLOAD_URL", upload_->baseUrl()},
          {"MZ_MOBILE_WEB_URL", web},
          {"MZ_MAIN_WEB_URL", web},
          {"MZ_SHOP_WEB_URL", "http://localhost:" + std::to_string(web_->port())},
          {"MZ_FORUM_URL", web},
          {"MZ_JOBS_URL", web},
          {"MZ_COMPANY_WEB_URL", web},
          // The patch store is the cloud store, which holds no patch for any version.
          {"MZ_PATCH_FILE_URL", staticFiles_->baseUrl()},
          {"MZ_APP_ID", core_.appValue("app_id")},
          {"MZ_APP_SECRET", core_.appValue("app_secret")},
          {"MZ_CLIENT_ID", core_.appValue("client_id")},
          {"MZ_CLIENT_SECRET", core_.appValue("client_secret")},
          {"MZ_LOCAL_PLATFORM_URL", control_->baseUrl()}};
}

std::string LocalPlatform::environmentScript() const {
  std::string out;
  for (const auto& [name, value] : environment()) out += "export " + name + "=" + shellQuoted(value) + "\n";
  return out;
}

platform::Result<void> LocalPlatform::writeEnvironment(const std::filesystem::path& file) const {
  return platform::writeFileAtomically(file, environmentScript());
}

}  // namespace localplatform
