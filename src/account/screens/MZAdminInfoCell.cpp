/*
 * Lays out one reusable staff row whose fonts, colour and tag picture are fixed at construction,
 * while names, avatar and tag visibility are left to whoever fills the cell.
 */
#include "account/screens/MZAdminInfoCell.h"

#include "account/screens/MZAdminTag.h"

MZAdminInfoCell::MZAdminInfoCell(const std::string& reuseIdentifier)
    : platform::TableViewCell(platform::CellStyle::Default, reuseIdentifier) {
  nameLb->setFont(platform::Font::system(15));
  accountLb->setFont(platform::Font::system(12));
  accountLb->setTextColor(platform::Color::rgb255(102, 102, 102));
  tagImageView->setImage(MZAdminTag::seniorTagImage());
}

// Can run again whenever the cell changes parent, so attached_ lets the four parts be added only
// the first time.
void MZAdminInfoCell::didMoveToSuperview() {
  platform::TableViewCell::didMoveToSuperview();
  if (!attached_) {
    // Parts can only be attached once the cell is owned by a shared pointer.
    attached_ = true;
    auto content = contentView();
    content->addSubview(avatarImageView);
    content->addSubview(nameLb);
    content->addSubview(accountLb);
    content->addSubview(tagImageView);
  }
  avatarImageView->layer().setCornerRadius(2);
  avatarImageView->setClipsToBounds(true);
}
