#include "customers/MZCustomerSettingService.h"

#include "service/PLServiceReply.h"

MZCustomerSettingService& MZCustomerSettingService::klass() {
  static MZCustomerSettingService instance;
  return instance;
}

platform::Result<MZCustomerSettingService::Tags> MZCustomerSettingService::tagsFromReply(const nlohmann::json& reply) {
  auto tags = platform::fromJsonArray<MZCustomerTagModel>(PLServiceReply::at(reply, {"response", "tags"}));
  if (!tags) return platform::Error(tags.error()).addContext("customer tags");
  return tags;
}

std::shared_ptr<platform::HttpTask> MZCustomerSettingService::getTagRulesWithResult(Completion result) {
  return klass().call<Tags>(kTags, nlohmann::json::object(), tagsFromReply, std::move(result));
}
