#include "account/MZSMSCodeCenter.h"

#include "account/PLIdentifyingCodeService.h"
#include "service/MZService.h"
#include "service/PLServiceError.h"

std::string MZSMSCodeCenter::messageFor(const platform::Error& error) {
  return PLServiceError::isServerResponseError(error) ? error.message
                                                      : std::string(PLServiceError::kServerRequestErrorText);
}

std::string MZSMSCodeCenter::displayText(const std::optional<std::string>& message) {
  if (!message) return {};
  const std::string prefix = kTelErrorPrefix;
  if (message->rfind(prefix, 0) == 0) return message->substr(prefix.size());
  return *message;
}

void MZSMSCodeCenter::sendMeCode(const std::string& mobile, const std::string& biz, SendBlock result) {
  PLIdentifyingCodeService::sendIdentifyingCodeWithMobile(
      mobile, biz,
      {[result](const platform::Result<nlohmann::json>& sent) {
         if (!result) return;
         if (sent) {
           result(false, std::nullopt);
           return;
         }
         std::string message = messageFor(sent.error());
         if (sent.error().code == kTelErrorCode) message = kTelErrorPrefix + message;
         result(true, message);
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
           result(std::nullopt, true, messageFor(reply.error()));
           return;
         }
         result(MZService::isSuccess(*reply), false, std::nullopt);
       },
       "SMS code checked"});
}
