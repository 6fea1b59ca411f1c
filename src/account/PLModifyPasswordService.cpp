/*
 * Sends the old and new password through the token entry and passes back the whole reply. If
 * either is empty, the completion gets an argument error and no request is made; equal passwords
 * are not refused here.
 */
#include "account/PLModifyPasswordService.h"

#include "service/PLServiceReply.h"

PLModifyPasswordService& PLModifyPasswordService::klass() {
  static PLModifyPasswordService instance;
  return instance;
}

std::shared_ptr<platform::HttpTask> PLModifyPasswordService::modifyPasswordWithOldPassword(
    const std::string& oldPassword, const std::string& newPassword, PLResultCompletion<nlohmann::json> completion) {
  if (oldPassword.empty() || newPassword.empty()) {
    completion(placcount::argumentError("密码不能为空"));
    return nullptr;
  }
  return klass().call<nlohmann::json>(kUpdate, {{"old_password", oldPassword}, {"new_password", newPassword}},
                                      PLServiceReply::whole, std::move(completion));
}
