/*
 * Serves HTTP on the loopback address for tests, answering each request from the script set for
 * its path or, without one, with a canned echo. The setters store one script per path under
 * mutex_, and handle() copies it out under the same lock, so later changes don't disturb a reply
 * in progress. Each request is recorded before its reply is chosen, and requests() and
 * waitForRequests() read that record. Stalled, trickled and dripped replies sleep on stopping_ and
 * endless ones poll stopped_, so the flag has to be raised before the server is stopped.
 */
#include "tests/support/http/TestPlatformServer.h"

#include <httplib.h>

#include <algorithm>
#include <stdexcept>

#include "platform/foundation/RunLoop.h"

namespace mztest {

TestPlatformServer::TestPlatformServer()
    : server_([this](const httplib::Request& req, httplib::Response& res) { handle(&req, &res); }) {}

// Handlers may be asleep on stopping_, so they are woken before server_.stop(); nothing else would
// end a stalled request from this side.
TestPlatformServer::~TestPlatformServer() {
  {
    // Changing the flag under mutex_ keeps a handler from finding it false and then going to sleep
    // just after the notification.
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  stopping_.notify_all();
  server_.stop();
}

std::string TestPlatformServer::baseUrl() const { return server_.baseUrl(); }

void TestPlatformServer::replyJson(const std::string& path, nlohmann::json body, int status) {
  replyRaw(path, status, "application/json", body.dump());
}

void TestPlatformServer::replyRaw(const std::string& path, int status, std::string contentType, std::string body) {
  std::lock_guard lock(mutex_);
  // Replaces an earlier script for the same path. A script is not used up by a request: it answers
  // until another setter overwrites it.
  scripts_[path] = Script{Script::Reply, status, std::move(contentType), std::move(body)};
}

void TestPlatformServer::stall(const std::string& path) {
  std::lock_guard lock(mutex_);
  scripts_[path] = Script{Script::Stall, 0, {}, {}};
}

void TestPlatformServer::replyChunked(const std::string& path, std::string contentType, std::string body) {
  std::lock_guard lock(mutex_);
  scripts_[path] = Script{Script::Chunked, 200, std::move(contentType), std::move(body)};
}

void TestPlatformServer::trickle(const std::string& path, std::string contentType, std::string body,
                                 std::size_t sentBytes) {
  std::lock_guard lock(mutex_);
  scripts_[path] = Script{Script::Trickle, 200, std::move(contentType), std::move(body), sentBytes};
}

void TestPlatformServer::drip(const std::string& path, std::string contentType, std::string body,
                              std::chrono::milliseconds every) {
  std::lock_guard lock(mutex_);
  Script s{Script::Drip, 200, std::move(contentType), std::move(body)};
  s.every = every;
  scripts_[path] = std::move(s);
}

void TestPlatformServer::endless(const std::string& path, std::string contentType, std::optional<std::size_t> announced) {
  std::lock_guard lock(mutex_);
  Script s{Script::Endless, 200, std::move(contentType), {}};
  s.announced = announced;
  scripts_[path] = std::move(s);
}

void TestPlatformServer::redirect(const std::string& path, int status, std::string location) {
  std::lock_guard lock(mutex_);
  // For a redirect the body field carries the target, which handle() puts in the Location header.
  scripts_[path] = Script{Script::Redirect, status, "text/plain", std::move(location)};
}

void TestPlatformServer::closeConnection(const std::string& path) {
  std::lock_guard lock(mutex_);
  scripts_[path] = Script{Script::Close, 200, "application/json", {}};
}

std::vector<ServerRequest> TestPlatformServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// Counts requests received, not answered, so it also works for stalled paths.
bool TestPlatformServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  // The server's threads post nothing to the main loop, so look again every few milliseconds.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto enough = [&] { return requests().size() >= count; };
  while (!enough()) {
    // The count is tested before the deadline, so requests already recorded give true even with a
    // timeout of zero.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    platform::RunLoop::main().runUntil(enough, std::chrono::milliseconds(5));
  }
  return true;
}

void TestPlatformServer::handle(const void* rawRequest, void* rawResponse) {
  const auto& req = *static_cast<const httplib::Request*>(rawRequest);
  auto& res = *static_cast<httplib::Response*>(rawResponse);
  ServerRequest seen = localplatform::requestFrom(req);

  std::optional<Script> script;
  {
    // A unique_lock, because the stall below has to give up the mutex while it sleeps; other
    // requests and the setters go on meanwhile.
    std::unique_lock lock(mutex_);
    requests_.push_back(seen);
    if (auto it = scripts_.find(req.path); it != scripts_.end()) script = it->second;
    if (script && script->kind == Script::Stall) {
      stopping_.wait(lock, [this] { return stopped_; });
      return;
    }
  }
  // A request with a Range header skips this branch and reaches the second Trickle branch below,
  // so a resumed download can finish.
  if (script && script->kind == Script::Trickle && !req.has_header("Range")) {
    // The provider runs after handle() has returned and its local script is gone, so the body is
    // shared with the lambda.
    auto body = std::make_shared<std::string>(script->body);
    const std::size_t sent = std::min(script->sentBytes, body->size());
    res.set_content_provider(body->size(), script->contentType.c_str(),
                             [this, body, sent](size_t offset, size_t, httplib::DataSink& sink) {
                               // With a body of 1000 bytes and sentBytes 300, the first call
                               // writes bytes 0 to 299; the next comes with offset 300, waits for
                               // the stop and returns false, leaving the reply 700 bytes short. If
                               // sentBytes covers the whole body, the wait is not reached.
                               if (offset < sent) return sink.write(body->data() + offset, sent - offset);
                               std::unique_lock lock(mutex_);
                               stopping_.wait(lock, [this] { return stopped_; });
                               return false;
                             });
    return;
  }
  if (script && script->kind == Script::Drip) {
    auto body = std::make_shared<std::string>(script->body);
    const auto every = script->every;
    // Each call waits first and then sends one byte, so 20 bytes at 50 ms each take about a
    // second.
    res.set_content_provider(body->size(), script->contentType.c_str(),
                             [this, body, every](size_t offset, size_t, httplib::DataSink& sink) {
                               std::unique_lock lock(mutex_);
                               // The pause is the hostile server's; stopping the server ends it.
                               if (stopping_.wait_for(lock, every, [this] { return stopped_; })) return false;
                               // Writing can block on a slow client, and holding mutex_ through it
                               // would block the other handlers and the test.
                               lock.unlock();
                               return sink.write(body->data() + offset, 1);
                             });
    return;
  }
  if (script && script->kind == Script::Chunked) {
    auto body = std::make_shared<std::string>(script->body);
    // Without a Content-Length the provider must mark the end itself, with done(). A body of
    // 150000 bytes goes out as 65536, 65536 and 18928 bytes, and the call after that ends it.
    res.set_chunked_content_provider(script->contentType.c_str(), [body](size_t offset, httplib::DataSink& sink) {
      if (offset >= body->size()) {
        sink.done();
        return true;
      }
      return sink.write(body->data() + offset, std::min<std::size_t>(64 * 1024, body->size() - offset));
    });
    return;
  }
  if (script && script->kind == Script::Endless) {
    // One block is shared by all writes of this reply, so an endless body costs no more than 64 KB
    // here.
    auto chunk = std::make_shared<std::string>(64 * 1024, 'x');
    auto provide = [this, chunk](size_t, httplib::DataSink& sink) {
      {
        std::lock_guard lock(mutex_);
        if (stopped_) return false;
      }
      // False once the client has gone.
      return sink.write(chunk->data(), chunk->size());
    };
    // httplib's two provider types differ by the length argument, so each gets a thin wrapper
    // around the same function.
    if (script->announced) {
      res.set_content_provider(*script->announced, script->contentType.c_str(),
                               [provide](size_t offset, size_t, httplib::DataSink& sink) { return provide(offset, sink); });
    } else {
      res.set_chunked_content_provider(script->contentType.c_str(),
                                       [provide](size_t offset, httplib::DataSink& sink) { return provide(offset, sink); });
    }
    return;
  }
  if (script && script->kind == Script::Redirect) {
    res.status = script->status;
    res.set_header("Location", script->body);
    res.set_content("moved", "text/plain");
    return;
  }
  if (script && script->kind == Script::Close) {
    // Promises 1024 bytes and then refuses to supply any, so the client sees a valid head followed
    // by a body cut short.
    res.set_content_provider(1024, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
    return;
  }
  // Only range requests get here. The full body is set and the status left alone, so httplib cuts
  // out the range and answers 206.
  if (script && script->kind == Script::Trickle) {
    res.set_content(script->body, script->contentType.c_str());
    return;
  }
  // Only the Reply kind is left; the other kinds have returned above.
  if (script) {
    // Left unset, a 200 becomes 206 when the client asked for a range.
    if (script->status != 200) res.status = script->status;
    res.set_content(script->body, script->contentType.c_str());
    return;
  }

  nlohmann::json echo = nlohmann::json::object();
  for (const auto& [k, v] : seen.params) echo[k] = v;
  // File parts come after the parameters, so a part with the same name as a parameter replaces it
  // in the echo.
  for (const auto& f : seen.files) {
    // A file is echoed as its name and size, such as "a.png" and 2048. Its bytes stay out because
    // dump() throws on text that is not valid UTF-8.
    echo[f.name] = f.fileName.empty() ? nlohmann::json(f.content)
                                      : nlohmann::json{{"file", f.fileName}, {"size", f.content.size()}};
  }
  nlohmann::json reply;
  // rfind with position 0 is a prefix test. Refusals keep HTTP status 200 and carry the error in
  // the JSON, and an empty token counts as a missing one.
  if (req.path.rfind("/gw/oauthentry/", 0) == 0) {
    reply = seen.param("access_token").empty()
                ? nlohmann::json{{"error_response", {{"code", 40009}, {"msg", "access_token is missing"}}}}
                : nlohmann::json{{"response", {{"echo", echo}}}};
  } else if (req.path.rfind("/gw/entry/", 0) == 0) {
    reply = seen.param("sign").empty()
                ? nlohmann::json{{"error_response", {{"code", 40001}, {"msg", "sign is missing"}}}}
                : nlohmann::json{{"response", {{"echo", echo}}}};
  } else if (req.path.rfind("/mobile/api/", 0) == 0) {
    reply = {{"code", 0}, {"msg", "ok"}, {"data", {{"echo", echo}}}};
  } else {
    res.status = 404;
    res.set_content("not found", "text/plain");
    return;
  }
  res.set_content(reply.dump(), "application/json");
}

}  // namespace mztest
