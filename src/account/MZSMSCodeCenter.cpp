#include "account/MZSMSCodeCenter.h"

#include "account/PLIdentifyingCodeService.h"
#include "service/MZService.h"
#include "service/PLServiceError.h"

std::string MZSMSCodeCenter::messageFor(const platform::Error& error) {
  return PLServiceError::isServerResponseError(error) ? error.message
                                                      : std::string(PLServiceError::kServerRequestErrorText);
}

void MZSMSCodeCenter::sendMeCode(const std::string& mobile, const std::string& biz, SendBlock result) {
  PLIdentifyingCodeService::sendIdentifyingCodeWithMobile(
      mobile, biz,
      {[result](const platform::Result<nlohmann::json>& sent) {
         if (!result) return;
         if (sent) return result(platform::success());
         platform::Error error = sent.error();
         error.message = messageFor(sent.error());
         result(platform::Result<void>(std::move(error)));
       },
       "SMS code sent"});
}

void MZSMSCodeCenter::verifySMSCode(const std::string& mobile, const std::string& code, const std::string& biz,
                                    VerifyBlock result) {
  PLIdentifyingCodeService::verifyIdentifyCode(
      code, mobile, biz,
      {[result](const platform::Result<nlohmann::json>& reply) {
         if (!result) return;
         if (!reply) {
           platform::Error error = reply.error();
           error.message = messageFor(reply.error());
           return result(platform::Result<bool>(std::move(error)));
         }
         result(MZService::isSuccess(*reply));
       },
       "SMS code checked"});
}
