#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

// The SMS-code calls of the registration screens, with their errors turned into display texts.
class MZSMSCodeCenter {
 public:
  static constexpr const char* kRegisterBiz = "mzv_account_captcha";
  // Marks a message the screens show without the marker; the send call sets it for code 50100.
  static constexpr const char* kTelErrorPrefix = "tel_error";
  static constexpr std::int64_t kTelErrorCode = 50100;

  using SendBlock = std::function<void(bool failed, const std::optional<std::string>& message)>;
  using VerifyBlock =
      std::function<void(const std::optional<bool>& result, bool failed, const std::optional<std::string>& message)>;

  static void sendMeCode(const std::string& mobile, const std::string& biz, SendBlock result);
  static void verifySMSCode(const std::string& mobile, const std::string& code, const std::string& biz,
                            VerifyBlock result);

  // The server's text, else "服务器请求错误".
  static std::string messageFor(const platform::Error& error);
  // A send failure's text as the screens show it: without the marker, empty when missing.
  static std::string displayText(const std::optional<std::string>& message);
};
