#include "chat/MZChatServiceSupport.h"

#include "service/PLTorvaneService.h"

namespace MZChatServiceSupport {

namespace {

std::shared_ptr<platform::HttpTask> start(const MZBaseService& service, const std::string& path, const std::string& method,
                                          const nlohmann::json& parameters, Reply reply) {
  return service.startDataTaskWithParameters(
      parameters, path, method, PLCachePolicy::kNetworkOnly,
      [reply = std::move(reply)](const std::shared_ptr<platform::HttpTask>&, const PLServiceResponse& response,
                                 const std::optional<platform::Error>& error) { reply(response.object(), error); });
}

}  // namespace

std::shared_ptr<platform::HttpTask> get(const MZBaseService& service, const std::string& path, const nlohmann::json& parameters,
                                        Reply reply) {
  return start(service, path, "GET", parameters, std::move(reply));
}

std::shared_ptr<platform::HttpTask> post(const MZBaseService& service, const std::string& path, const nlohmann::json& parameters,
                                         Reply reply) {
  return start(service, path, "POST", parameters, std::move(reply));
}

bool isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

}  // namespace MZChatServiceSupport
