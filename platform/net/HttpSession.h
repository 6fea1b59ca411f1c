#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/HttpTask.h"
#include "platform/net/HttpTransport.h"
#include "platform/net/JsonReplyDecoder.h"

namespace platform {

// The process's one HTTP session. Tasks are created suspended; completions run on the main run
// loop. The real transport (libcurl, at most one connection per host) is made on first use; tests
// install a scripted one.
class HttpSession {
 public:
  static constexpr long kMaximumConnectionsPerHost = 1;

  static HttpSession& shared();

  // Null puts the real transport back.
  void setTransport(std::shared_ptr<HttpTransport> transport);
  std::shared_ptr<HttpTransport> transport();

  void setResponseDecoder(JsonReplyDecoder decoder);
  JsonReplyDecoder responseDecoder() const;

  std::shared_ptr<HttpTask> dataTaskWithRequest(HttpRequest request, HttpTaskCompletion completion);
  // The request's body, multipart form or body file is what is sent.
  std::shared_ptr<HttpTask> uploadTaskWithRequest(HttpRequest request, HttpTaskCompletion completion);
  std::shared_ptr<HttpTask> downloadTaskWithRequest(HttpRequest request, DownloadDestination destination,
                                                    HttpTaskCompletion completion);
  // Continues a download from the resume data of an earlier one. Damaged resume data gives a task
  // that fails at once with -3001.
  std::shared_ptr<HttpTask> downloadTaskWithResumeData(const std::string& resumeData, DownloadDestination destination,
                                                       HttpTaskCompletion completion);
  // The request a resume description was made for; nothing when it is damaged.
  static std::optional<HttpRequest> requestFromResumeData(const std::string& resumeData);

  // Silences and cancels every unfinished task (the session is being reset).
  void abandonAll();

 private:
  HttpSession() = default;
  std::shared_ptr<HttpTask> make(HttpTaskKind kind, HttpRequest request, HttpTaskCompletion completion);

  mutable std::mutex mutex_;
  std::shared_ptr<HttpTransport> transport_;
  JsonReplyDecoder decoder_;
  std::vector<std::weak_ptr<HttpTask>> tasks_;
  static constexpr std::size_t kFirstSweep = 64;
  std::size_t sweepAt_ = kFirstSweep;
};

// Builds the libcurl transport (kept out of the session's header so users need no curl header).
std::shared_ptr<HttpTransport> makeCurlTransport();

}  // namespace platform
