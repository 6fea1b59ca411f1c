#pragma once

#include <memory>
#include <optional>
#include <string>

#include "account/screens/MZStaticTableController.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

// Changes the signed-in merchant's password: old, new and new again, checked here before the
// change is sent.
class UpdatePasswordViewController : public MZStaticTableController {
 public:
  static constexpr const char* kIdentifier = "update_pwd";
  static constexpr const char* kConfirmTitle = "确认修改";

  UpdatePasswordViewController();

  // The first failed check's message, or nothing when the three texts (already trimmed) pass.
  static std::optional<std::string> checkPasswords(const std::string& oldPassword, const std::string& newPassword,
                                                   const std::string& again);

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  void completeButtonPressed();

  std::optional<double> heightForHeader(platform::TableView&, long section) override { return section == 0 ? 20.0 : 10.0; }
  std::optional<double> heightForFooter(platform::TableView&, long section) override { return section == 0 ? 88.0 : 10.0; }
  std::shared_ptr<platform::View> viewForFooter(platform::TableView&, long section) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override { table.deselectRow(indexPath, true); }

  std::shared_ptr<platform::TextField> orignPassword;
  std::shared_ptr<platform::TextField> passwordNew;
  std::shared_ptr<platform::TextField> passwordNewConfirm;
  std::shared_ptr<platform::Button> completeButton;

 private:
  std::shared_ptr<platform::View> footer_;
};
