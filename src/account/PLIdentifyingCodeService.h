#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "account/PLAccountEntryService.h"
#include "account/PLAccountResult.h"

// SMS verification codes on the signed entry, with the server's clock in the SMS token.
class PLIdentifyingCodeService : public PLAccountEntryService {
 public:
  static constexpr PLServiceEndpoint kTime{"/mzv.utility.time/1.0.0/get"};
  static constexpr PLServiceEndpoint kSend{"/mzv.auth.sms/1.0.0/send"};
  static constexpr PLServiceEndpoint kVerify{"/mzv.auth.sms/1.0.0/valid"};

  static PLIdentifyingCodeService& klass();

  // The answers are the reply's "response" object (null when it has none).
  static std::shared_ptr<platform::HttpTask> getTimeFromServer(PLResultCompletion<nlohmann::json> completion);
  // Asks for the server's time first and returns that task; the code is sent only for a caller
  // with a completion.
  static std::shared_ptr<platform::HttpTask> sendIdentifyingCodeWithMobile(
      const std::string& mobile, const std::string& biz, PLResultCompletion<nlohmann::json> completion);
  static std::shared_ptr<platform::HttpTask> verifyIdentifyCode(const std::string& code, const std::string& mobile,
                                                                const std::string& biz,
                                                                PLResultCompletion<nlohmann::json> completion);

  // The reply's "response" object.
  static platform::Result<nlohmann::json> responseFromReply(const nlohmann::json& reply);
  // The server's clock in a time call's "response"; 0 when it names none.
  static std::int64_t stampFromResponse(const nlohmann::json& response);

  // The server's time as the SMS token writes it: "yyyyMMddHHmm" in Asia/Shanghai.
  static std::string smsTimeText(std::int64_t stampSecond);
  static std::string smsToken(const std::string& timeText, const std::string& mobile, const std::string& biz);
  static std::string appTime(const std::string& timeText, const std::string& mobile, const std::string& biz);
};
