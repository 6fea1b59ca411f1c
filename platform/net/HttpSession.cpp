/*
 * Creates HTTP tasks and gives each one the transport and, unless it is a download, the reply
 * decoder in force at that moment; later setters affect only later tasks. Ordinary tasks go
 * through make(), which also records them weakly in tasks_, so that abandonAll() can reach those
 * still alive without the session owning them. Resuming a download reads a JSON description back
 * into a request and checks the partial file, and a bad description yields a task that fails when
 * started. One mutex guards the transport, decoder and task list.
 */
#include "platform/net/HttpSession.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/foundation/Singletons.h"

namespace platform {
namespace {

constexpr std::int64_t kCannotResumeDownload = -3001;

std::shared_ptr<HttpTransport> realTransport() {
  // One libcurl transport for the whole process, kept across test resets.
  static std::shared_ptr<HttpTransport> transport = makeCurlTransport();
  return transport;
}

// Tasks that fail before reaching any transport.
class FailingTransport final : public HttpTransport {
 public:
  explicit FailingTransport(Error error) : error_(std::move(error)) {}
  // Reports synchronously, inside resume(), but the completion still runs from the main loop,
  // because transportFinished only posts the delivery.
  void start(const std::shared_ptr<HttpTask>& task) override {
    TransportResult result;
    result.error = error_;
    task->transportFinished(std::move(result));
  }
  void cancel(const std::shared_ptr<HttpTask>& task, bool) override {
    TransportResult result;
    result.error = Error(Error::kURLDomain, Error::kCancelled, "cancelled");
    task->transportFinished(std::move(result));
  }

 private:
  Error error_;
};

}  // namespace

HttpSession& HttpSession::shared() {
  static HttpSession* session = [] {
    auto* created = new HttpSession;
    // The session is never deleted, so the raw pointer held by the hook stays valid for the life
    // of the process.
    registerResetHook([created] {
      created->abandonAll();
      created->setTransport(nullptr);
      created->setResponseDecoder(JsonReplyDecoder{});
    });
    return created;
  }();
  return *session;
}

void HttpSession::setTransport(std::shared_ptr<HttpTransport> transport) {
  std::lock_guard lock(mutex_);
  transport_ = std::move(transport);
}

std::shared_ptr<HttpTransport> HttpSession::transport() {
  std::lock_guard lock(mutex_);
  if (!transport_) transport_ = realTransport();
  return transport_;
}

void HttpSession::setResponseDecoder(JsonReplyDecoder decoder) {
  std::lock_guard lock(mutex_);
  decoder_ = std::move(decoder);
}

JsonReplyDecoder HttpSession::responseDecoder() const {
  std::lock_guard lock(mutex_);
  return decoder_;
}

std::shared_ptr<HttpTask> HttpSession::make(HttpTaskKind kind, HttpRequest request, HttpTaskCompletion completion) {
  // transport() and responseDecoder() lock mutex_ themselves, so both calls must come before the
  // lock below; std::mutex cannot be taken twice by one thread.
  auto task = std::make_shared<HttpTask>(kind, std::move(request), transport(), std::move(completion));
  if (kind != HttpTaskKind::Download) task->setDecoder(responseDecoder());
  std::lock_guard lock(mutex_);
  // Finished tasks are swept when the list has doubled since the last sweep, not for every task.
  if (tasks_.size() >= sweepAt_) {
    std::erase_if(tasks_, [](const auto& weak) {
      auto t = weak.lock();
      return !t || t->state() == HttpTask::State::Completed;
    });
    // If 50 of 64 entries survive, the next sweep waits for 100; if 10 survive, the floor of 64
    // applies.
    sweepAt_ = std::max<std::size_t>(kFirstSweep, 2 * tasks_.size());
  }
  tasks_.push_back(task);
  return task;
}

std::shared_ptr<HttpTask> HttpSession::dataTaskWithRequest(HttpRequest request, HttpTaskCompletion completion) {
  return make(HttpTaskKind::Data, std::move(request), std::move(completion));
}

std::shared_ptr<HttpTask> HttpSession::uploadTaskWithRequest(HttpRequest request, HttpTaskCompletion completion) {
  return make(HttpTaskKind::Upload, std::move(request), std::move(completion));
}

std::shared_ptr<HttpTask> HttpSession::downloadTaskWithRequest(HttpRequest request, DownloadDestination destination,
                                                               HttpTaskCompletion completion) {
  auto task = make(HttpTaskKind::Download, std::move(request), std::move(completion));
  task->setDestination(std::move(destination));
  return task;
}

std::optional<HttpRequest> HttpSession::requestFromResumeData(const std::string& resumeData) {
  // Parsing without exceptions turns bad text into a discarded value, which is not an object and
  // so fails the next test.
  auto j = nlohmann::json::parse(resumeData, nullptr, false);
  if (!j.is_object() || !j.contains("url") || !j["url"].is_string() || !j.contains("method") ||
      !j["method"].is_string()) {
    return std::nullopt;
  }
  HttpRequest request;
  request.url = j["url"].get<std::string>();
  request.method = j["method"].get<std::string>();
  // Only url and method are required. A field of the wrong type or a malformed header pair is
  // skipped, and a timeout or size that is not positive leaves the request's default.
  if (auto h = j.find("headers"); h != j.end() && h->is_array()) {
    for (const auto& pair : *h) {
      if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string()) {
        request.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
      }
    }
  }
  if (auto b = j.find("body"); b != j.end() && b->is_string()) request.body = b->get<std::string>();
  if (auto t = j.find("timeoutMs"); t != j.end() && t->is_number_integer() && t->get<std::int64_t>() > 0) {
    request.timeout = std::chrono::milliseconds(t->get<std::int64_t>());
  }
  if (auto m = j.find("maximumBodySize"); m != j.end() && m->is_number_integer() && m->get<std::int64_t>() > 0) {
    request.maximumBodySize = m->get<std::int64_t>();
  }
  return request;
}

std::shared_ptr<HttpTask> HttpSession::downloadTaskWithResumeData(const std::string& resumeData,
                                                                  DownloadDestination destination,
                                                                  HttpTaskCompletion completion) {
  auto request = requestFromResumeData(resumeData);
  auto j = nlohmann::json::parse(resumeData, nullptr, false);
  std::optional<std::pair<std::filesystem::path, std::int64_t>> partial;
  if (request && j.contains("partialFile") && j["partialFile"].is_string() && j.contains("received") &&
      j["received"].is_number_integer() && j["received"].get<std::int64_t>() >= 0) {
    std::error_code ec;
    std::filesystem::path file = j["partialFile"].get<std::string>();
    auto received = j["received"].get<std::int64_t>();
    // The file may hold more than was counted but not less: with 1000 received, 1200 bytes pass
    // and 900 do not. When file_size fails it returns the largest unsigned value, which becomes -1
    // after the cast and is refused too.
    if (std::filesystem::is_regular_file(file, ec) &&
        static_cast<std::int64_t>(std::filesystem::file_size(file, ec)) >= received && !ec) {
      partial = std::make_pair(file, received);
    }
  }
  if (!request || !partial) {
    // A task needs some request even when none could be read, hence the empty default.
    auto task =
        std::make_shared<HttpTask>(HttpTaskKind::Download, request.value_or(HttpRequest{}),
                                   std::make_shared<FailingTransport>(Error(Error::kURLDomain, kCannotResumeDownload,
                                                                            "The download cannot be resumed")),
                                   std::move(completion));
    task->setDestination(std::move(destination));
    return task;
  }
  auto task = make(HttpTaskKind::Download, std::move(*request), std::move(completion));
  task->setDestination(std::move(destination));
  task->setResumeFrom(partial->first, partial->second);
  return task;
}

void HttpSession::abandonAll() {
  std::vector<std::shared_ptr<HttpTask>> live;
  {
    // Strong references are collected under the lock and used after it, since abandoning a task
    // calls into its transport, which might come back to the session.
    std::lock_guard lock(mutex_);
    for (auto& weak : tasks_) {
      if (auto t = weak.lock()) live.push_back(std::move(t));
    }
    tasks_.clear();
  }
  for (auto& t : live) t->abandon();
}

}  // namespace platform
