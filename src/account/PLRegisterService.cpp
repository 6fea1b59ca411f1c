#include "account/PLRegisterService.h"

PLRegisterService& PLRegisterService::klass() {
  static PLRegisterService instance;
  return instance;
}

std::shared_ptr<platform::HttpTask> PLRegisterService::registerWithMobile(const std::string& mobile,
                                                                          const std::string& password,
                                                                          const std::string& nickName,
                                                                          PLResultBlock<PLRegisterModel> resultBlock) {
  if (mobile.empty() || password.empty() || nickName.empty()) {
    if (resultBlock) resultBlock(nullptr, std::nullopt, placcount::argumentError("信息不能为空"));
    return nullptr;
  }
  nlohmann::json parameters = {{"password", password}, {"mobile", mobile}, {"nickname", nickName}, {"verify", 1}};
  return klass().startDataTaskWithParameters(
      buildParam(parameters), "mzvpartner.account.reg/1.0.0/post", PLCachePolicy::kNetworkOnly,
      [resultBlock = std::move(resultBlock)](const std::shared_ptr<platform::HttpTask>& task,
                                             const PLServiceResponse& response,
                                             const std::optional<platform::Error>& error) {
        if (!resultBlock) return;
        if (error) {
          resultBlock(task, std::nullopt, error);
          return;
        }
        auto model = platform::fromJson<PLRegisterModel>(placcount::responseObject(response));
        if (model) {
          resultBlock(task, *model, std::nullopt);
        } else {
          resultBlock(task, std::nullopt, model.error());
        }
      });
}
