#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Completion.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpSession.h"
#include "platform/net/JsonReplyDecoder.h"
#include "platform/net/MultipartForm.h"
#include "platform/net/Progress.h"
#include "service/PLCachedCompletion.h"
#include "service/PLResultCompletion.h"
#include "service/PLServiceResponse.h"
#include "service/PLTorvaneCache.h"

// (task or nothing, reply or cache record or file or nothing, error or nothing), on the main loop.
// The completion may take the reply (PLServiceResponse::takeForReader); nobody reads it after.
using PLServiceCompletion =
    std::function<void(const std::shared_ptr<platform::HttpTask>& task, PLServiceResponse&& response,
                       const std::optional<platform::Error>& error)>;
using PLMultipartBodyBlock = std::function<void(platform::MultipartForm& formData)>;
// Runs after the reply check for every reply; false keeps the caller's completion from running.
using PLGeneralErrorHandler =
    std::function<bool(const std::shared_ptr<platform::HttpTask>& task, const PLServiceResponse& response,
                       const std::optional<platform::Error>& error)>;
using PLCacheTransform = std::function<platform::Result<std::string>(const std::string& bytes)>;

// The cache policy of a data task, a set of bits.
using PLTorvaneCachePolicy = std::uint64_t;
namespace PLCachePolicy {
inline constexpr PLTorvaneCachePolicy kNetworkOnly = 0;
inline constexpr PLTorvaneCachePolicy kDeliverAnyStored = 1;
inline constexpr PLTorvaneCachePolicy kDeliverUnexpiredStored = 2;
inline constexpr PLTorvaneCachePolicy kStoreReply = 4;
inline constexpr PLTorvaneCachePolicy kNoNetwork = 8;
}  // namespace PLCachePolicy

// One operation of a service: its path below the base URL and, when it differs from the service's
// default, its HTTP method. Declared once per operation as a named constant.
struct PLServiceEndpoint {
  std::string_view path;
  std::string_view method{};
};

// Reads a checked reply into the operation's result; a pure function, tested on fixture replies.
template <class T>
using PLReplyMapper = std::function<platform::Result<T>(const nlohmann::json& reply)>;

// Reads a reply's long list into T row by row as the reply is decoded (`PLTorvaneService::call`).
// One reader serves one call: `begin` and `row` run on the decoding thread, `finish` after them on
// the main loop, only for a reply that passed the reply check.
template <class T>
class PLListReplyReader {
 public:
  virtual ~PLListReplyReader() = default;
  // Object keys from the reply's root to the list.
  virtual std::vector<std::string> listPath() const = 0;
  // A list begins at the path; rows read before it are no longer the list (a repeated key).
  virtual void begin() = 0;
  virtual void row(nlohmann::json&& row) = 0;
  // A long list's rows read in runs on several threads (platform::JsonListRun): the reader of the
  // `count` rows from row `first` on, sharing nothing with this one; nothing reads every row through
  // `row`.
  virtual std::unique_ptr<platform::JsonListRun> run(std::size_t /*first*/, std::size_t /*count*/) { return nullptr; }
  // A run back, in the list's order, as if its rows had come through `row`.
  virtual void join(std::unique_ptr<platform::JsonListRun> /*run*/) {}
  // What the reader reads of each row: the rest is dropped as the reply is parsed, never built.
  // Nothing: each row whole.
  virtual std::shared_ptr<const platform::JsonShape> rowShape() const { return nullptr; }
  // The answer from the rows read and the rest of the reply, whose list is left empty there.
  virtual platform::Result<T> finish(const nlohmann::json& reply) = 0;
};

// Where the decoder hands a reply's list for `reader`: the one wiring of a reader to the parse.
template <class T>
std::shared_ptr<platform::JsonListSink> PLListReplySink(const std::shared_ptr<PLListReplyReader<T>>& reader) {
  auto sink = std::make_shared<platform::JsonListSink>();
  sink->path = reader->listPath();
  sink->begin = [reader] { reader->begin(); };
  sink->element = [reader](nlohmann::json&& row) { reader->row(std::move(row)); };
  sink->run = [reader](std::size_t first, std::size_t count) { return reader->run(first, count); };
  sink->join = [reader](std::unique_ptr<platform::JsonListRun> run) { reader->join(std::move(run)); };
  sink->rows = reader->rowShape();
  return sink;
}

// A hook every concrete service must override was left alone: a programming fault.
class PLNeedsOverriding : public std::logic_error {
 public:
  explicit PLNeedsOverriding(const std::string& operation)
      : std::logic_error("Method " + operation + " must be overrided to provide concrete implementaion.") {}
  static constexpr const char* kName = "Needs Overriding";
};

// The request base of every HTTP service. A service class is a subclass whose one shared instance
// (klass()) carries the class-level hooks as virtual members; the operations run on the instance
// they are called on, so a subclass's hooks take effect in every inherited operation.
class PLTorvaneService {
 public:
  static PLTorvaneService& klass();
  PLTorvaneService() = default;
  virtual ~PLTorvaneService() = default;
  PLTorvaneService(const PLTorvaneService&) = delete;
  PLTorvaneService& operator=(const PLTorvaneService&) = delete;

  // ---- Class-level hooks ----
  virtual std::string baseURL() const;
  virtual std::string token() const;
  virtual std::string tokenParameterKey() const { return "access_token"; }
  virtual bool needsToken() const { return true; }
  virtual std::string parameterMethod() const { return {}; }
  virtual nlohmann::json basicParameters() const;
  virtual std::string defaultHTTPMethod() const { return "POST"; }
  virtual std::string defaultApiPath() const { return {}; }
  virtual double timeOutInterval() const { return 30; }
  virtual platform::JsonReplyDecoder responseSerializer() const { return {}; }
  virtual PLGeneralErrorHandler generalErrorHandlingBlock() const { return nullptr; }
  virtual std::optional<platform::Error> checkServerResponse(const PLServiceResponse& response,
                                                             const std::shared_ptr<platform::HttpTask>& task) const;
  virtual bool shouldCacheResponse(const nlohmann::json& response,
                                   const std::shared_ptr<platform::HttpTask>& task) const;
  // The error a typed call of this class answers with when it fails before its mapper runs (the
  // request, the transfer, the status, the reply check); the failure as it came by default.
  virtual platform::Error callError(platform::Error error) const { return error; }
  // Reply cache configuration.
  virtual std::filesystem::path serviceCacheDirectory() const;
  // Folder levels below the common root; none by default.
  virtual std::optional<std::vector<std::string>> cacheRootFolder() const { return std::nullopt; }
  virtual std::vector<std::string> primaryParameterKeys() const { return {}; }
  virtual double cacheExpirationTime(const PLTorvaneCache& record) const;
  virtual PLCacheTransform encryptionBlock() const { return nullptr; }
  virtual PLCacheTransform decryptionBlock() const { return nullptr; }
  static std::string md5(const std::string& text);

  // ---- Data tasks ----
  std::shared_ptr<platform::HttpTask> startDataTaskWithParameters(const nlohmann::json& parameters,
                                                                  PLServiceCompletion completionBlock) const;
  std::shared_ptr<platform::HttpTask> startDataTaskWithParameters(const nlohmann::json& parameters,
                                                                  const std::string& apiPath,
                                                                  PLTorvaneCachePolicy cachePolicy,
                                                                  PLServiceCompletion completionBlock) const;
  std::shared_ptr<platform::HttpTask> startDataTaskWithParameters(const nlohmann::json& parameters,
                                                                  const std::string& apiPath,
                                                                  const std::string& HTTPMethod,
                                                                  PLTorvaneCachePolicy cachePolicy,
                                                                  PLServiceCompletion completionBlock) const;

  // ---- Typed calls ----
  // The one road of a service operation: the reply check, the token check and the cache policy as
  // for a data task, then `mapper` on the reply. The completion runs once: synchronously for a
  // request that cannot be built, else on the main loop; a cancelled task drops it silently.
  // With kNoNetwork the stored reply is the completion's answer (an error when nothing is stored).
  template <class T>
  std::shared_ptr<platform::HttpTask> call(const PLServiceEndpoint& endpoint, const nlohmann::json& parameters,
                                           PLReplyMapper<T> mapper, PLResultCompletion<T> completion,
                                           PLTorvaneCachePolicy cachePolicy = PLCachePolicy::kNetworkOnly) const {
    return call<T>(endpoint, parameters, std::move(mapper), PLCachedCompletion<T>(std::move(completion)), cachePolicy);
  }
  // The same road for a policy that delivers the stored reply and then asks the server: the stored
  // one, mapped (an error when nothing is stored), goes to `completion.stored` first.
  template <class T>
  std::shared_ptr<platform::HttpTask> call(const PLServiceEndpoint& endpoint, const nlohmann::json& parameters,
                                           PLReplyMapper<T> mapper, PLCachedCompletion<T> completion,
                                           PLTorvaneCachePolicy cachePolicy) const {
    auto map = [mapper = std::move(mapper)](platform::Result<nlohmann::json> reply) -> platform::Result<T> {
      if (!reply) return std::move(reply).error();
      return mapper(*reply);
    };
    CallHandlers handlers;
    const auto& server = completion.server();
    handlers.answer = [map, server](platform::Result<nlohmann::json> reply) { server(map(std::move(reply))); };
    handlers.drop = [server] { server.abandon(); };
    if (completion.hearsStored()) {
      handlers.stored = [map, completion](platform::Result<nlohmann::json> reply) {
        completion.stored(map(std::move(reply)));
      };
    }
    return startCall(endpoint, parameters, cachePolicy, std::move(handlers));
  }
  // The same road for a reply whose long list is read row by row while the reply is decoded, off
  // the main loop, so the list never stands as one tree and the main loop gets the rows ready
  // (never cached). The reader's `row` runs on the decoding thread; its `finish`, on the main loop
  // after the reply check, reads the rest of the reply (the list there left empty) into the answer.
  template <class T>
  std::shared_ptr<platform::HttpTask> call(const PLServiceEndpoint& endpoint, const nlohmann::json& parameters,
                                           std::shared_ptr<PLListReplyReader<T>> reader,
                                           PLResultCompletion<T> completion) const {
    CallHandlers handlers;
    handlers.answer = [reader, completion](platform::Result<nlohmann::json> reply) {
      if (!reply) return completion(std::move(reply).error());
      completion(reader->finish(*reply));
    };
    handlers.drop = [completion] { completion.abandon(); };
    handlers.listSink = PLListReplySink(reader);
    return startCall(endpoint, parameters, PLCachePolicy::kNetworkOnly, std::move(handlers));
  }
  // The same road for a multipart upload (never cached): the parameters as fields, then the parts
  // `body` adds.
  template <class T>
  std::shared_ptr<platform::HttpTask> upload(const PLServiceEndpoint& endpoint, const nlohmann::json& parameters,
                                             PLMultipartBodyBlock body, std::shared_ptr<platform::Progress>* progress,
                                             PLReplyMapper<T> mapper, PLResultCompletion<T> completion) const {
    CallHandlers handlers;
    handlers.answer = [mapper = std::move(mapper), completion](platform::Result<nlohmann::json> reply) {
      if (!reply) return completion(std::move(reply).error());
      completion(mapper(*reply));
    };
    handlers.drop = [completion] { completion.abandon(); };
    handlers.body = std::move(body);
    handlers.progress = progress;
    return startCall(endpoint, parameters, PLCachePolicy::kNetworkOnly, std::move(handlers));
  }

  // ---- Upload tasks (never cached) ----
  // A multipart form: the parameters as fields, then the parts `constructingBodyWithBlock` adds;
  // always sent with POST.
  std::shared_ptr<platform::HttpTask> startUploadTaskWithParameters(const nlohmann::json& parameters,
                                                                    PLMultipartBodyBlock constructingBodyWithBlock,
                                                                    std::shared_ptr<platform::Progress>* progress,
                                                                    PLServiceCompletion completionBlock) const;
  std::shared_ptr<platform::HttpTask> startUploadTaskWithParameters(const nlohmann::json& parameters,
                                                                    const std::string& apiPath,
                                                                    PLMultipartBodyBlock constructingBodyWithBlock,
                                                                    std::shared_ptr<platform::Progress>* progress,
                                                                    PLServiceCompletion completionBlock) const;
  std::shared_ptr<platform::HttpTask> startUploadTaskWithParameters(const nlohmann::json& parameters,
                                                                    const std::string& apiPath,
                                                                    const std::string& HTTPMethod,
                                                                    PLMultipartBodyBlock constructingBodyWithBlock,
                                                                    std::shared_ptr<platform::Progress>* progress,
                                                                    PLServiceCompletion completionBlock) const;
  // The bytes are the body; parameters travel only where the method puts them into the URL.
  std::shared_ptr<platform::HttpTask> startUploadTaskWithParametersFromData(
      const nlohmann::json& parameters, const std::optional<std::string>& fromData,
      std::shared_ptr<platform::Progress>* progress, PLServiceCompletion completionBlock) const;
  std::shared_ptr<platform::HttpTask> startUploadTaskWithParametersFromData(
      const nlohmann::json& parameters, const std::string& apiPath, const std::optional<std::string>& fromData,
      std::shared_ptr<platform::Progress>* progress, PLServiceCompletion completionBlock) const;
  std::shared_ptr<platform::HttpTask> startUploadTaskWithParametersFromData(
      const nlohmann::json& parameters, const std::string& apiPath, const std::string& HTTPMethod,
      const std::optional<std::string>& fromData, std::shared_ptr<platform::Progress>* progress,
      PLServiceCompletion completionBlock) const;
  // The file's contents are the body.
  std::shared_ptr<platform::HttpTask> startUploadTaskWithParametersFromFile(
      const nlohmann::json& parameters, const std::optional<std::filesystem::path>& fromFile,
      std::shared_ptr<platform::Progress>* progress, PLServiceCompletion completionBlock) const;
  std::shared_ptr<platform::HttpTask> startUploadTaskWithParametersFromFile(
      const nlohmann::json& parameters, const std::string& apiPath,
      const std::optional<std::filesystem::path>& fromFile, std::shared_ptr<platform::Progress>* progress,
      PLServiceCompletion completionBlock) const;
  std::shared_ptr<platform::HttpTask> startUploadTaskWithParametersFromFile(
      const nlohmann::json& parameters, const std::string& apiPath, const std::string& HTTPMethod,
      const std::optional<std::filesystem::path>& fromFile, std::shared_ptr<platform::Progress>* progress,
      PLServiceCompletion completionBlock) const;

  // ---- Download tasks: the file is saved at the request's cache path ----
  std::shared_ptr<platform::HttpTask> startDownloadTaskWithParameters(const nlohmann::json& parameters,
                                                                      std::shared_ptr<platform::Progress>* progress,
                                                                      PLServiceCompletion completionBlock) const;
  std::shared_ptr<platform::HttpTask> startDownloadTaskWithParameters(const nlohmann::json& parameters,
                                                                      const std::string& apiPath,
                                                                      std::shared_ptr<platform::Progress>* progress,
                                                                      PLServiceCompletion completionBlock) const;
  std::shared_ptr<platform::HttpTask> startDownloadTaskWithParameters(const nlohmann::json& parameters,
                                                                      const std::string& apiPath,
                                                                      const std::string& HTTPMethod,
                                                                      std::shared_ptr<platform::Progress>* progress,
                                                                      PLServiceCompletion completionBlock) const;
  // Neither the reply check nor the general error handler runs for a resumed download.
  std::shared_ptr<platform::HttpTask> startDownloadTaskWithResumeData(const std::string& resumeData,
                                                                      std::shared_ptr<platform::Progress>* progress,
                                                                      PLServiceCompletion completionBlock) const;

  // ---- Request builders ----
  platform::Result<platform::HttpRequest> requestWithParameters(const nlohmann::json& parameters) const;
  platform::Result<platform::HttpRequest> requestWithParameters(const nlohmann::json& parameters,
                                                                const std::string& HTTPMethod) const;
  platform::Result<platform::HttpRequest> requestWithParameters(
      const nlohmann::json& parameters, const std::string& HTTPMethod,
      const PLMultipartBodyBlock& constructingBodyWithBlock) const;
  platform::Result<platform::HttpRequest> requestWithParameters(const nlohmann::json& parameters,
                                                                const std::string& apiPath,
                                                                const std::string& HTTPMethod) const;
  platform::Result<platform::HttpRequest> requestWithParameters(
      const nlohmann::json& parameters, const std::string& apiPath, const std::string& HTTPMethod,
      const PLMultipartBodyBlock& constructingBodyWithBlock) const;

  // ---- Others ----
  platform::HttpSession& sharedManager() const;
  static bool isDownloadTask(const std::shared_ptr<platform::HttpTask>& task);

  // ---- Reply cache ----
  std::filesystem::path cachePathForRequest(const platform::HttpRequest& request) const;
  std::shared_ptr<PLTorvaneCache> cacheForRequest(const platform::HttpRequest& request) const;
  std::optional<std::string> cachedDataForRequest(const platform::HttpRequest& request) const;
  std::optional<nlohmann::json> cachedResponseForRequest(const platform::HttpRequest& request) const;
  // What the pipeline stores (after the class's reply check passed): a non-empty object without
  // "error_response" whose "response", when it has one, is an object or a list.
  static bool isCacheableReply(const nlohmann::json& reply);
  platform::Result<void> cacheResponse(const nlohmann::json& response, const platform::HttpRequest& request) const;
  platform::Result<void> cacheData(const std::string& data, const platform::HttpRequest& request) const;
  static platform::Result<void> prepareDirectoryForFile(const std::filesystem::path& file);
  static std::map<std::string, std::string> dictionaryFromQuery(std::string_view query);
  std::uintmax_t sizeOfAllCaches() const;
  static std::uintmax_t directorySize(const std::filesystem::path& folder, bool recursive);
  platform::Result<void> clearCaches() const;

 protected:
  enum class TaskCreation { Data, Upload, Download };
  // Creates the task on the shared session with the completion pipeline; unstarted.
  std::shared_ptr<platform::HttpTask> taskWithRequest(const platform::HttpRequest& request, TaskCreation creation,
                                                      PLServiceCompletion completionBlock, bool cacheResponse) const;

 private:
  struct CallHandlers {
    std::function<void(platform::Result<nlohmann::json>)> answer;
    std::function<void(platform::Result<nlohmann::json>)> stored;
    // Runs when the call ends without an answer on purpose (a cancel, a general handler's stop).
    std::function<void()> drop;
    PLMultipartBodyBlock body;
    std::shared_ptr<platform::Progress>* progress = nullptr;
    // The list the reply's decoder hands over row by row, when the call reads one so.
    std::shared_ptr<const platform::JsonListSink> listSink;
  };
  std::shared_ptr<platform::HttpTask> startCall(const PLServiceEndpoint& endpoint, const nlohmann::json& parameters,
                                                PLTorvaneCachePolicy cachePolicy, CallHandlers handlers) const;
  // Stored bytes (decrypted) and the file's attributes, read with one open and one stat.
  struct StoredReply {
    std::string bytes;
    PLTorvaneCache::Attributes attributes;
  };
  std::optional<StoredReply> storedFileForPath(const std::filesystem::path& path) const;
  // The stored reply when the bytes hold one; a damaged file is removed and reads as a miss.
  std::optional<StoredReply> storedReplyForRequest(const platform::HttpRequest& request) const;
  // The bytes a reply is stored as: its JSON text, after the encryption hook.
  platform::Result<std::string> storedBytes(const nlohmann::json& response) const;
  // The pipeline's store: bytes and path made here, the file written on the reply cache's own
  // queue; failures are logged.
  void storeReplyInBackground(std::shared_ptr<const nlohmann::json> response,
                              const platform::HttpRequest& request) const;
  std::filesystem::path cacheRootPath() const;
  // What the class's hooks say about cache paths, so a path can be worked out on another thread.
  struct CachePathRule {
    std::string root;
    std::string tokenKey;
    std::vector<std::string> primaryKeys;
  };
  CachePathRule cachePathRule() const;
  static std::filesystem::path cachePathFor(const CachePathRule& rule, std::string_view url, std::string_view body,
                                            bool bodyIsForm);
};
