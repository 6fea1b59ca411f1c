/*
 * Runs one exchange from resume() or cancel() to a single completion on the main loop. The state
 * moves from Suspended to Running or Canceling and ends at Completed, and mutex_ guards it
 * together with finished_ and the resume data handler. Transports report through
 * transportFinished, which lets the first report through, decodes replies on the calling thread
 * and posts deliver(); deliver() then places or removes files and runs the callbacks. A
 * process-wide count goes up when a task is started, or cancelled before starting, and down in
 * deliver().
 */
#include "platform/net/HttpTask.h"

#include <atomic>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlEncoding.h"
#include "platform/net/HttpActivity.h"

namespace platform {
namespace {

std::atomic<std::uint64_t> gNextIdentifier{1};

// Counted from resume (or a cancel before it) to the delivery on the main loop.
std::atomic<std::size_t>& unfinished() {
  static std::atomic<std::size_t> count{0};
  return count;
}

Error cancelledError() { return Error(Error::kURLDomain, Error::kCancelled, "cancelled"); }

// Moves a finished download into place, replacing what was there.
bool moveFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::remove(to, ec);
  std::filesystem::rename(from, to, ec);
  if (!ec) return true;
  // Another file system: copy, then drop the temporary file.
  ec.clear();
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  // A separate code keeps the clean-up calls from overwriting the copy's result in ec, which is
  // tested next.
  std::error_code ignored;
  std::filesystem::remove(from, ignored);
  if (ec) {
    std::filesystem::remove(to, ignored);
    logWarning("cannot place download at " + to.string() + ": " + ec.message());
    return false;
  }
  return true;
}

}  // namespace

std::size_t unfinishedHttpTasks() { return unfinished().load(); }

std::int64_t maximumBodySizeFor(const HttpRequest& request, HttpTaskKind kind) {
  // With no bound set, a data or upload reply may reach 64 MiB and a download 256 MiB; a negative
  // value counts as unset.
  if (request.maximumBodySize > 0) return request.maximumBodySize;
  return kind == HttpTaskKind::Download ? kDefaultMaximumDownloadSize : kDefaultMaximumReplySize;
}

HttpTask::~HttpTask() {
  if (transport_ && !RunLoop::main().isLoopThread()) {
    // The empty closure exists only to carry the reference: the transport is let go when the main
    // loop destroys it.
    RunLoop::main().post([transport = std::move(transport_)] {});
  }
}

// request_ is declared before completion_ and therefore initialised first, so the label can read
// request_ after the parameter has been moved from.
HttpTask::HttpTask(HttpTaskKind kind, HttpRequest request, std::shared_ptr<HttpTransport> transport,
                   HttpTaskCompletion completion)
    : identifier_(gNextIdentifier++),
      kind_(kind),
      request_(std::move(request)),
      transport_(std::move(transport)),
      completion_(std::move(completion), "HTTP task " + request_.method + " " + redactedUrl(request_.url)) {}

HttpTask::State HttpTask::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void HttpTask::setResumeFrom(std::filesystem::path partialFile, std::int64_t offset) {
  resumeFrom_ = std::make_pair(std::move(partialFile), offset);
}

void HttpTask::resume() {
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::Suspended) return;
    state_ = State::Running;
  }
  // Counted before start(), which may finish the task at once; otherwise the main loop could
  // decrement first and wrap the unsigned count.
  ++unfinished();
  transport_->start(shared_from_this());
}

void HttpTask::cancel() {
  State was;
  {
    std::lock_guard lock(mutex_);
    was = state_;
    if (was == State::Suspended || was == State::Running) state_ = State::Canceling;
  }
  // The transport is called with mutex_ released because it may call transportFinished on this
  // same thread, which locks it again.
  if (was == State::Running) {
    transport_->cancel(shared_from_this(), false);
  } else if (was == State::Suspended) {
    // start() was never called for this task, so the cancellation is reported here, and the
    // increment balances the decrement in deliver().
    ++unfinished();
    TransportResult result;
    result.error = cancelledError();
    transportFinished(std::move(result));
  }
}

void HttpTask::cancelByProducingResumeData(std::function<void(const std::string&)> done) {
  State was;
  {
    std::lock_guard lock(mutex_);
    was = state_;
    if (was == State::Suspended || was == State::Running) state_ = State::Canceling;
    resumeDataHandler_ = std::move(done);
  }
  if (was == State::Running && kind_ == HttpTaskKind::Download) {
    transport_->cancel(shared_from_this(), true);
  } else if (was == State::Running) {
    transport_->cancel(shared_from_this(), false);
  } else if (was == State::Suspended) {
    ++unfinished();
    TransportResult result;
    result.error = cancelledError();
    transportFinished(std::move(result));
  }
}

void HttpTask::abandon() {
  // The completion goes first, so the delivery caused by cancel() finds it empty and only cleans
  // up.
  completion_.abandon();
  cancel();
}

void HttpTask::transportFinished(TransportResult result) { transportFinished(shared_from_this(), std::move(result)); }

void HttpTask::transportFinished(std::shared_ptr<HttpTask> task, TransportResult result) {
  {
    std::lock_guard lock(task->mutex_);
    // A cancellation and the transport's own ending can both arrive; whichever is second is
    // dropped here.
    if (task->finished_) return;
    task->finished_ = true;
  }
  // A reply is decoded here, on the transport's thread, so the main loop only hands it over.
  std::optional<Result<nlohmann::json>> decoded;
  if (!result.error && task->kind_ != HttpTaskKind::Download && result.response) {
    static const JsonReplyDecoder kDefaultDecoder;
    decoded = (task->decoder_ ? *task->decoder_ : kDefaultDecoder).decode(*result.response, result.body);
    // The tree replaces the text, so the text is let go here rather than carried to the main loop.
    result.body.clear();
    result.body.shrink_to_fit();
  }
  RunLoop::main().post(
      [task = std::move(task), result = std::move(result), decoded = std::move(decoded)]() mutable {
        task->deliver(std::move(result), std::move(decoded));
      });
}

void HttpTask::deliver(TransportResult result, std::optional<Result<nlohmann::json>> decoded) {
  std::function<void(const std::string&)> resumeHandler;
  {
    std::lock_guard lock(mutex_);
    state_ = State::Completed;
    resumeHandler = std::move(resumeDataHandler_);
  }
  --unfinished();
  if (!completion_) {
    // Abandoned: nobody waits for this exchange, so it touches nothing but its own temporary file.
    if (result.downloadedFile && result.resumeData.empty()) {
      std::error_code ec;
      std::filesystem::remove(*result.downloadedFile, ec);
    }
    return;
  }
  HttpTaskResult out;
  if (result.error) {
    out.response = std::move(result.response);
    out.error = result.error;
    // With resume data the file is the partial download that data refers to, so it must outlive
    // this task.
    if (result.downloadedFile && result.resumeData.empty()) {
      std::error_code ec;
      std::filesystem::remove(*result.downloadedFile, ec);
    }
  } else if (kind_ == HttpTaskKind::Download) {
    out = finishDownload(result);
  } else if (!result.response) {
    out.error = Error(Error::kURLDomain, Error::kBadServerResponse, "Request failed: no reply");
  } else if (decoded) {
    out.response = std::move(result.response);
    if (*decoded) {
      out.object = std::move(*decoded).value();
    } else {
      out.error = std::move(*decoded).error();
    }
  }
  if (resumeHandler) resumeHandler(result.resumeData);
  completion_(shared_from_this(), out);
  // Freeing a reply's tree cost the main loop as much as a third of a reply's handling.
  if (transport_ && !out.object.is_null()) transport_->releaseReply(std::move(out.object));
}

HttpTaskResult HttpTask::finishDownload(TransportResult& result) {
  HttpTaskResult out;
  out.response = result.response;
  std::error_code ec;
  // A missing response counts as status 0 and is refused below, which is what makes
  // *result.response valid when destination_ is called.
  const int status = result.response ? result.response->statusCode : 0;
  // A refused download is an error, and the error page it brought is not kept as the file.
  if (status < 200 || status > 299) {
    if (result.downloadedFile) std::filesystem::remove(*result.downloadedFile, ec);
    out.error = Error(Error::kURLDomain, Error::kBadServerResponse, "Request failed: status " + std::to_string(status));
    return out;
  }
  std::optional<std::filesystem::path> target = destination_ ? destination_(*result.response) : std::nullopt;
  if (!result.downloadedFile) return out;
  if (target && moveFile(*result.downloadedFile, *target)) {
    out.location = *target;
  } else {
    // Reached when the destination wants no file and when the move failed; location stays empty in
    // both cases.
    std::filesystem::remove(*result.downloadedFile, ec);
  }
  return out;
}

}  // namespace platform
