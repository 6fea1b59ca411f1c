#pragma once

#include <memory>
#include <string>

#include "chat/MZChatAdmin.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// One admin of the picker: picture, name, reception state and the check picture.
class MZChatAdminInfoCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "admincell";
  static constexpr const char* kChosen = "chat_choose_on";
  static constexpr const char* kNotChosen = "chat_choose";
  static constexpr const char* kInReception = "chat_choose_off";
  static constexpr double kHeight = 56;

  explicit MZChatAdminInfoCell(const std::string& identifier = kIdentifier);

  std::shared_ptr<platform::Label> nameLabel;
  std::shared_ptr<platform::Label> onlineLabel;
  std::shared_ptr<platform::ImageView> avatarImageView;
  std::shared_ptr<platform::ImageView> checkImageView;
  // The check picture shown, by name.
  std::string checkPicture;

  // "忙碌" for 2, "在线" for 1, "离线" for any other state.
  static std::string onlineText(std::int32_t online);
  void setAdmin(const MZChatAdmin& admin, const std::string& check);
  void layoutSubviews() override;
};
