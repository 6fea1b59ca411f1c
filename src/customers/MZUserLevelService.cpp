#include "customers/MZUserLevelService.h"

MZUserLevelService& MZUserLevelService::klass() {
  static MZUserLevelService instance;
  return instance;
}

platform::Result<MZUserLevelService::Levels> MZUserLevelService::levelsFromReply(const nlohmann::json& reply) {
  static const nlohmann::json none;
  const nlohmann::json* list = &none;
  if (reply.is_object()) {
    if (auto response = reply.find("response"); response != reply.end() && response->is_object()) {
      if (auto found = response->find("membercards"); found != response->end()) list = &*found;
    }
  }
  auto levels = platform::fromJsonArray<MZTeamRuleModel>(*list);
  if (!levels) return platform::Error(levels.error()).addContext("user levels");
  return levels;
}

std::shared_ptr<platform::HttpTask> MZUserLevelService::getTeamInfoWithPage(std::int64_t page, bool needCache,
                                                                           Completion resultBlock) {
  const nlohmann::json parameters = {{"page_no", page}, {"page_size", 20}, {"order", "asc"}, {"order_by", "list_order"}};
  return klass().startDataTaskWithParameters(
      parameters, kLevelsPath, needCache ? PLCachePolicy::kStoreReply : PLCachePolicy::kNetworkOnly,
      [resultBlock = std::move(resultBlock)](const std::shared_ptr<platform::HttpTask>&, const PLServiceResponse& response,
                                             const std::optional<platform::Error>& error) {
        if (!resultBlock) return;
        if (error) {
          resultBlock(*error);
          return;
        }
        static const nlohmann::json none;
        resultBlock(levelsFromReply(response.object() ? *response.object() : none));
      });
}
