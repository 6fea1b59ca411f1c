#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/net/HttpSession.h"
#include "platform/net/HttpTransport.h"

namespace mztest {

// One part of a recorded multipart body.
struct RecordedPart {
  std::string name;
  std::optional<std::string> fileName;
  std::string mimeType;
  std::string data;
};

// A request as the scripted transport saw it.
struct RecordedRequest {
  std::string method;
  std::string url;
  std::string path;
  std::map<std::string, std::string> query;  // from the URL
  std::map<std::string, std::string> form;   // from a form-encoded body
  std::vector<RecordedPart> parts;           // from a multipart body
  std::string body;                          // a plain body, or the body file's bytes
  std::optional<std::filesystem::path> bodyFile;
  platform::HttpHeaders headers;
  std::chrono::milliseconds timeout{0};
  std::int64_t maximumBodySize = 0;
  platform::HttpTaskKind kind = platform::HttpTaskKind::Data;

  // Query, form fields and plain multipart fields together.
  std::map<std::string, std::string> parameters() const;
  std::string describe() const;
};

// Answers requests from a script instead of the network. A stub matches the method plus the exact
// URL path (and, when given, the "method" parameter: the API method name). A request no stub
// matches fails the running test and is printed; so is a stub that never answered.
class ScriptedTransport : public platform::HttpTransport, public std::enable_shared_from_this<ScriptedTransport> {
 public:
  class Stub {
   public:
    Stub& withApiMethod(std::string name);
    // A JSON reply (application/json).
    Stub& json(nlohmann::json body, int status = 200);
    // Any reply.
    Stub& reply(int status, std::string contentType, std::string body);
    // The transport's own failure (time-out, lost connection...).
    Stub& fail(std::int64_t code, std::string message = "scripted failure");
    // A failure of any domain.
    Stub& fail(platform::Error error);
    // Keeps the request open until releaseHeld() or a cancel.
    Stub& hold();
    // Answers one request only; later ones go to the stubs after it (replies that change).
    Stub& once();

   private:
    friend class ScriptedTransport;
    std::string method_, path_;
    std::optional<std::string> apiMethod_;
    int status_ = 200;
    std::string contentType_ = "application/json";
    std::string body_ = "{}";
    std::optional<platform::Error> error_;
    bool hold_ = false;
    bool once_ = false;
    int uses_ = 0;
  };

  Stub& on(std::string method, std::string path);
  // Requests whose URL starts with `prefix` (a loopback server's base URL) take the real libcurl
  // road instead of the script, and are neither recorded nor checked.
  void passThrough(std::string prefix);

  void start(const std::shared_ptr<platform::HttpTask>& task) override;
  void cancel(const std::shared_ptr<platform::HttpTask>& task, bool produceResumeData) override;

  std::vector<RecordedRequest> requests() const;
  // Drops the record of what was sent so far (a fixture's start-up), keeping the stubs.
  void forgetRequests();
  std::size_t heldCount() const;
  // Answers every held request with its stub's reply.
  void releaseHeld();
  // Answers the held request at `index` (in the order they arrived) alone: replies out of order.
  void releaseHeldAt(std::size_t index);
  std::vector<std::shared_ptr<platform::HttpTask>> takeHeld();
  // Fails the running test for every stub that never answered.
  void verify() const;

 private:
  void answer(const std::shared_ptr<platform::HttpTask>& task, const Stub& stub);

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Stub>> stubs_;
  std::vector<RecordedRequest> requests_;
  std::vector<std::pair<std::shared_ptr<platform::HttpTask>, const Stub*>> held_;
  std::vector<std::string> passThrough_;
  std::shared_ptr<platform::HttpTransport> real_;
  std::vector<std::weak_ptr<platform::HttpTask>> passed_;
};

// Installs a scripted transport in the shared session for one test; on destruction it checks
// that every stub was used and puts the real transport back.
class ScriptedHttp {
 public:
  ScriptedHttp();
  ~ScriptedHttp();
  ScriptedHttp(const ScriptedHttp&) = delete;
  ScriptedHttp& operator=(const ScriptedHttp&) = delete;

  ScriptedTransport* operator->() const { return transport_.get(); }
  ScriptedTransport& operator*() const { return *transport_; }
  const std::shared_ptr<ScriptedTransport>& transport() const { return transport_; }

 private:
  std::shared_ptr<ScriptedTransport> transport_;
};

}  // namespace mztest
