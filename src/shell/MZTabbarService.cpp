/*
 * Asks the gateway for the main tabs' marks with an empty parameter object and passes the mapped
 * reply to the completion.
 */
#include "shell/MZTabbarService.h"

#include "platform/foundation/Log.h"
#include "service/PLServiceReply.h"

MZTabbarService& MZTabbarService::klass() {
  static MZTabbarService instance;
  return instance;
}

platform::Result<std::optional<MZMenuStampModel>> MZTabbarService::menuStampFromReply(const nlohmann::json& reply) {
  auto stamps = PLServiceReply::model<MZMenuStampModel>(PLServiceReply::at(reply, {"response"}), "menu stamps");
  if (!stamps) {
    platform::logWarning(stamps.error().describe());
    // A success holding an empty optional, so a caller has to check for the model even when there
    // is no error.
    return std::optional<MZMenuStampModel>();
  }
  return std::optional<MZMenuStampModel>(std::move(*stamps));
}

std::shared_ptr<platform::HttpTask> MZTabbarService::getMenuStampModelWithBlock(
    PLResultCompletion<std::optional<MZMenuStampModel>> completion) {
  return klass().call<std::optional<MZMenuStampModel>>(kMenuStamp, nlohmann::json::object(), menuStampFromReply,
                                                       std::move(completion));
}
