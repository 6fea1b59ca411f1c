/*
 * Sends and checks SMS codes through PLIdentifyingCodeService and reduces each reply to the few
 * values a callback needs. Both paths take their failure text from messageFor. Sending also marks
 * one error code with a text prefix, which displayText strips again for the user.
 */
#include "account/screens/MZSMSCodeCenter.h"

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
  // rfind from position 0 matches only at the very start, so the same characters further on stay
  // in the text.
  if (message->rfind(prefix, 0) == 0) return message->substr(prefix.size());
  return *message;
}

void MZSMSCodeCenter::sendMeCode(const std::string& mobile, const std::string& biz, SendBlock result) {
  PLIdentifyingCodeService::sendIdentifyingCodeWithMobile(
      mobile, biz,
      [result](const std::shared_ptr<platform::HttpTask>&, const nlohmann::json&,
               const std::optional<platform::Error>& error) {
        if (!result) return;
        if (!error) {
          result(false, std::nullopt);
          return;
        }
        std::string message = messageFor(*error);
        // The callback carries no error code, so the prefix is the only sign by which a caller can
        // tell this failure apart.
        if (error->code == kTelErrorCode) message = kTelErrorPrefix + message;
        result(true, message);
      });
}

void MZSMSCodeCenter::verifySMSCode(const std::string& mobile, const std::string& code, const std::string& biz,
                                    VerifyBlock result) {
  PLIdentifyingCodeService::verifyIdentifyCode(
      code, mobile, biz,
      [result](const std::shared_ptr<platform::HttpTask>&, const nlohmann::json& reply,
               const std::optional<platform::Error>& error) {
        if (!result) return;
        if (error) {
          result(std::nullopt, true, messageFor(*error));
          return;
        }
        // A reply that refuses the code is not an error: it arrives as false, with the error flag
        // down and no text.
        result(MZService::isSuccess(reply), false, std::nullopt);
      });
}
