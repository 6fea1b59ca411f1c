/*
 * Fetches the freight templates through the one shared service instance and maps the reply with
 * templatesFromReply, so the completion receives either shared models or a single error.
 */
#include "goods/MZFreightService.h"

#include "service/PLServiceReply.h"

MZFreightService& MZFreightService::klass() {
  static MZFreightService instance;
  return instance;
}

platform::Result<MZFreightService::Templates> MZFreightService::templatesFromReply(const nlohmann::json& reply) {
  auto templates = platform::fromJsonArray<MZFreightModel>(PLServiceReply::at(reply, {"response", "list"}));
  if (!templates) return platform::Error(templates.error()).addContext("freight templates");
  Templates out;
  // Moves each mapped entry into its own shared object, keeping the reply's order.
  for (auto& entry : *templates) out.push_back(std::make_shared<MZFreightModel>(std::move(entry)));
  return out;
}

std::shared_ptr<platform::HttpTask> MZFreightService::getFreightTemplatesWithCompletionBlock(Completion completion) {
  return klass().call<Templates>(kTemplates, nlohmann::json::object(), templatesFromReply, std::move(completion));
}
