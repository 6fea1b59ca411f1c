#pragma once

#include <memory>
#include <string>

#include "account/PLAccountEntryService.h"
#include "account/PLAccountResult.h"

// SMS verification codes on the signed entry, with the server's clock in the SMS token.
class PLIdentifyingCodeService : public PLAccountEntryService {
 public:
  static PLIdentifyingCodeService& klass();

  // The handler gets the reply's "response" object.
  static std::shared_ptr<platform::HttpTask> getTimeFromServer(PLJsonResultBlock resultBlock);
  // Asks for the server's time first and returns that task; the code is sent only for a caller
  // with a handler.
  static std::shared_ptr<platform::HttpTask> sendIdentifyingCodeWithMobile(const std::string& mobile,
                                                                           const std::string& biz,
                                                                           PLJsonResultBlock resultBlock);
  static std::shared_ptr<platform::HttpTask> verifyIdentifyCode(const std::string& code, const std::string& mobile,
                                                                const std::string& biz, PLJsonResultBlock resultBlock);

  // The server's time as the SMS token writes it: "yyyyMMddHHmm" in Asia/Shanghai.
  static std::string smsTimeText(std::int64_t stampSecond);
  static std::string smsToken(const std::string& timeText, const std::string& mobile, const std::string& biz);
  static std::string appTime(const std::string& timeText, const std::string& mobile, const std::string& biz);
};
