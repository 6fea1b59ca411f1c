/*
 * Creates an account from a mobile number, password and nickname. Empty input is refused before
 * anything is sent; otherwise the signed call's reply goes through accountFromReply, which yields
 * the model or an error.
 */
#include "account/PLRegisterService.h"

#include "service/PLServiceReply.h"

PLRegisterService& PLRegisterService::klass() {
  static PLRegisterService instance;
  return instance;
}

platform::Result<PLRegisterModel> PLRegisterService::accountFromReply(const nlohmann::json& reply) {
  return PLServiceReply::model<PLRegisterModel>(PLServiceReply::at(reply, {"response"}), "new account");
}

std::shared_ptr<platform::HttpTask> PLRegisterService::registerWithMobile(
    const std::string& mobile, const std::string& password, const std::string& nickName,
    PLResultCompletion<PLRegisterModel> completion) {
  if (mobile.empty() || password.empty() || nickName.empty()) {
    completion(placcount::argumentError("信息不能为空"));
    // By now completion has already run, so null tells the caller there is no request to cancel.
    return nullptr;
  }
  nlohmann::json parameters = {{"password", password}, {"mobile", mobile}, {"nickname", nickName}, {"verify", 1}};
  return klass().call<PLRegisterModel>(kPost, buildParam(parameters), accountFromReply, std::move(completion));
}
