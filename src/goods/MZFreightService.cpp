#include "goods/MZFreightService.h"

#include "platform/foundation/Log.h"
#include "service/PLServiceReply.h"

MZFreightService& MZFreightService::klass() {
  static MZFreightService instance;
  return instance;
}

platform::Result<MZFreightService::Templates> MZFreightService::templatesFromReply(const nlohmann::json& reply) {
  const auto& list = PLServiceReply::at(reply, {"response", "list"});
  auto templates = !list.is_null() ? platform::fromJsonArray<MZFreightModel>(list)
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
