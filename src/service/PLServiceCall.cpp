#include "service/PLServiceError.h"
#include "service/PLTorvaneService.h"

namespace {

platform::Error nothingStored() {
  return platform::Error(platform::Error::kURLDomain, PLServiceError::kNoStoredReply,
                         PLServiceError::kServerRequestErrorText);
}

}  // namespace

std::shared_ptr<platform::HttpTask> PLTorvaneService::startCall(const PLServiceEndpoint& endpoint,
                                                                const nlohmann::json& parameters,
                                                                PLTorvaneCachePolicy cachePolicy,
                                                                CallHandlers handlers) const {
  handlers.answer = [this, answer = std::move(handlers.answer)](platform::Result<nlohmann::json> reply) {
    if (!reply) return answer(callError(std::move(reply).error()));
    answer(std::move(reply));
  };
  // However the call ends, an unanswered one is dropped, never reported lost: the HTTP task
  // reports its own losses, and the pipeline's silences (a cancel, a general handler's stop) are
  // deliberate.
  std::shared_ptr<void> dropWhenDone(nullptr, [drop = handlers.drop](void*) {
    if (drop) drop();
  });
  const std::string method = endpoint.method.empty() ? defaultHTTPMethod() : std::string(endpoint.method);
  auto deliver = [answer = handlers.answer, dropWhenDone](const std::shared_ptr<platform::HttpTask>&,
                                                          PLServiceResponse&& response,
                                                          const std::optional<platform::Error>& error) {
    if (error) return answer(*error);
    // The reply's tree is moved to the answer, not copied, unless the reply cache's writer shares it.
    answer(response.takeForReader());
  };
  if (handlers.body) {
    return startUploadTaskWithParameters(parameters, std::string(endpoint.path), method, std::move(handlers.body),
                                         handlers.progress, std::move(deliver));
  }
  auto request = requestWithParameters(parameters, std::string(endpoint.path), method);
  if (!request) {
    handlers.answer(request.error());
    return nullptr;
  }
  if (cachePolicy & (PLCachePolicy::kDeliverAnyStored | PLCachePolicy::kDeliverUnexpiredStored)) {
    auto record = cacheForRequest(*request);
    if ((cachePolicy & PLCachePolicy::kDeliverUnexpiredStored) && record &&
        record->cacheTime() > cacheExpirationTime(*record)) {
      record = nullptr;
    }
    platform::Result<nlohmann::json> storedReply = nothingStored();
    if (record) {
      if (auto dictionary = record->cacheDictionary()) storedReply = std::move(*dictionary);
    }
    if (cachePolicy & PLCachePolicy::kNoNetwork) {
      handlers.answer(std::move(storedReply));
      return nullptr;
    }
    if (handlers.stored) handlers.stored(std::move(storedReply));
  }
  if (cachePolicy & PLCachePolicy::kNoNetwork) {
    handlers.answer(nothingStored());
    return nullptr;
  }
  auto task = taskWithRequest(*request, TaskCreation::Data, std::move(deliver),
                              (cachePolicy & PLCachePolicy::kStoreReply) != 0);
  if (task && handlers.listSink) {
    // The class's own decoding, with the list read as the reply is parsed.
    auto decoder = responseSerializer();
    decoder.listSink = handlers.listSink;
    task->setDecoder(std::move(decoder));
  }
  if (task) task->resume();
  return task;
}
