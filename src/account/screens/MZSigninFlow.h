#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

// What the sign-in and registration screens share: the one-button system alert, the answers to a
// failed login, the way on to the shop list and the look of the button that goes on.
class MZSigninFlow {
 public:
  static constexpr const char* kOkTitle = "好的";
  static constexpr const char* kLoginFailedTitle = "登录失败";

  // An alert with an empty title, the message and "好的".
  static void showSystemAlert(const std::string& message);
  // An alert with a cancel button and at most one other; `handler` learns whether the other was
  // pressed. It shows over whatever is on screen, presented screens included.
  static void showAlert(const std::string& title, const std::string& message, const std::string& cancelTitle,
                        const std::optional<std::string>& otherTitle, std::function<void(bool other)> handler);
  // The "登录失败" alert for the code; `retrievePassword` runs on "找回密码" (code 10100 only).
  static void showLoginFailure(std::int64_t code, const std::string& message, std::function<void()> retrievePassword);
  // The red button each step goes on by ("登录", "下一步", "完成"), white words on its fill.
  static std::shared_ptr<platform::Button> makeStepButton(const platform::Rect& frame, const std::string& title);
  // The shop list in sign-in mode, in a new navigation controller, presented by `from`.
  static void goToTeamList(platform::ViewController& from);
};
