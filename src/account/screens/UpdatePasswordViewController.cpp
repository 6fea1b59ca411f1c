/*
 * Shows three secure fields for the old password, the new one and its repetition, with a confirm
 * button in the table's footer. A press trims the three texts, checks them locally and either
 * shows the first complaint in an alert or sends the change. During the request a loading overlay
 * is up and the button is disabled; the reply undoes both, shows a toast and, on success only,
 * pops the screen.
 */
#include "account/screens/UpdatePasswordViewController.h"

#include "account/PLModifyPasswordService.h"
#include "account/screens/MZScreenMessages.h"
#include "account/screens/MZWhitespaceTrim.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "service/MZService.h"
#include "service/MZTextVerify.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"

using platform::Rect;

namespace {

std::shared_ptr<platform::TextField> passwordField(const char* placeholder) {
  auto field = std::make_shared<platform::TextField>(Rect(15, 0, 290, 44));
  field->setPlaceholder(placeholder);
  field->setSecureTextEntry(true);
  return field;
}

}  // namespace

UpdatePasswordViewController::UpdatePasswordViewController() {
  orignPassword = passwordField("请输入原密码");
  passwordNew = passwordField("请输入新密码");
  passwordNewConfirm = passwordField("请再次输入新密码");
}

std::optional<std::string> UpdatePasswordViewController::checkPasswords(const std::string& oldPassword,
                                                                        const std::string& newPassword,
                                                                        const std::string& again) {
  // The order of the checks decides which message appears: an old password with new entries "abc"
  // and "abd" is told that they differ, not that they are too short.
  if (oldPassword.empty()) return "原密码错误，请检查";
  if (newPassword != again) return "新密码两次输入要一致";
  // Counts UTF-16 units, not bytes or visible characters: "abcdefg1" has 8 and passes, while a
  // character outside the basic plane counts as two.
  const auto length = platform::TextInput::utf16Length(newPassword);
  if (length < 8 || length > 20) return "新密码长度必须为8-20位";
  if (!MZTextVerify::haveLetterAndNumberWithPassWord(newPassword)) return "密码必须包含数字和字母";
  // Reached only when the new password has passed the other rules; both values come in already
  // trimmed, so they cannot differ merely by outer spaces.
  if (oldPassword == newPassword) return "原密码，新密码不能相同";
  return std::nullopt;
}

void UpdatePasswordViewController::viewDidLoad() {
  setTitle("修改密码");
  std::vector<std::shared_ptr<platform::TableViewCell>> rows;
  for (const auto& field : {orignPassword, passwordNew, passwordNewConfirm}) rows.push_back(rowCell("", field));
  setCells({rows});
  tableView()->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
}

void UpdatePasswordViewController::viewWillLayoutSubviews() {
  tableView()->setSeparatorInset({0, 15, 0, 0});
  tableView()->setLayoutMargins({0, 15, 0, 0});
}

std::shared_ptr<platform::View> UpdatePasswordViewController::viewForFooter(platform::TableView&, long section) {
  // Only the first section has a footer.
  if (section != 0) return nullptr;
  // Built once, so the button disabled during a request is the one on screen.
  if (footer_) return footer_;
  const double width = platform::Screen::main().bounds().width();
  auto footer = std::make_shared<platform::View>(Rect(0, 20, width, 44));
  footer->setBackgroundColor(platform::Color::clear());
  completeButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(10, 20, width - 20, 44));
  completeButton->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(255, 80, 80)));
  completeButton->setTitle(std::string(kConfirmTitle));
  completeButton->layer().setCornerRadius(4);
  completeButton->setClipsToBounds(true);
  completeButton->titleLabel()->setFont(platform::Font::system(16));
  // The screen holds the button through completeButton, so the action refers back to the screen
  // weakly to avoid an ownership cycle.
  std::weak_ptr<UpdatePasswordViewController> weakSelf =
      std::static_pointer_cast<UpdatePasswordViewController>(shared_from_this());
  completeButton->addAction(platform::kTouchUpInside, [weakSelf](platform::Control&) {
    if (auto me = weakSelf.lock()) me->completeButtonPressed();
  });
  footer->addSubview(completeButton);
  footer_ = footer;
  return footer;
}

void UpdatePasswordViewController::completeButtonPressed() {
  // Trimming comes before the checks, so outer spaces count neither towards the length nor towards
  // the match, and the trimmed values are the ones sent.
  const std::string oldPassword = trimmedOfWhitespace(orignPassword->text());
  const std::string newPassword = trimmedOfWhitespace(passwordNew->text());
  const std::string again = trimmedOfWhitespace(passwordNewConfirm->text());
  // A message means a rule failed; returning here leaves the button enabled and sends nothing.
  if (auto message = checkPasswords(oldPassword, newPassword, again)) {
    std::make_shared<platform::AlertView>("", *message, std::string("好的"))->show();
    return;
  }
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  // One change at a time: a second tap while the first runs would send it again.
  auto button = completeButton;
  if (button) button->setEnabled(false);
  std::weak_ptr<UpdatePasswordViewController> weakSelf =
      std::static_pointer_cast<UpdatePasswordViewController>(shared_from_this());
  // The repetition is passed as the new password; checkPasswords has already made sure that the
  // two are equal.
  PLModifyPasswordService::modifyPasswordWithOldPassword(
      oldPassword, again,
      {[weakSelf, button](const platform::Result<nlohmann::json>& reply) {
        // Runs for success and failure alike, ahead of the early returns, so no outcome leaves the
        // overlay up or the button disabled.
        MZViewControllerLoader::dismiss();
        if (button) button->setEnabled(true);
        if (!reply) {
          const auto& error = reply.error();
          // The error's own text is shown only if it came with a server response and is not empty;
          // otherwise the general failure text stands in.
          MZScreenMessages::showToast(error.serverResponse && !error.message.empty() ? error.message : "修改失败");
          return;
        }
        // A reply that arrived can still report a refusal; the screen then stays open with its
        // entries for another try.
        if (!MZService::isSuccess(*reply)) {
          MZScreenMessages::showToast("修改失败");
          return;
        }
        MZScreenMessages::showToast("修改成功");
        // If the screen is gone by now, the toast still appears and only the pop is skipped.
        if (auto me = weakSelf.lock()) {
          if (auto nav = me->navigationController()) nav->popViewController(true);
        }
      },
       "password change"});
}
