#include "customers/MZUserLevelService.h"

#include "service/PLServiceReply.h"

MZUserLevelService& MZUserLevelService::klass() {
  static MZUserLevelService instance;
  return instance;
}

platform::Result<MZUserLevelService::Levels> MZUserLevelService::levelsFromReply(const nlohmann::json& reply) {
  auto levels = platform::fromJsonArray<MZTeamRuleModel>(PLServiceReply::at(reply, {"response", "membercards"}));
  if (!levels) return platform::Error(levels.error()).addContext("user levels");
  return levels;
}

std::shared_ptr<platform::HttpTask> MZUserLevelService::getTeamInfoWithPage(std::int64_t page, bool needCache,
                                                                           Completion resultBlock) {
  const nlohmann::json parameters = {{"page_no", page}, {"page_size", 20}, {"order", "asc"}, {"order_by", "list_order"}};
  return klass().call<Levels>(kLevels, parameters, levelsFromReply, std::move(resultBlock),
                              needCache ? PLCachePolicy::kStoreReply : PLCachePolicy::kNetworkOnly);
}
