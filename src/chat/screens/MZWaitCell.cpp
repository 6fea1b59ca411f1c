/*
 * Builds and fills one row of the waiting list. The constructor styles the parts, the first move
 * to a superview attaches them, and each layout pass places them from the content view's width.
 * Setting a message fills the texts, picture, badge and swipe button, then asks for a new layout.
 * The row is kept in the cell, so that a tap on the swipe button reaches the delegate together
 * with the customer it concerns.
 */
#include "chat/screens/MZWaitCell.h"

#include <algorithm>

#include "chat/MZUserMessageModel.h"
#include "chat/screens/MZBubbleCellModel.h"
#include "service/MZDateParser.h"
#include "ui/MZColorManager.h"

MZWaitCell::MZWaitCell(const std::string& identifier)
    : platform::TableViewCell(platform::CellStyle::Default, identifier),
      avatarIV(std::make_shared<platform::ImageView>(platform::Rect(15, 10, 45, 45))),
      nameLB(std::make_shared<platform::Label>()),
      messageLB(std::make_shared<platform::Label>()),
      timeLB(std::make_shared<platform::Label>()),
      unreadLB(std::make_shared<platform::Label>()) {
  nameLB->setFont(platform::Font::system(16));
  nameLB->setTextColor(platform::Color::rgb255(51, 51, 51));
  messageLB->setFont(platform::Font::system(13));
  messageLB->setTextColor(platform::Color::rgb255(153, 153, 153));
  timeLB->setFont(platform::Font::system(11));
  timeLB->setTextColor(platform::Color::rgb255(180, 180, 180));
  timeLB->setTextAlignment(platform::TextAlignment::Right);
  unreadLB->setFont(platform::Font::system(11));
  unreadLB->setTextColor(platform::Color::white(1));
  unreadLB->setTextAlignment(platform::TextAlignment::Center);
  unreadLB->setBackgroundColor(platform::Color::rgb255(255, 58, 49));
  unreadLB->setHidden(true);
}

void MZWaitCell::didMoveToSuperview() {
  platform::TableViewCell::didMoveToSuperview();
  // A cell can change its superview more than once, and is also told when it is taken out; the
  // flag keeps the parts from being added again.
  if (attached_) return;
  attached_ = true;
  for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{avatarIV, nameLB, messageLB, timeLB, unreadLB}) {
    contentView()->addSubview(part);
  }
}

void MZWaitCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().width();
  avatarIV->setFrame(platform::Rect(15, 10, 45, 45));
  // The badge spans 50 to 66 across and 5 to 21 down, so it overlaps the top right corner of the
  // picture, which ends at 60 and starts at 10.
  unreadLB->setFrame(platform::Rect(50, 5, 16, 16));
  // At a width of 320 the name gets 170 points and ends at 240, just before the time at 245. Below
  // 150 the difference would turn negative, hence the floor of 0.
  nameLB->setFrame(platform::Rect(70, 12, std::max(0.0, width - 70 - 80), 20));
  timeLB->setFrame(platform::Rect(width - 75, 12, 60, 16));
  messageLB->setFrame(platform::Rect(70, 36, std::max(0.0, width - 70 - 15), 18));
}

std::string MZWaitCell::badgeText(std::int32_t unread) { return unread < 100 ? std::to_string(unread) : "99"; }

// A null row clears the kept message and hides the badge, but leaves the texts, picture and
// buttons as they were.
void MZWaitCell::setViewsByMessage(const std::shared_ptr<MZUserMessageModel>& row) {
  message = row;
  // Hidden first because a reused cell may still show the badge of its former row; a count of 0 or
  // less leaves it hidden.
  unreadLB->setHidden(true);
  avatarIV->layer().setCornerRadius(2);
  avatarIV->setClipsToBounds(true);
  // Half the badge's 16 points, which makes it a circle.
  unreadLB->layer().setCornerRadius(8);
  unreadLB->setClipsToBounds(true);
  if (!row) return;
  nameLB->setText(row->nickname);
  messageLB->setText(MZBubbleCellModel::getShortContentFromUserMessage(*row));
  timeLB->setText(MZDateParser::sharedInstance().getRelevantDateString(row->created_time, true));
  if (row->message_unread_count > 0) {
    unreadLB->setHidden(false);
    unreadLB->setText(badgeText(row->message_unread_count));
  }
  if (row->avatar && !row->avatar->empty()) {
    avatarIV->setImageWithURL(*row->avatar, MZColorManager::imageForDefaultAvatar());
  } else {
    // A load begun for the former row could otherwise finish later and put another customer's
    // picture over the default one.
    avatarIV->cancelImageLoad();
    avatarIV->setImage(MZColorManager::imageForDefaultAvatar());
  }
  rightButtons = {MZSwipeButton{kDeleteTitle, platform::Color::rgb255(255, 58, 49), kDeleteWidth, 65}};
  setNeedsLayout();
}

// The cell's highlight would clear the badge's colour.
void MZWaitCell::setHighlighted(bool highlighted, bool animated) {
  const auto badge = unreadLB->backgroundColor();
  platform::TableViewCell::setHighlighted(highlighted, animated);
  unreadLB->setBackgroundColor(badge);
}

void MZWaitCell::setSelected(bool selected, bool animated) {
  const auto badge = unreadLB->backgroundColor();
  platform::TableViewCell::setSelected(selected, animated);
  unreadLB->setBackgroundColor(badge);
}

// The buttons stay empty until a row has been set, so before that each index is refused;
// afterwards 0 is the one index that passes.
bool MZWaitCell::tapRightButton(long index) {
  auto delegate = swipeDelegate.lock();
  if (!delegate || index < 0 || index >= static_cast<long>(rightButtons.size())) return false;
  return delegate->waitCellTappedButton(*this, index);
}
