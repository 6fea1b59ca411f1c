/*
 * Draws one conversation row with fixed positions from the left edge. The constructor makes the
 * parts, the first move to a superview puts them into the content view, layoutSubviews places the
 * avatar, the unread badge and the two text lines, and setViewsByMessageForShort fills them and
 * hides the badge.
 */
#include "chat/screens/MZMessageCell.h"

#include "chat/MZUserMessageModel.h"
#include "ui/MZColorManager.h"

MZMessageCell::MZMessageCell(const std::string& identifier)
    : platform::TableViewCell(platform::CellStyle::Default, identifier),
      avatarIV(std::make_shared<platform::ImageView>(platform::Rect(15, 10, 45, 45))),
      nameLB(std::make_shared<platform::Label>()),
      messageLB(std::make_shared<platform::Label>()),
      unreadLB(std::make_shared<platform::Label>()),
      timeLB(std::make_shared<platform::Label>()),
      servedLB(std::make_shared<platform::Label>()) {
  nameLB->setFont(platform::Font::system(16));
  messageLB->setFont(platform::Font::system(13));
  messageLB->setTextColor(platform::Color::rgb255(153, 153, 153));
  unreadLB->setFont(platform::Font::system(11));
  unreadLB->setTextColor(platform::Color::white(1));
}

void MZMessageCell::didMoveToSuperview() {
  platform::TableViewCell::didMoveToSuperview();
  // This hook runs again whenever the cell is moved or taken out, so the flag keeps the parts from
  // being added twice.
  if (attached_) return;
  attached_ = true;
  for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{avatarIV, nameLB, messageLB, unreadLB, timeLB, servedLB}) {
    contentView()->addSubview(part);
  }
}

void MZMessageCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().width();
  avatarIV->setFrame(platform::Rect(15, 10, 45, 45));
  unreadLB->setFrame(platform::Rect(50, 5, 16, 16));
  // The 85 is the 70 points on the left plus a right margin of 15: in a row 320 wide the name is
  // 235 wide and ends at 305.
  nameLB->setFrame(platform::Rect(70, 12, width - 85, 20));
  messageLB->setFrame(platform::Rect(70, 36, width - 85, 18));
  // A highlighted or selected row keeps the unread label's colour.
  unreadLB->setBackgroundColor(platform::Color::rgb255(128, 171, 195));
}

void MZMessageCell::setViewsByMessageForShort(const MZUserMessageModel& message) {
  avatarIV->layer().setCornerRadius(2);
  avatarIV->setClipsToBounds(true);
  // Half of the badge's 16 points, which makes it a circle.
  unreadLB->layer().setCornerRadius(8);
  unreadLB->setClipsToBounds(true);
  nameLB->setText(message.nickname);
  messageLB->setText(message.comment);
  unreadLB->setHidden(true);
  if (message.avatar && !message.avatar->empty()) {
    avatarIV->setImageWithURL(*message.avatar, MZColorManager::imageForDefaultAvatar());
  } else {
    // A reused cell may still be loading the previous customer's picture; without the cancel, that
    // picture could arrive late and replace the default one.
    avatarIV->cancelImageLoad();
    avatarIV->setImage(MZColorManager::imageForDefaultAvatar());
  }
}
