#include "account/PLModifyPasswordService.h"

PLModifyPasswordService& PLModifyPasswordService::klass() {
  static PLModifyPasswordService instance;
  return instance;
}

std::shared_ptr<platform::HttpTask> PLModifyPasswordService::modifyPasswordWithOldPassword(
    const std::string& oldPassword, const std::string& newPassword, PLJsonResultBlock resultBlock) {
  if (oldPassword.empty() || newPassword.empty()) {
    if (resultBlock) resultBlock(nullptr, nullptr, placcount::argumentError("密码不能为空"));
    return nullptr;
  }
  return klass().startDataTaskWithParameters(
      {{"old_password", oldPassword}, {"new_password", newPassword}}, "mzvpartner.account.password/1.0.0/update",
      PLCachePolicy::kNetworkOnly,
      [resultBlock = std::move(resultBlock)](const std::shared_ptr<platform::HttpTask>& task,
                                             const PLServiceResponse& response,
                                             const std::optional<platform::Error>& error) {
        if (resultBlock) resultBlock(task, placcount::replyObject(response), error);
      });
}
