#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

// Typing a code: "验证" asks the platform for the code's page and opens it, as the scanner does.
class MZInputVerifyCardViewController : public platform::ViewController, public platform::TextFieldDelegate {
 public:
  static constexpr const char* kTitle = "输入验证码";
  static constexpr const char* kPlaceholder = "请输入优惠券码或会员卡号";
  static constexpr const char* kVerify = "验证";
  static constexpr const char* kEmptyText = "验证码不允许为空";
  static constexpr const char* kSteps[] = {"请顾客出示卡券", "验证卡券是否有效", "验证完成，查看使用结果"};

  std::shared_ptr<platform::TextField> cardNumberTxtField;
  std::shared_ptr<platform::Button> verifyButton;
  // The typed code; the one source of the field's text.
  const std::optional<std::string>& cardNumberTextStr() const { return cardNumberTextStr_; }
  void setCardNumberTextStr(std::optional<std::string> text);

  void viewDidLoad() override;
  void verityBtnClicked();
  void vertifyListBtnClick();
  static bool pIsStrEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

  // Every edit is applied to the code first; the field then shows the same text.
  bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                       const std::string& replacement) override;

 private:
  void pInitNav();
  void pInitTextField();
  void pInitVertyButton();
  void pInitDescription();

  std::optional<std::string> cardNumberTextStr_;
};
