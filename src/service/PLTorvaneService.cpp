/*
 * Builds requests from a service's settings and the caller's parameters, runs them as data, upload
 * or download tasks and, except for resumed downloads, checks the outcome before the completion
 * sees it. The short overloads of the start methods pass empty strings down to the longest one,
 * where empty means the service's default. From there requestWithParameters makes the request,
 * taskWithRequest wraps the completion in a pipeline, and the start method resumes the task. The
 * callbacks hold a plain pointer to the service, so it has to outlive its tasks.
 */
#include "service/PLTorvaneService.h"

#include <openssl/evp.h>

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UrlEncoding.h"
#include "platform/net/FormRequestBuilder.h"
#include "service/PLServiceError.h"

using platform::Error;
using platform::HttpRequest;
using platform::HttpTask;
using platform::HttpTaskKind;
using platform::HttpTaskResult;

PLTorvaneService& PLTorvaneService::klass() {
  // The function-local static is built once, on first use, even when several threads ask at the
  // same time. baseURL() of this class throws, so this instance cannot build a request itself.
  static PLTorvaneService instance;
  return instance;
}

std::string PLTorvaneService::baseURL() const { throw PLNeedsOverriding("baseURL"); }

std::string PLTorvaneService::token() const { throw PLNeedsOverriding("token"); }

nlohmann::json PLTorvaneService::basicParameters() const {
  nlohmann::json parameters = nlohmann::json::object();
  // token() is asked only when needsToken() says so, so a service without a token need not supply
  // one. Empty values are left out rather than sent as empty fields.
  if (needsToken()) {
    if (std::string t = token(); !t.empty()) parameters[tokenParameterKey()] = t;
  }
  if (std::string method = parameterMethod(); !method.empty()) parameters["method"] = method;
  return parameters;
}

std::optional<Error> PLTorvaneService::checkServerResponse(const PLServiceResponse& response,
                                                           const std::shared_ptr<HttpTask>& task) const {
  if (isDownloadTask(task)) {
    if (response.fileLocation()) return std::nullopt;
    return Error(Error::kURLDomain, PLServiceError::kDownloadWithoutFile, PLServiceError::kDownloadFailedText);
  }
  const nlohmann::json* reply = response.object();
  // An "error_response" beside a "response" is still the server saying no.
  if (reply && reply->is_object() && reply->contains("response") && !reply->contains("error_response")) return std::nullopt;
  // Anything but an object is passed on as null, which yields kReplyWithoutResponse with the
  // general text. errorWithResponse returns nothing only for a code of 0, so the lines below run
  // only for an object reply and may dereference it.
  auto error = PLServiceError::errorWithResponse(reply && reply->is_object() ? *reply : nlohmann::json());
  if (error) return error;
  // A reply without "response" is never a success, whatever code its error names.
  Error fallback(Error::kURLDomain, PLServiceError::kReplyWithoutResponse, PLServiceError::kServerRequestErrorText);
  const nlohmann::json& inner =
      reply && reply->is_object() && reply->contains("error_response") ? (*reply)["error_response"] : *reply;
  // For example, {"error_response":{"code":0,"msg":"busy"}} ends as kReplyWithoutResponse with the
  // text "busy" and the server flag set, so the server's own words are kept.
  if (inner.is_object()) {
    if (auto msg = inner.find("msg");
        msg != inner.end() && msg->is_string() && !msg->get_ref<const std::string&>().empty()) {
      fallback.message = msg->get<std::string>();
      fallback.serverResponse = true;
    }
  }
  return fallback;
}

// The pipeline asks this last, only for a checked reply of a call that wanted storing, so the
// default stores whatever passed the other conditions.
bool PLTorvaneService::shouldCacheResponse(const nlohmann::json&, const std::shared_ptr<HttpTask>&) const {
  return true;
}

// In the seconds that cacheTime() counts this is about 68 years, so by default a stored reply in
// effect does not expire.
double PLTorvaneService::cacheExpirationTime(const PLTorvaneCache&) const { return 2147483647.0; }

std::string PLTorvaneService::md5(const std::string& text) {
  // Signing and cache names hash short texts, for which OpenSSL's lookup of the digest and a new
  // context per call cost more than the hashing: the digest is fetched once, a context kept per thread.
  static EVP_MD* const kDigest = EVP_MD_fetch(nullptr, "MD5", nullptr);
  // EVP_DigestInit_ex2 starts the context over, so one can serve call after call. It holds the
  // running state of a hash, so threads must not share it.
  thread_local const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // If the digest, the context or a step fails, platform::md5Hex hashes the same text from the
  // start, so callers see no OpenSSL failure.
  if (!kDigest || !context || EVP_DigestInit_ex2(context.get(), kDigest, nullptr) != 1 ||
      EVP_DigestUpdate(context.get(), text.data(), text.size()) != 1 ||
      EVP_DigestFinal_ex(context.get(), out, &length) != 1) {
    return platform::md5Hex(text);
  }
  return platform::toHex(std::string_view(reinterpret_cast<const char*>(out), length));
}

// ---- Request builders ----

platform::Result<HttpRequest> PLTorvaneService::requestWithParameters(const nlohmann::json& parameters) const {
  // The empty path later becomes defaultApiPath(), and the empty body block selects a plain form
  // request instead of a multipart one.
  return requestWithParameters(parameters, std::string(), defaultHTTPMethod(), PLMultipartBodyBlock());
}

platform::Result<HttpRequest> PLTorvaneService::requestWithParameters(const nlohmann::json& parameters,
                                                                      const std::string& HTTPMethod) const {
  return requestWithParameters(parameters, std::string(), HTTPMethod, PLMultipartBodyBlock());
}

platform::Result<HttpRequest> PLTorvaneService::requestWithParameters(
    const nlohmann::json& parameters, const std::string& HTTPMethod,
    const PLMultipartBodyBlock& constructingBodyWithBlock) const {
  return requestWithParameters(parameters, std::string(), HTTPMethod, constructingBodyWithBlock);
}

platform::Result<HttpRequest> PLTorvaneService::requestWithParameters(const nlohmann::json& parameters,
                                                                      const std::string& apiPath,
                                                                      const std::string& HTTPMethod) const {
  return requestWithParameters(parameters, apiPath, HTTPMethod, PLMultipartBodyBlock());
}

platform::Result<HttpRequest> PLTorvaneService::requestWithParameters(
    const nlohmann::json& parameters, const std::string& apiPath, const std::string& HTTPMethod,
    const PLMultipartBodyBlock& constructingBodyWithBlock) const {
  std::string path = apiPath.empty() ? defaultApiPath() : apiPath;
  std::string url = platform::appendPathComponent(baseURL(), path);
  nlohmann::json merged = basicParameters();
  // If basicParameters() yields something other than an object, the merge starts empty: setting a
  // key on a list or a text would throw.
  if (!merged.is_object()) merged = nlohmann::json::object();
  if (parameters.is_object()) {
    // The caller's values go in last and win over the basic ones: basic {"method":"a"} with
    // parameters {"method":"b"} sends "b". Null parameters add nothing, while a list, text or
    // number is refused as an argument error.
    for (const auto& [key, value] : parameters.items()) merged[key] = value;
  } else if (!parameters.is_null()) {
    return PLServiceError::argumentError("request parameters must be an object");
  }
  // A body block makes the request a POST, whatever HTTPMethod says.
  auto request = constructingBodyWithBlock ? platform::FormRequestBuilder::multipartFormRequestWithMethod(
                                                 "POST", url, merged, constructingBodyWithBlock)
                                           : platform::FormRequestBuilder::requestWithMethod(HTTPMethod, url, merged);
  if (!request) return request;
  double seconds = timeOutInterval();
  // Written as a negation so that NaN falls back to 30 seconds too, along with zero and negative
  // values. A setting of 2.5 becomes 2500 ms.
  if (!(seconds > 0)) seconds = 30;
  request->timeout = std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000.0));
  return request;
}

// ---- Tasks ----

platform::HttpSession& PLTorvaneService::sharedManager() const {
  return platform::HttpSession::shared();
}

bool PLTorvaneService::isDownloadTask(const std::shared_ptr<HttpTask>& task) {
  return task && task->kind() == HttpTaskKind::Download;
}

// The task comes back unstarted: the caller resumes it, after setting what must be in place first,
// such as a decoder or the progress object. When the task ends the pipeline keeps a fixed order:
// drop a cancellation, wrap the result, check it, store it, ask the general handler, then call the
// completion.
std::shared_ptr<HttpTask> PLTorvaneService::taskWithRequest(const HttpRequest& request, TaskCreation creation,
                                                            PLServiceCompletion completionBlock,
                                                            bool cacheResponse) const {
  if (!completionBlock) return nullptr;
  const PLTorvaneService* service = this;
  // The task holds the request, so the pipeline reads it there instead of keeping a copy.
  auto pipeline = [service, completionBlock = std::move(completionBlock), cacheResponse](
                      const std::shared_ptr<HttpTask>& task, HttpTaskResult& result) {
    // A copy, so that an error found by the check below stays apart from the task's own
    // result.error.
    std::optional<Error> error = result.error;
    // A cancelled task ends here, silently.
    if (error && error->isCancellation()) return;
    PLServiceResponse response;
    if (isDownloadTask(task)) {
      if (result.location) response = PLServiceResponse(*result.location);
    } else if (!error) {
      // The decoded tree leaves result here; handBack returns what is left of it at the end.
      response = PLServiceResponse(std::move(result.object));
    }
    // A transport error stands as it is; the outcome is checked only when the task itself ended
    // without one.
    if (!error) error = service->checkServerResponse(response, task);
    const nlohmann::json* reply = response.object();
    const HttpRequest& request = task->originalRequest();
    // A redirected reply is another address's answer, never this request's.
    const bool redirected = result.response && !result.response->url.empty() && result.response->url != request.url;
    // Storing comes before the general handler, so a reply is stored even if the handler then
    // stops the call. The writer shares the tree: while it holds its reference, takeForReader()
    // copies and takeObject() gives null instead of moving the data away from under it.
    if (!error && cacheResponse && reply && isCacheableReply(*reply) && !redirected &&
        service->shouldCacheResponse(*reply, task)) {
      // Written off the main loop; a later read of the cache waits for it.
      service->storeReplyInBackground(response.sharedObject(), request);
    }
    // Handed back to the task, which frees the tree off the main loop.
    const auto handBack = [&] { result.object = response.takeObject(); };
    // A handler that returns false ends the call here, and the completion is not called.
    if (auto handler = service->generalErrorHandlingBlock()) {
      if (!handler(task, response, error)) return handBack();
    }
    // The completion may move the tree out, after which the local reply pointer must not be used
    // and handBack puts a null back.
    completionBlock(task, std::move(response), error);
    handBack();
  };
  platform::HttpSession& session = sharedManager();
  switch (creation) {
    case TaskCreation::Data:
    case TaskCreation::Upload: {
      auto task = creation == TaskCreation::Data ? session.dataTaskWithRequest(request, std::move(pipeline))
                                                 : session.uploadTaskWithRequest(request, std::move(pipeline));
      // Each service class decodes its own replies; the session is shared by all of them.
      if (task) task->setDecoder(responseSerializer());
      return task;
    }
    case TaskCreation::Download: {
      // The path is worked out from this copy of the request once there is a response. An empty
      // path or a directory that cannot be prepared gives no destination; a result without a
      // location then fails checkServerResponse. Downloads get no decoder, since their answer is a
      // file.
      auto destination = [service, request](const platform::HttpResponse&) -> std::optional<std::filesystem::path> {
        auto path = service->cachePathForRequest(request);
        if (path.empty() || !prepareDirectoryForFile(path)) return std::nullopt;
        return path;
      };
      return session.downloadTaskWithRequest(request, std::move(destination), std::move(pipeline));
    }
  }
  return nullptr;
}

std::shared_ptr<HttpTask> PLTorvaneService::startDataTaskWithParameters(const nlohmann::json& parameters,
                                                                        PLServiceCompletion completionBlock) const {
  return startDataTaskWithParameters(parameters, std::string(), std::string(), PLCachePolicy::kNetworkOnly,
                                     std::move(completionBlock));
}

std::shared_ptr<HttpTask> PLTorvaneService::startDataTaskWithParameters(const nlohmann::json& parameters,
                                                                        const std::string& apiPath,
                                                                        PLTorvaneCachePolicy cachePolicy,
                                                                        PLServiceCompletion completionBlock) const {
  return startDataTaskWithParameters(parameters, apiPath, std::string(), cachePolicy, std::move(completionBlock));
}

// The completion may run twice: first before this method returns, with a null task and the stored
// record, then again after the network reply. A null task with no error and an empty response
// means that nothing usable was stored.
std::shared_ptr<HttpTask> PLTorvaneService::startDataTaskWithParameters(const nlohmann::json& parameters,
                                                                        const std::string& apiPath,
                                                                        const std::string& HTTPMethod,
                                                                        PLTorvaneCachePolicy cachePolicy,
                                                                        PLServiceCompletion completionBlock) const {
  if (!completionBlock) return nullptr;
  const std::string method = HTTPMethod.empty() ? defaultHTTPMethod() : HTTPMethod;
  auto request = requestWithParameters(parameters, apiPath, method);
  if (!request) {
    completionBlock(nullptr, PLServiceResponse(), request.error());
    return nullptr;
  }
  if (cachePolicy & (PLCachePolicy::kDeliverAnyStored | PLCachePolicy::kDeliverUnexpiredStored)) {
    auto record = cacheForRequest(*request);
    // With both deliver flags set, the expiry rule wins. For an expiration time of 600, a record
    // aged 600 seconds is delivered and one aged 601 is dropped.
    if ((cachePolicy & PLCachePolicy::kDeliverUnexpiredStored) && record &&
        record->cacheTime() > cacheExpirationTime(*record)) {
      record = nullptr;
    }
    // The stored delivery has to come before the completion is moved into the task below.
    completionBlock(nullptr, PLServiceResponse(record), std::nullopt);
  }
  if (cachePolicy & PLCachePolicy::kNoNetwork) return nullptr;
  auto task = taskWithRequest(*request, TaskCreation::Data, std::move(completionBlock),
                              (cachePolicy & PLCachePolicy::kStoreReply) != 0);
  if (task) task->resume();
  return task;
}

// ---- Uploads ----

std::shared_ptr<HttpTask> PLTorvaneService::startUploadTaskWithParameters(
    const nlohmann::json& parameters, PLMultipartBodyBlock constructingBodyWithBlock,
    std::shared_ptr<platform::Progress>* progress, PLServiceCompletion completionBlock) const {
  return startUploadTaskWithParameters(parameters, std::string(), std::string(), std::move(constructingBodyWithBlock),
                                       progress, std::move(completionBlock));
}

std::shared_ptr<HttpTask> PLTorvaneService::startUploadTaskWithParameters(
    const nlohmann::json& parameters, const std::string& apiPath, PLMultipartBodyBlock constructingBodyWithBlock,
    std::shared_ptr<platform::Progress>* progress, PLServiceCompletion completionBlock) const {
  return startUploadTaskWithParameters(parameters, apiPath, std::string(), std::move(constructingBodyWithBlock),
                                       progress, std::move(completionBlock));
}

// The block is what makes this a multipart form, so its absence is an argument error, told through
// the completion. requestWithParameters then builds a POST, whatever method was given. The reply
// is not written to the reply cache.
std::shared_ptr<HttpTask> PLTorvaneService::startUploadTaskWithParameters(
    const nlohmann::json& parameters, const std::string& apiPath, const std::string& HTTPMethod,
    PLMultipartBodyBlock constructingBodyWithBlock, std::shared_ptr<platform::Progress>* progress,
    PLServiceCompletion completionBlock) const {
  if (!completionBlock) return nullptr;
  if (!constructingBodyWithBlock) {
    completionBlock(nullptr, PLServiceResponse(), PLServiceError::argumentError());
    return nullptr;
  }
  const std::string method = HTTPMethod.empty() ? defaultHTTPMethod() : HTTPMethod;
  auto request = requestWithParameters(parameters, apiPath, method, constructingBodyWithBlock);
  if (!request) {
    // The builder's failure reaches the caller, as a form request's does.
    completionBlock(nullptr, PLServiceResponse(), request.error());
    return nullptr;
  }
  auto task = taskWithRequest(*request, TaskCreation::Upload, std::move(completionBlock), false);
  // The progress object is handed over before resume(), so the caller already holds it when the
  // transfer begins.
  if (progress) *progress = task->uploadProgress();
  task->resume();
  return task;
}

namespace {

// Shared by the uploads whose body is given ready, as bytes or as a file. apply puts the body into
// the built request and create makes the task from it. Both are called before this function
// returns, so what they capture need not last longer.
template <class Body, class Apply>
std::shared_ptr<HttpTask> startBodyUpload(
    const PLTorvaneService& service, const nlohmann::json& parameters, const std::string& apiPath,
    const std::string& HTTPMethod, const std::optional<Body>& body, std::shared_ptr<platform::Progress>* progress,
    PLServiceCompletion completionBlock, Apply apply,
    const std::function<std::shared_ptr<HttpTask>(const HttpRequest&, PLServiceCompletion)>& create) {
  if (!completionBlock) return nullptr;
  // Only an absent body is refused. An optional that holds an empty string goes on and uploads an
  // empty body.
  if (!body) {
    completionBlock(nullptr, PLServiceResponse(), PLServiceError::argumentError());
    return nullptr;
  }
  const std::string method = HTTPMethod.empty() ? service.defaultHTTPMethod() : HTTPMethod;
  auto request = service.requestWithParameters(parameters, apiPath, method);
  if (!request) {
    completionBlock(nullptr, PLServiceResponse(), request.error());
    return nullptr;
  }
  // The body goes in after the builder is done, replacing what the builder put there, and before
  // create, which passes the request to the task.
  apply(*request, *body);
  auto task = create(*request, std::move(completionBlock));
  if (progress) *progress = task->uploadProgress();
  task->resume();
  return task;
}

}  // namespace

std::shared_ptr<HttpTask> PLTorvaneService::startUploadTaskWithParametersFromData(
    const nlohmann::json& parameters, const std::optional<std::string>& fromData,
    std::shared_ptr<platform::Progress>* progress, PLServiceCompletion completionBlock) const {
  return startUploadTaskWithParametersFromData(parameters, std::string(), std::string(), fromData, progress,
                                               std::move(completionBlock));
}

std::shared_ptr<HttpTask> PLTorvaneService::startUploadTaskWithParametersFromData(
    const nlohmann::json& parameters, const std::string& apiPath, const std::optional<std::string>& fromData,
    std::shared_ptr<platform::Progress>* progress, PLServiceCompletion completionBlock) const {
  return startUploadTaskWithParametersFromData(parameters, apiPath, std::string(), fromData, progress,
                                               std::move(completionBlock));
}

std::shared_ptr<HttpTask> PLTorvaneService::startUploadTaskWithParametersFromData(
    const nlohmann::json& parameters, const std::string& apiPath, const std::string& HTTPMethod,
    const std::optional<std::string>& fromData, std::shared_ptr<platform::Progress>* progress,
    PLServiceCompletion completionBlock) const {
  return startBodyUpload<std::string>(
      *this, parameters, apiPath, HTTPMethod, fromData, progress, std::move(completionBlock),
      [](HttpRequest& r, const std::string& data) { r.body = data; },
      [this](const HttpRequest& r, PLServiceCompletion c) {
        return taskWithRequest(r, TaskCreation::Upload, std::move(c), false);
      });
}

std::shared_ptr<HttpTask> PLTorvaneService::startUploadTaskWithParametersFromFile(
    const nlohmann::json& parameters, const std::optional<std::filesystem::path>& fromFile,
    std::shared_ptr<platform::Progress>* progress, PLServiceCompletion completionBlock) const {
  return startUploadTaskWithParametersFromFile(parameters, std::string(), std::string(), fromFile, progress,
                                               std::move(completionBlock));
}

std::shared_ptr<HttpTask> PLTorvaneService::startUploadTaskWithParametersFromFile(
    const nlohmann::json& parameters, const std::string& apiPath, const std::optional<std::filesystem::path>& fromFile,
    std::shared_ptr<platform::Progress>* progress, PLServiceCompletion completionBlock) const {
  return startUploadTaskWithParametersFromFile(parameters, apiPath, std::string(), fromFile, progress,
                                               std::move(completionBlock));
}

std::shared_ptr<HttpTask> PLTorvaneService::startUploadTaskWithParametersFromFile(
    const nlohmann::json& parameters, const std::string& apiPath, const std::string& HTTPMethod,
    const std::optional<std::filesystem::path>& fromFile, std::shared_ptr<platform::Progress>* progress,
    PLServiceCompletion completionBlock) const {
  return startBodyUpload<std::filesystem::path>(
      *this, parameters, apiPath, HTTPMethod, fromFile, progress, std::move(completionBlock),
      [](HttpRequest& r, const std::filesystem::path& file) {
        // Clears what the builder may have written, so that the file is the request's only body.
        r.body.clear();
        r.bodyFile = file;
      },
      [this](const HttpRequest& r, PLServiceCompletion c) {
        return taskWithRequest(r, TaskCreation::Upload, std::move(c), false);
      });
}

// ---- Downloads ----

std::shared_ptr<HttpTask> PLTorvaneService::startDownloadTaskWithParameters(
    const nlohmann::json& parameters, std::shared_ptr<platform::Progress>* progress,
    PLServiceCompletion completionBlock) const {
  return startDownloadTaskWithParameters(parameters, std::string(), std::string(), progress,
                                         std::move(completionBlock));
}

std::shared_ptr<HttpTask> PLTorvaneService::startDownloadTaskWithParameters(
    const nlohmann::json& parameters, const std::string& apiPath, std::shared_ptr<platform::Progress>* progress,
    PLServiceCompletion completionBlock) const {
  return startDownloadTaskWithParameters(parameters, apiPath, std::string(), progress, std::move(completionBlock));
}

// Unlike a data call, this does not look for a stored answer first: each call with a valid request
// starts a new task, and the file goes to the path cachePathForRequest() gives.
std::shared_ptr<HttpTask> PLTorvaneService::startDownloadTaskWithParameters(
    const nlohmann::json& parameters, const std::string& apiPath, const std::string& HTTPMethod,
    std::shared_ptr<platform::Progress>* progress, PLServiceCompletion completionBlock) const {
  if (!completionBlock) return nullptr;
  const std::string method = HTTPMethod.empty() ? defaultHTTPMethod() : HTTPMethod;
  auto request = requestWithParameters(parameters, apiPath, method);
  if (!request) {
    completionBlock(nullptr, PLServiceResponse(), request.error());
    return nullptr;
  }
  auto task = taskWithRequest(*request, TaskCreation::Download, std::move(completionBlock), false);
  if (progress) *progress = task->downloadProgress();
  task->resume();
  return task;
}

// This path does not use taskWithRequest, so neither checkServerResponse nor the general handler
// sees the outcome, and the completion gets the task's own error. A changed rule in the pipeline
// has to be repeated here if resumed downloads are to follow it.
std::shared_ptr<HttpTask> PLTorvaneService::startDownloadTaskWithResumeData(
    const std::string& resumeData, std::shared_ptr<platform::Progress>* progress,
    PLServiceCompletion completionBlock) const {
  if (!completionBlock) return nullptr;
  // The request is recovered from the resume data because the destination is derived from it; if
  // it cannot be recovered, there is no destination.
  auto original = platform::HttpSession::requestFromResumeData(resumeData);
  const PLTorvaneService* service = this;
  auto destination = [service, original](const platform::HttpResponse&) -> std::optional<std::filesystem::path> {
    if (!original) return std::nullopt;
    auto path = service->cachePathForRequest(*original);
    if (path.empty() || !prepareDirectoryForFile(path)) return std::nullopt;
    return path;
  };
  auto done = [completionBlock = std::move(completionBlock)](const std::shared_ptr<HttpTask>& task,
                                                             const HttpTaskResult& result) {
    // Cancelling brings the caller no call at all, as in the pipeline, so whoever cancels must do
    // its own tidying up.
    if (result.error && result.error->isCancellation()) return;
    completionBlock(task, result.location ? PLServiceResponse(*result.location) : PLServiceResponse(), result.error);
  };
  auto task = sharedManager().downloadTaskWithResumeData(resumeData, std::move(destination), std::move(done));
  if (progress) *progress = task->downloadProgress();
  task->resume();
  return task;
}
