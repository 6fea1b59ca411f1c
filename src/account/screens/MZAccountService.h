#pragma once

#include <memory>
#include <optional>
#include <string>

#include "account/screens/MZAccountModel.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"
#include "platform/net/Progress.h"
#include "service/MZOauthEntryService.h"

// The merchant's own account record on the gateway's token entry: read by user name or id, change
// its fields, upload a new avatar. A call with a missing argument answers at once and sends nothing.
class MZAccountService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kGetByUserName{"mzvpartner.account.admin/1.0.0/get"};
  static constexpr PLServiceEndpoint kGetById{"mzv.account/1.0.0/get"};
  static constexpr PLServiceEndpoint kUpdate{"mzv.account/1.0.0/update"};

  static MZAccountService& klass();

  static std::shared_ptr<platform::HttpTask> getAccountByUserName(const std::optional<std::string>& userName,
                                                                  PLResultCompletion<MZAccountModel> completion);
  static std::shared_ptr<platform::HttpTask> getAccountById(const std::optional<std::string>& accountId,
                                                            PLResultCompletion<MZAccountModel> completion);
  static std::shared_ptr<platform::HttpTask> updateUserInfo(const std::shared_ptr<MZAccountModel>& model,
                                                            PLResultCompletion<bool> completion);
  // The picture goes as JPEG of at most 2 MiB; `progress`, when given, receives the upload's progress.
  static std::shared_ptr<platform::HttpTask> updateAvatarWithImage(const std::shared_ptr<platform::Image>& image,
                                                                   const std::optional<std::string>& accountId,
                                                                   std::shared_ptr<platform::Progress>* progress,
                                                                   PLResultCompletion<bool> completion);

  // The record under the reply's "response"→"account".
  static platform::Result<MZAccountModel> accountFromReply(const nlohmann::json& reply);
  // The parameters of an update: the id and every field the model holds.
  static nlohmann::json updateParameters(const MZAccountModel& model);
};
