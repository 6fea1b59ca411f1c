#include "account/screens/MZAccountService.h"

#include "media/UIImage+MZVAddition.h"
#include "service/PLServiceError.h"

namespace {

constexpr const char* kGetByUserName = "mzvpartner.account.admin/1.0.0/get";
constexpr const char* kGetById = "mzv.account/1.0.0/get";
constexpr const char* kUpdate = "mzv.account/1.0.0/update";

const nlohmann::json& replyOf(const PLServiceResponse& response) {
  static const nlohmann::json none;
  return response.object() ? *response.object() : none;
}

bool missing(const std::optional<std::string>& text) { return !text || text->empty(); }

PLServiceCompletion accountCompletion(MZAccountService::AccountBlock block) {
  return [block = std::move(block)](const std::shared_ptr<platform::HttpTask>&, const PLServiceResponse& response,
                                    const std::optional<platform::Error>& error) {
    if (!block) return;
    if (error) {
      block(nullptr, error);
      return;
    }
    auto account = MZAccountService::accountFromReply(replyOf(response));
    if (account) {
      block(std::make_shared<MZAccountModel>(std::move(account).value()), std::nullopt);
    } else {
      block(nullptr, account.error());
    }
  };
}

PLServiceCompletion flagCompletion(MZAccountService::FlagBlock block) {
  return [block = std::move(block)](const std::shared_ptr<platform::HttpTask>&, const PLServiceResponse& response,
                                    const std::optional<platform::Error>& error) {
    if (!block) return;
    if (error) {
      block(false, error);
    } else {
      block(MZService::isSuccess(replyOf(response)), std::nullopt);
    }
  };
}

}  // namespace

MZAccountService& MZAccountService::klass() {
  static MZAccountService instance;
  return instance;
}

platform::Result<MZAccountModel> MZAccountService::accountFromReply(const nlohmann::json& reply) {
  nlohmann::json record;
  if (reply.is_object()) {
    if (auto response = reply.find("response"); response != reply.end() && response->is_object()) {
      if (auto account = response->find("account"); account != response->end()) record = *account;
    }
  }
  auto account = platform::fromJson<MZAccountModel>(record);
  if (!account) return platform::Error(account.error()).addContext("account record");
  return account;
}

nlohmann::json MZAccountService::updateParameters(const MZAccountModel& model) {
  nlohmann::json parameters = {{"account_id", model.account.value_or("")}};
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
                                                                           AccountBlock completionBlock) {
  if (missing(userName)) {
    if (completionBlock) completionBlock(nullptr, PLServiceError::argumentError());
    return nullptr;
  }
  return klass().startDataTaskWithParameters({{"account", *userName}}, kGetByUserName, PLCachePolicy::kNetworkOnly,
                                             accountCompletion(std::move(completionBlock)));
}

std::shared_ptr<platform::HttpTask> MZAccountService::getAccountById(const std::optional<std::string>& accountId,
                                                                     AccountBlock completionBlock) {
  if (missing(accountId)) {
    if (completionBlock) completionBlock(nullptr, PLServiceError::argumentError());
    return nullptr;
  }
  return klass().startDataTaskWithParameters({{"account_id", *accountId}}, kGetById, PLCachePolicy::kNetworkOnly,
                                             accountCompletion(std::move(completionBlock)));
}

std::shared_ptr<platform::HttpTask> MZAccountService::updateUserInfo(const std::shared_ptr<MZAccountModel>& model,
                                                                     FlagBlock completionBlock) {
  if (!model || missing(model->account)) {
    if (completionBlock) completionBlock(false, PLServiceError::argumentError());
    return nullptr;
  }
  return klass().startDataTaskWithParameters(updateParameters(*model), kUpdate, PLCachePolicy::kNetworkOnly,
                                             flagCompletion(std::move(completionBlock)));
}

std::shared_ptr<platform::HttpTask> MZAccountService::updateAvatarWithImage(
    const std::shared_ptr<platform::Image>& image, const std::optional<std::string>& accountId,
    std::shared_ptr<platform::Progress>* progress, FlagBlock completionBlock) {
  if (!image || missing(accountId)) {
    if (completionBlock) completionBlock(false, PLServiceError::argumentError());
    return nullptr;
  }
  auto jpeg = smallTheImageBackData(*image);
  if (!jpeg) {
    // A picture that cannot be encoded reaches the caller as an error, like any failed upload.
    if (completionBlock) completionBlock(false, jpeg.error());
    return nullptr;
  }
  auto data = std::make_shared<std::string>(std::move(jpeg).value());
  return klass().startUploadTaskWithParameters(
      {{"account_id", *accountId}}, kUpdate,
      [data](platform::MultipartForm& form) {
        form.appendPartWithFileData(*data, "avatar[]", "avatar.jpg", "image/jpg");
      },
      progress, flagCompletion(std::move(completionBlock)));
}
