#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Error.h"
#include "platform/net/HttpRequest.h"

namespace platform {

class HttpTask;
enum class HttpTaskKind;

// A reply body held in memory, and a download that names no bound of its own, stop at these.
inline constexpr std::int64_t kDefaultMaximumReplySize = 64LL << 20;
inline constexpr std::int64_t kDefaultMaximumDownloadSize = 256LL << 20;
inline constexpr std::int64_t kDataLengthExceedsMaximum = -1103;

// The bound a transport holds a request's reply body to: the request's own, else the default of
// its kind of task.
std::int64_t maximumBodySizeFor(const HttpRequest& request, HttpTaskKind kind);
// The -1103 error of a body that passed `limit` bytes.
Error bodyTooLargeError(std::int64_t limit);

// What one exchange produced: the reply head and body (or the downloaded file), or the transport's
// error. A reply with any status is not an error here; the decoder judges it.
struct TransportResult {
  std::optional<HttpResponse> response;
  std::string body;
  std::optional<std::filesystem::path> downloadedFile;  // a temporary file the session moves or removes
  std::optional<Error> error;
  // Set when a download stopped early and can be resumed: our own resume description.
  std::string resumeData;
};

// The seam between the session and the wire: libcurl in the program, a script in unit tests.
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // Begins the exchange for a resumed task; ends it with exactly one task->transportFinished(...),
  // from any thread.
  virtual void start(const std::shared_ptr<HttpTask>& task) = 0;
  // Ends the exchange early with the -999 error. `produceResumeData` keeps a download's partial
  // file and describes it in the result's resumeData.
  virtual void cancel(const std::shared_ptr<HttpTask>& task, bool produceResumeData) = 0;
  // Takes a delivered reply's tree once its completion has run, so that freeing it may happen off
  // the main loop. By default it is freed here and now.
  virtual void releaseReply(nlohmann::json tree) { (void)tree; }
};

}  // namespace platform
