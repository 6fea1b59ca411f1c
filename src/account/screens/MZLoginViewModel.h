#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Result.h"
#include "service/PLResultCompletion.h"

// The steps after the sign-in button: the password login, the session's token and push token,
// then the account record for the nickname, avatar and admin id.
class MZLoginViewModel {
 public:
  // Signed in, or the error whose message is the text to show and whose code is the login's (0 when
  // the account record failed); called once.
  using ResultBlock = PLResultCompletion<void>;

  static constexpr const char* kConnectionFailedText = "与服务器连接失败，请稍候再试";
  // Codes of the sign-in screen's answers.
  static constexpr std::int64_t kWrongPasswordCode = 10100;
  static constexpr std::int64_t kUpdateRequiredCode = 10005;

  static void login(const std::string& userName, const std::string& psw, ResultBlock result);

  // The server's own text, else the connection text.
  static std::string messageFor(const platform::Error& error);
};
