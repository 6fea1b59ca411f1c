#include "customers/MZCustomerSettingService.h"

MZCustomerSettingService& MZCustomerSettingService::klass() {
  static MZCustomerSettingService instance;
  return instance;
}

platform::Result<MZCustomerSettingService::Tags> MZCustomerSettingService::tagsFromReply(const nlohmann::json& reply) {
  static const nlohmann::json none;
  const nlohmann::json* list = &none;
  if (reply.is_object()) {
    if (auto response = reply.find("response"); response != reply.end() && response->is_object()) {
      if (auto found = response->find("tags"); found != response->end()) list = &*found;
    }
  }
  auto tags = platform::fromJsonArray<MZCustomerTagModel>(*list);
  if (!tags) return platform::Error(tags.error()).addContext("customer tags");
  return tags;
}

std::shared_ptr<platform::HttpTask> MZCustomerSettingService::getTagRulesWithResult(Completion result) {
  return klass().startDataTaskWithParameters(
      nlohmann::json::object(), kTagsPath, PLCachePolicy::kNetworkOnly,
      [result = std::move(result)](const std::shared_ptr<platform::HttpTask>&, const PLServiceResponse& response,
                                   const std::optional<platform::Error>& error) {
        if (!result) return;
        if (error) {
          result(*error);
          return;
        }
        static const nlohmann::json none;
        result(tagsFromReply(response.object() ? *response.object() : none));
      });
}
