/*
 * Sends and checks SMS codes through PLIdentifyingCodeService and turns its JSON answers into the
 * plain results the screens take. Both calls hand their callback to a PLCompletionStep, whose
 * lambda passes on a success, a bool or an error reworded by messageFor. No state is kept between
 * the calls.
 */
#include "account/MZSMSCodeCenter.h"

#include "account/PLIdentifyingCodeService.h"
#include "service/MZService.h"
#include "service/PLServiceError.h"
#include "service/PLCompletionStep.h"

std::string MZSMSCodeCenter::messageFor(const platform::Error& error) {
  return PLServiceError::isServerResponseError(error) ? error.message
                                                      : std::string(PLServiceError::kServerRequestErrorText);
}

void MZSMSCodeCenter::sendMeCode(const std::string& mobile, const std::string& biz, SendBlock result) {
  PLIdentifyingCodeService::sendIdentifyingCodeWithMobile(
      mobile, biz,
      PLCompletionStep<nlohmann::json>(std::move(result), "SMS code sent",
                                       [](const platform::Result<nlohmann::json>& sent, const SendBlock& result) {
                                         if (sent) return result(platform::success());
                                         // The error is copied and its message alone replaced, so
                                         // the server's code, such as kTelErrorCode, still reaches
                                         // the screen.
                                         platform::Error error = sent.error();
                                         error.message = messageFor(sent.error());
                                         result(platform::Result<void>(std::move(error)));
                                       }));
}

void MZSMSCodeCenter::verifySMSCode(const std::string& mobile, const std::string& code, const std::string& biz,
                                    VerifyBlock result) {
  // This method takes the phone number first, but the service is passed the code first; both are
  // strings, so a swap would still compile.
  PLIdentifyingCodeService::verifyIdentifyCode(
      code, mobile, biz,
      PLCompletionStep<nlohmann::json>(std::move(result), "SMS code checked",
                                       [](const platform::Result<nlohmann::json>& reply, const VerifyBlock& result) {
                                         if (!reply) {
                                           platform::Error error = reply.error();
                                           error.message = messageFor(reply.error());
                                           return result(platform::Result<bool>(std::move(error)));
                                         }
                                         // A reply that arrives but does not pass isSuccess goes
                                         // on as the value false, not as an error, so callers must
                                         // look at both.
                                         result(MZService::isSuccess(*reply));
                                       }));
}
