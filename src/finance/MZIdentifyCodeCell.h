#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

// The SMS code row of the account editor: the code field and the button that sends a code for
// "update_cash_account" to the shop's contact mobile, locked for 60 seconds after a code went out.
class MZIdentifyCodeCell : public platform::TableViewCell {
 public:
  static constexpr const char* kBiz = "update_cash_account";
  static constexpr const char* kIdle = "发送验证码";
  static constexpr int kCountdown = 60;

  static std::shared_ptr<MZIdentifyCodeCell> make();
  MZIdentifyCodeCell() : TableViewCell(platform::CellStyle::Default, "codeCell") {}
  ~MZIdentifyCodeCell() override;

  void sendCodeAction();
  void sendCode();
  void getPhoneNumber();

  std::shared_ptr<platform::TextField> codeTF;
  // The button's own title label: "发送验证码" or the countdown.
  std::shared_ptr<platform::Label> sendCodeLB;
  std::shared_ptr<platform::Button> sendCodeBtn;
  std::optional<std::string> phoneNumber;
  platform::Timer smsTimer;

 private:
  void usable();
  std::weak_ptr<MZIdentifyCodeCell> weakSelf() { return std::static_pointer_cast<MZIdentifyCodeCell>(shared_from_this()); }
};
