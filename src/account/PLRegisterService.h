#pragma once

#include <memory>
#include <string>

#include "account/PLAccountEntryService.h"
#include "account/PLAccountResult.h"
#include "account/PLRegisterModel.h"

// Registration of a new account on the signed entry.
class PLRegisterService : public PLAccountEntryService {
 public:
  static constexpr PLServiceEndpoint kPost{"mzvpartner.account.reg/1.0.0/post"};

  static PLRegisterService& klass();
  static std::shared_ptr<platform::HttpTask> registerWithMobile(const std::string& mobile, const std::string& password,
                                                                const std::string& nickName,
                                                                PLResultCompletion<PLRegisterModel> completion);
  // The new account in the reply's "response".
  static platform::Result<PLRegisterModel> accountFromReply(const nlohmann::json& reply);
};
