/*
 * Declares a table cell with fixed-frame parts that are public, so the list screen fills them
 * directly.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A row of the staff list: avatar, name, account and the senior-admin tag.
class MZAdminInfoCell : public platform::TableViewCell {
 public:
  explicit MZAdminInfoCell(const std::string& reuseIdentifier);

  platform::EdgeInsets layoutMargins() const override { return {0, 10, 0, 0}; }
  void didMoveToSuperview() override;

  // The frames suit a row 60 high: the avatar spans 7 to 53, the name 8 to 28 and the account 30
  // to 46.
  std::shared_ptr<platform::Label> nameLb = std::make_shared<platform::Label>(platform::Rect(66, 8, 200, 20));
  std::shared_ptr<platform::Label> accountLb = std::make_shared<platform::Label>(platform::Rect(66, 30, 200, 16));
  std::shared_ptr<platform::ImageView> avatarImageView = std::make_shared<platform::ImageView>(platform::Rect(10, 7, 46, 46));
  std::shared_ptr<platform::ImageView> tagImageView = std::make_shared<platform::ImageView>(platform::Rect(270, 22, 36, 16));

 private:
  // Set once the parts are in the content view.
  bool attached_ = false;
};
