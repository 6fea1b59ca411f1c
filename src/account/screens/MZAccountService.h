#pragma once

#include <functional>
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
  using AccountBlock =
      std::function<void(const std::shared_ptr<MZAccountModel>&, const std::optional<platform::Error>&)>;
  using FlagBlock = std::function<void(bool, const std::optional<platform::Error>&)>;

  static MZAccountService& klass();

  static std::shared_ptr<platform::HttpTask> getAccountByUserName(const std::optional<std::string>& userName,
                                                                  AccountBlock completionBlock);
  static std::shared_ptr<platform::HttpTask> getAccountById(const std::optional<std::string>& accountId,
                                                            AccountBlock completionBlock);
  static std::shared_ptr<platform::HttpTask> updateUserInfo(const std::shared_ptr<MZAccountModel>& model,
                                                            FlagBlock completionBlock);
  // The picture goes as JPEG of at most 2 MiB; `progress`, when given, receives the upload's progress.
  static std::shared_ptr<platform::HttpTask> updateAvatarWithImage(const std::shared_ptr<platform::Image>& image,
                                                                   const std::optional<std::string>& accountId,
                                                                   std::shared_ptr<platform::Progress>* progress,
                                                                   FlagBlock completionBlock);

  // The record under the reply's "response"→"account".
  static platform::Result<MZAccountModel> accountFromReply(const nlohmann::json& reply);
  // The parameters of an update: the id and every field the model holds.
  static nlohmann::json updateParameters(const MZAccountModel& model);
};
