#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Result.h"
#include "service/PLResultCompletion.h"

// The SMS-code calls of the registration screens, with their errors turned into display texts.
class MZSMSCodeCenter {
 public:
  static constexpr const char* kRegisterBiz = "mzv_account_captcha";
  // The server's code for a phone number it refuses to send to.
  static constexpr std::int64_t kTelErrorCode = 50100;

  // Sent, or the error whose message is the text the screens show (its code is the server's).
  using SendBlock = PLResultCompletion<void>;
  // Whether the code is right, or the error whose message is the text the screens show.
  using VerifyBlock = PLResultCompletion<bool>;

  static void sendMeCode(const std::string& mobile, const std::string& biz, SendBlock result);
  static void verifySMSCode(const std::string& mobile, const std::string& code, const std::string& biz,
                            VerifyBlock result);

  // The server's text, else "服务器请求错误".
  static std::string messageFor(const platform::Error& error);
};
