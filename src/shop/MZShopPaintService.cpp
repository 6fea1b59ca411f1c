#include "shop/MZShopPaintService.h"

#include "platform/ui/Application.h"
#include "service/PLCompletionStep.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

MZShopPaintService& MZShopPaintService::klass() {
  static MZShopPaintService instance;
  return instance;
}

platform::Result<bool> MZShopPaintService::isInitFromReply(const nlohmann::json& reply) {
  const nlohmann::json& flag = PLServiceReply::at(reply, {"response", "is_init"});
  if (flag.is_boolean()) return flag.get<bool>();
  return PLServiceError::integerValue(flag).value_or(0) != 0;
}

std::shared_ptr<platform::HttpTask> MZShopPaintService::getShopSolutionStateWithResult(
    PLResultCompletion<bool> completion) {
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  return klass().call<bool>(kState, nlohmann::json::object(), isInitFromReply,
                            PLCompletionStep<bool>(std::move(completion), "shop set-up state",
                                                   [](platform::Result<bool> isInit, const PLResultCompletion<bool>& next) {
                                                     platform::Application::shared().setNetworkActivityIndicatorVisible(false);
                                                     next(std::move(isInit));
                                                   }));
}
