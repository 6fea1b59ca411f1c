#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Completion.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpTransport.h"
#include "platform/net/JsonReplyDecoder.h"
#include "platform/net/Progress.h"

namespace platform {

enum class HttpTaskKind { Data, Upload, Download };

// What a finished task hands its completion.
struct HttpTaskResult {
  std::optional<HttpResponse> response;
  nlohmann::json object;                          // the decoded reply of data and upload tasks
  std::optional<std::filesystem::path> location;  // where a download was placed
  std::optional<Error> error;
};

class HttpTask;
// The result is the completion's own: it may move the reply out instead of copying it. A reply left
// in (or moved back into) the result is freed off the main loop by the task's transport.
using HttpTaskCompletion = std::function<void(const std::shared_ptr<HttpTask>&, HttpTaskResult&)>;
// Where a finished download goes; nothing keeps no file.
using DownloadDestination = std::function<std::optional<std::filesystem::path>(const HttpResponse&)>;

// One exchange with a server. Created suspended by the session; resume() starts it. The completion
// runs once, on the main run loop; a cancelled task completes with code -999.
class HttpTask : public std::enable_shared_from_this<HttpTask> {
 public:
  enum class State { Suspended, Running, Canceling, Completed };

  HttpTask(HttpTaskKind kind, HttpRequest request, std::shared_ptr<HttpTransport> transport,
           HttpTaskCompletion completion);
  // The last task of a transport may die on the transport's own I/O thread, which cannot join
  // itself: the transport is then let go on the main loop.
  ~HttpTask();

  std::uint64_t taskIdentifier() const { return identifier_; }
  HttpTaskKind kind() const { return kind_; }
  const HttpRequest& originalRequest() const { return request_; }
  State state() const;

  const std::shared_ptr<Progress>& uploadProgress() const { return uploadProgress_; }
  const std::shared_ptr<Progress>& downloadProgress() const { return downloadProgress_; }

  void resume();
  void cancel();
  // Downloads only: cancels and hands the resume data (empty when there is nothing to resume) to
  // `done` on the main run loop.
  void cancelByProducingResumeData(std::function<void(const std::string&)> done);
  // Drops the completion without calling it (a session being torn down); the exchange is cancelled.
  void abandon();

  // Transport side: the exchange ended. Any thread.
  void transportFinished(TransportResult result);
  // The same, handing over the transport's own reference: a task whose last holder is the I/O
  // thread would be destroyed there and make the main loop turn once more.
  static void transportFinished(std::shared_ptr<HttpTask> task, TransportResult result);

  // Set by the session before resume(); the transport's thread reads it when the reply is in.
  void setDecoder(JsonReplyDecoder decoder) { decoder_ = std::move(decoder); }
  void setDestination(DownloadDestination destination) { destination_ = std::move(destination); }
  // A resumed download: where its partial file is and how many bytes it holds.
  void setResumeFrom(std::filesystem::path partialFile, std::int64_t offset);
  const std::optional<std::pair<std::filesystem::path, std::int64_t>>& resumeFrom() const { return resumeFrom_; }

 private:
  void deliver(TransportResult result, std::optional<Result<nlohmann::json>> decoded);
  HttpTaskResult finishDownload(TransportResult& result);

  const std::uint64_t identifier_;
  const HttpTaskKind kind_;
  const HttpRequest request_;
  std::shared_ptr<HttpTransport> transport_;
  Completion<const std::shared_ptr<HttpTask>&, HttpTaskResult&> completion_;
  std::optional<JsonReplyDecoder> decoder_;
  DownloadDestination destination_;
  std::optional<std::pair<std::filesystem::path, std::int64_t>> resumeFrom_;
  std::function<void(const std::string&)> resumeDataHandler_;
  std::shared_ptr<Progress> uploadProgress_ = std::make_shared<Progress>();
  std::shared_ptr<Progress> downloadProgress_ = std::make_shared<Progress>();
  mutable std::mutex mutex_;
  State state_ = State::Suspended;
  bool finished_ = false;
};

}  // namespace platform
