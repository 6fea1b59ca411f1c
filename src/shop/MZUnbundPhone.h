#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

// The change of the shop's contact phone in three steps ("UnbundingPhone"): the current phone, a
// code sent to it, then the new phone with its own code; the new phone is saved alone.

inline constexpr const char* kPhoneChangeBiz = "reset_team_mobile_captcha";

// The resend countdown of a code label: "发送验证码%d" from 59 down to 1 once a second, then
// "获取验证码" again.
class MZCodeCountdown : public std::enable_shared_from_this<MZCodeCountdown> {
 public:
  static constexpr int kSeconds = 60;
  static constexpr const char* kIdleText = "获取验证码";
  explicit MZCodeCountdown(std::weak_ptr<platform::Label> label) : label_(std::move(label)) {}
  ~MZCodeCountdown() { timer.invalidate(); }
  void startCount();
  void timeDown();
  void resetSendState();
  bool isCountingOn = false;
  int time = kSeconds;
  platform::Timer timer;

 private:
  std::weak_ptr<platform::Label> label_;
};

class MZUnbundPhoneController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "UnbundingPhone";
  static constexpr const char* kIdentifier = "unbund";
  static void registerScreens();
  std::string phone;
  std::function<void(const std::string&)> overBlock;
  std::shared_ptr<platform::Label> phoneLB;
  std::shared_ptr<platform::Button> bundBtn;
  void viewDidLoad() override;
  void gotoNextAction();
};

class MZUnbundCodeController : public platform::ViewController {
 public:
  static constexpr const char* kIdentifier = "unbund2";
  std::string phone;
  std::function<void(const std::string&)> overBlock;
  std::shared_ptr<platform::Label> phoneLB, getCodeLB;
  std::shared_ptr<platform::TextField> smsCodeTF;
  std::shared_ptr<platform::Button> unbundBtn;
  std::shared_ptr<MZCodeCountdown> countdown;
  void viewDidLoad() override;
  void getCode();
  void unbundAction();
};

class MZBundNewPhoneController : public platform::ViewController {
 public:
  static constexpr const char* kIdentifier = "newPhone";
  std::function<void(const std::string&)> overBlock;
  std::shared_ptr<platform::TextField> PhoneTF, smsCodeTF;
  std::shared_ptr<platform::Label> getCodeLB;
  std::shared_ptr<platform::Button> okBtn;
  std::shared_ptr<MZCodeCountdown> countdown;
  void viewDidLoad() override;
  void getCode();
  void okAction();
  void updateShopTel();
};
