#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "service/MZServerCustomPageModel.h"
#include "ui/MZNotificationCircleView.h"

// A More-tab row: icon, title, detail at the right and, for menu rows, the new mark (a dot or a
// number) just right of the title.
class MZShopSettingTableViewCell : public platform::TableViewCell {
 public:
  MZShopSettingTableViewCell(const std::string& reuseIdentifier, bool haveIcon, bool haveSmallPoint);

  void didMoveToSuperview() override;

  // Fills a menu row: icon (none for an empty address), title, detail and new mark.
  void setRow(const MZServerCustomPageModel& row);

  std::shared_ptr<platform::ImageView> iconView = std::make_shared<platform::ImageView>();
  std::shared_ptr<platform::Label> textLbl = std::make_shared<platform::Label>();
  double textLblFrameX = 15;
  platform::Rect imageFrame;
  platform::Rect labelFrame;
  // Only rows made with a small point have them.
  std::shared_ptr<MZNotificationCircleView> unreadPoint;
  std::shared_ptr<MZNotificationCircleView> unreadNumber;

 private:
  bool haveIcon_;
  bool haveSmallPoint_;
  bool attached_ = false;
};

// The signed-in user's row: avatar, nickname and login name.
class MZSettingUserInfoTableViewCell : public platform::TableViewCell {
 public:
  explicit MZSettingUserInfoTableViewCell(const std::string& reuseIdentifier);

  void didMoveToSuperview() override;

  std::shared_ptr<platform::ImageView> iconImageView = std::make_shared<platform::ImageView>();
  std::shared_ptr<platform::Label> userNameLbl = std::make_shared<platform::Label>();
  std::shared_ptr<platform::Label> userTelLbl = std::make_shared<platform::Label>();

 private:
  bool attached_ = false;
};
