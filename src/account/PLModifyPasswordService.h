#pragma once

#include <memory>
#include <string>

#include "account/PLAccountOauthEntryService.h"
#include "account/PLAccountResult.h"

// The signed-in merchant's password change on the token entry.
class PLModifyPasswordService : public PLAccountOauthEntryService {
 public:
  static PLModifyPasswordService& klass();
  // The handler gets the whole reply.
  static std::shared_ptr<platform::HttpTask> modifyPasswordWithOldPassword(const std::string& oldPassword,
                                                                           const std::string& newPassword,
                                                                           PLJsonResultBlock resultBlock);
};
