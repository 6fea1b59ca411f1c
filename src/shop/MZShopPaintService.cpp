#include "shop/MZShopPaintService.h"

#include "platform/ui/Application.h"
#include "service/PLServiceError.h"

MZShopPaintService& MZShopPaintService::klass() {
  static MZShopPaintService instance;
  return instance;
}

bool MZShopPaintService::isInitFromReply(const nlohmann::json& reply) {
  if (!reply.is_object()) return false;
  auto response = reply.find("response");
  if (response == reply.end() || !response->is_object()) return false;
  auto flag = response->find("is_init");
  if (flag == response->end()) return false;
  if (flag->is_boolean()) return flag->get<bool>();
  return PLServiceError::integerValue(*flag).value_or(0) != 0;
}

std::shared_ptr<platform::HttpTask> MZShopPaintService::getShopSolutionStateWithResult(StateBlock result) {
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  return klass().startDataTaskWithParameters(
      nlohmann::json::object(), "mzv.shop.solution/1.0.0/state", PLCachePolicy::kNetworkOnly,
      [result = std::move(result)](const std::shared_ptr<platform::HttpTask>&, const PLServiceResponse& response,
                                   const std::optional<platform::Error>& error) {
        platform::Application::shared().setNetworkActivityIndicatorVisible(false);
        if (!result) return;
        if (error) {
          result(false, error);
          return;
        }
        static const nlohmann::json none;
        result(isInitFromReply(response.object() ? *response.object() : none), std::nullopt);
      });
}
