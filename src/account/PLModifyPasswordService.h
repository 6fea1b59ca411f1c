#pragma once

#include <memory>
#include <string>

#include "account/PLAccountOauthEntryService.h"
#include "account/PLAccountResult.h"

// The signed-in merchant's password change on the token entry.
class PLModifyPasswordService : public PLAccountOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kUpdate{"mzvpartner.account.password/1.0.0/update"};

  static PLModifyPasswordService& klass();
  // The answer is the whole reply.
  static std::shared_ptr<platform::HttpTask> modifyPasswordWithOldPassword(
      const std::string& oldPassword, const std::string& newPassword, PLResultCompletion<nlohmann::json> completion);
};
