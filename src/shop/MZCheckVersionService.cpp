#include "shop/MZCheckVersionService.h"

#include "platform/foundation/Bundle.h"
#include "service/PLServiceReply.h"

MZCheckVersionService& MZCheckVersionService::klass() {
  static MZCheckVersionService instance;
  return instance;
}

platform::Result<std::optional<MZUpgradeModel>> MZCheckVersionService::upgradeFromReply(const nlohmann::json& reply) {
  const nlohmann::json& response = PLServiceReply::at(reply, {"response"});
  if (!response.is_object()) return std::optional<MZUpgradeModel>();
  MZ_TRY(auto model, PLServiceReply::model<MZUpgradeModel>(response, "version check"));
  return std::optional<MZUpgradeModel>(std::move(model));
}

std::shared_ptr<platform::HttpTask> MZCheckVersionService::checkeVersionWithBlock(
    PLResultCompletion<std::optional<MZUpgradeModel>> completion) {
  const auto parameters = buildParam({{"version", platform::Bundle::main().shortVersion}, {"type", "ios"}});
  return klass().call<std::optional<MZUpgradeModel>>(kValid, parameters, upgradeFromReply, std::move(completion));
}
