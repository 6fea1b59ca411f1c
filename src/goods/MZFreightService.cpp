#include "goods/MZFreightService.h"

#include "platform/foundation/Log.h"

MZFreightService& MZFreightService::klass() {
  static MZFreightService instance;
  return instance;
}

platform::Result<MZFreightService::Templates> MZFreightService::templatesFromReply(const nlohmann::json& reply) {
  const nlohmann::json* list = nullptr;
  if (reply.is_object()) {
    if (auto response = reply.find("response"); response != reply.end() && response->is_object()) {
      if (auto found = response->find("list"); found != response->end()) list = &*found;
    }
  }
  auto templates = list ? platform::fromJsonArray<MZFreightModel>(*list)
                        : platform::Result<std::vector<MZFreightModel>>(platform::Error(
                              platform::kJsonMappingDomain, platform::kJsonMissingKey, "list is missing"));
  if (!templates) {
    platform::logError("freight templates unreadable: " + templates.error().describe());
    return Templates{};
  }
  Templates out;
  for (auto& entry : *templates) out.push_back(std::make_shared<MZFreightModel>(std::move(entry)));
  return out;
}

std::shared_ptr<platform::HttpTask> MZFreightService::getFreightTemplatesWithCompletionBlock(Completion completion) {
  return klass().call<Templates>(kTemplates, nlohmann::json::object(), templatesFromReply, std::move(completion));
}
