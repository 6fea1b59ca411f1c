/*
 * Reads and changes account records through the token entry. Each call checks its arguments first
 * and, if one is missing, reports the error through completion and returns null. Both reads share
 * accountFromReply, while the field update and the avatar upload go to the same update endpoint
 * and answer with a plain success flag.
 */
#include "account/screens/MZAccountService.h"

#include "media/UIImage+MZVAddition.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

namespace {

// Unset and empty count alike as missing, so callers may dereference the optional once this is
// false.
bool missing(const std::optional<std::string>& text) { return !text || text->empty(); }

}  // namespace

MZAccountService& MZAccountService::klass() {
  static MZAccountService instance;
  return instance;
}

platform::Result<MZAccountModel> MZAccountService::accountFromReply(const nlohmann::json& reply) {
  const nlohmann::json& response = PLServiceReply::at(reply, {"response"});
  // A "response" that is no object holds no account, whatever sits under that name.
  return PLServiceReply::model<MZAccountModel>(
      response.is_object() ? PLServiceReply::at(response, {"account"}) : nlohmann::json(), "account record");
}
// The id comes from the model's account field, not admin_id. A model with account "42" and words
// "hi" gives account_id "42" and words "hi", and nothing else.
nlohmann::json MZAccountService::updateParameters(const MZAccountModel& model) {
  nlohmann::json parameters = {{"account_id", model.account.value_or("")}};
  // Generic because gender is a number and the others are texts. Only an unset field is skipped;
  // one set to an empty text is sent as empty.
  auto put = [&](const char* key, const auto& value) {
    if (value) parameters[key] = *value;
  };
  put("nick_name", model.nick_name);
  put("gender", model.gender);
  put("qq", model.qq);
  put("weixin_id", model.weixin_id);
  put("words", model.words);
  put("avatar", model.avatar);
  return parameters;
}

std::shared_ptr<platform::HttpTask> MZAccountService::getAccountByUserName(const std::optional<std::string>& userName,
                                                                           PLResultCompletion<MZAccountModel> completion) {
  if (missing(userName)) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<MZAccountModel>(kGetByUserName, {{"account", *userName}}, accountFromReply, std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZAccountService::getAccountById(const std::optional<std::string>& accountId,
                                                                     PLResultCompletion<MZAccountModel> completion) {
  if (missing(accountId)) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<MZAccountModel>(kGetById, {{"account_id", *accountId}}, accountFromReply, std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZAccountService::updateUserInfo(const std::shared_ptr<MZAccountModel>& model,
                                                                     PLResultCompletion<bool> completion) {
  // The null test has to come first, since the second one reads through the pointer.
  if (!model || missing(model->account)) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<bool>(kUpdate, updateParameters(*model), PLServiceReply::success, std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZAccountService::updateAvatarWithImage(
    const std::shared_ptr<platform::Image>& image, const std::optional<std::string>& accountId,
    std::shared_ptr<platform::Progress>* progress, PLResultCompletion<bool> completion) {
  if (!image || missing(accountId)) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  // Encoding happens before the request is made, so a failure here means nothing has been sent.
  auto jpeg = smallTheImageBackData(*image);
  if (!jpeg) {
    // A picture that cannot be encoded reaches the caller as an error, like any failed upload.
    completion(jpeg.error());
    return nullptr;
  }
  // The form builder below holds a share of the bytes, so they outlive this function however late
  // it runs, and copying the callback does not copy the picture.
  auto data = std::make_shared<std::string>(std::move(jpeg).value());
  return klass().upload<bool>(
      kUpdate, {{"account_id", *accountId}},
      [data](platform::MultipartForm& form) {
        form.appendPartWithFileData(*data, "avatar[]", "avatar.jpg", "image/jpg");
      },
      progress, PLServiceReply::success, std::move(completion));
}
