#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "account/MZAdminModel.h"
#include "account/screens/MZStaticTableController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// The read-only card of the admin who serves a customer, opened from the chat screens.
class MZAdminDetailController : public MZStaticTableController {
 public:
  static constexpr const char* kStoryboard = "Chat";
  static constexpr const char* kIdentifier = "admindetail";

  MZAdminDetailController();

  std::int64_t adminId = 0;
  std::optional<std::string> manager_nickname;
  std::optional<MZAdminModel> admin;

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void loadInfoFromRemote();
  void reloadTableView();

  std::shared_ptr<platform::ImageView> avatarImageView;
  std::shared_ptr<platform::ImageView> tagImageView;
  std::shared_ptr<platform::Label> nickNameTxt, accountTxt, levelTxt, qqTxt, createTimeTxt, createrTxt;
  // Laid out with the card; nothing is attached to it.
  std::shared_ptr<platform::Button> editLevelBtn;
};
