/*
 * Fills and lays out one row for a conversation, a customer or a search result. The constructor
 * styles the parts, the first move into a parent view attaches them, and layoutSubviews gives them
 * their frames. The build methods write texts and visibility and then request a layout. The
 * message fill also computes nameLBTrailingConstraint, from which layoutSubviews derives the
 * name's width and the place of the distributor mark.
 */
#include "chat/screens/MZCustomerMessageCell.h"

#include <algorithm>

#include "chat/MZUserMessageModel.h"
#include "chat/MZUserModel.h"
#include "chat/screens/MZBubbleCellModel.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Screen.h"
#include "service/MZDateParser.h"
#include "ui/MZColorManager.h"

namespace {

const platform::Color kGreyRemark = platform::Color::rgb255(153, 153, 153);

}  // namespace

MZCustomerMessageCell::MZCustomerMessageCell(const std::string& identifier)
    : platform::TableViewCell(platform::CellStyle::Default, identifier),
      customerImageView(std::make_shared<platform::ImageView>(platform::Rect(15, 10, 45, 45))),
      badgeLb(std::make_shared<platform::Label>()),
      nameLb(std::make_shared<platform::Label>()),
      messageLb(std::make_shared<platform::Label>()),
      timeLb(std::make_shared<platform::Label>()),
      freshTagLb(std::make_shared<platform::Label>()),
      fenxiaoLB(std::make_shared<platform::Label>()) {
  nameLb->setFont(platform::Font::system(16));
  nameLb->setTextColor(platform::Color::rgb255(51, 51, 51));
  messageLb->setFont(platform::Font::system(13));
  messageLb->setTextColor(platform::Color::rgb255(153, 153, 153));
  timeLb->setFont(platform::Font::system(11));
  timeLb->setTextColor(platform::Color::rgb255(180, 180, 180));
  timeLb->setTextAlignment(platform::TextAlignment::Right);
  badgeLb->setFont(platform::Font::system(11));
  badgeLb->setTextColor(platform::Color::white(1));
  badgeLb->setTextAlignment(platform::TextAlignment::Center);
  badgeLb->setBackgroundColor(platform::Color::rgb255(255, 58, 49));
  freshTagLb->setFont(platform::Font::system(10));
  freshTagLb->setTextColor(platform::Color::white(1));
  freshTagLb->setTextAlignment(platform::TextAlignment::Center);
  freshTagLb->setBackgroundColor(platform::Color::rgb255(255, 119, 71));
  freshTagLb->setText(kNewMark);
  fenxiaoLB->setFont(platform::Font::system(10));
  fenxiaoLB->setTextColor(platform::Color::rgb255(27, 149, 229));
  fenxiaoLB->setText(kDistributorMark);
  // The badge and both marks start hidden and appear only when a fill shows them; their texts here
  // are fixed, so a fill only switches the marks on or off.
  fenxiaoLB->setHidden(true);
  freshTagLb->setHidden(true);
  badgeLb->setHidden(true);
}

void MZCustomerMessageCell::didMoveToSuperview() {
  platform::TableViewCell::didMoveToSuperview();
  // This runs on every change of parent, so the flag keeps the parts from being added again. The
  // order of the list is the drawing order: the badge comes after the avatar because it overlaps
  // the avatar's top right corner.
  if (!attached_) {
    attached_ = true;
    for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{customerImageView, nameLb, fenxiaoLB, messageLb,
                                                                                   timeLb, badgeLb, freshTagLb}) {
      contentView()->addSubview(part);
    }
  }
  roundParts();
}

void MZCustomerMessageCell::roundParts() {
  for (const auto& label : {badgeLb, freshTagLb}) {
    // Half the height gives round ends: 9 for the 18-point badge, a circle, and 8 for the 16-point
    // mark. It depends on the current frame, so layoutSubviews calls this again once the frames
    // are set.
    label->layer().setCornerRadius(label->frame().height() / 2);
    label->setClipsToBounds(true);
  }
  customerImageView->layer().setCornerRadius(4);
  customerImageView->setClipsToBounds(true);
}

void MZCustomerMessageCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().width();
  customerImageView->setFrame(platform::Rect(15, 10, 45, 45));
  badgeLb->setFrame(platform::Rect(50, 5, 18, 18));
  // Starts at 70 and leaves the trailing space plus 60 on the right: a width of 375 with a
  // trailing of 10 gives 235. The lower bound keeps a narrow row from getting a negative width.
  nameLb->setFrame(platform::Rect(70, 12, std::max(0.0, width - 70 - nameLBTrailingConstraint - 60), 20));
  // Placed from the name's right edge, so the name's frame has to be set first.
  fenxiaoLB->setFrame(platform::Rect(nameLb->frame().maxX() + 4, 14, 40, 16));
  timeLb->setFrame(platform::Rect(width - 75, 12, 60, 16));
  messageLb->setFrame(platform::Rect(70, 36, std::max(0.0, width - 70 - 60), 18));
  freshTagLb->setFrame(platform::Rect(width - 55, 36, 40, 16));
  roundParts();
}

void MZCustomerMessageCell::setAvatar(const std::optional<std::string>& avatar) {
  if (avatar && !avatar->empty()) {
    customerImageView->setImageWithURL(*avatar, MZColorManager::imageForDefaultAvatar());
  } else {
    // Ends a load begun for an earlier fill, which could otherwise replace the default picture
    // with another customer's.
    customerImageView->cancelImageLoad();
    customerImageView->setImage(MZColorManager::imageForDefaultAvatar());
  }
}

// Replaces whatever buttons the row had. The customer and search fills use it; the message fill
// leaves rightButtons alone.
void MZCustomerMessageCell::setInvisibleSwipe() {
  // A hair-thin white button: the row offers no visible swipe action.
  rightButtons = {MZSwipeButton{"", platform::Color::white(1), 0.3, 65}};
  rightSwipeWidth = 0.3;
}

void MZCustomerMessageCell::buildCellWithMessageModel(const MZUserMessageModel& message) {
  uid = message.uid;
  // A count below 0 from the server is none.
  const auto unread = std::max(message.message_unread_count, 0);
  badgeLb->setHidden(unread == 0);
  // Two digits at most, for the 18-point badge: 7 shows "7" and 150 shows "99".
  badgeLb->setText(unread < 100 ? std::to_string(unread) : "99");
  // Clears the two-part name that a customer fill may have left, before the plain text is set.
  nameLb->setAttributedText({});
  nameLb->setText(message.comment.empty() ? message.nickname : message.nickname + " (" + message.comment + ")");
  messageLb->setText(MZBubbleCellModel::getShortContentFromUserMessage(message));
  timeLb->setText(MZDateParser::sharedInstance().getRelevantDateString(message.created_time, true));
  setAvatar(message.avatar);
  // A missing flag counts as not new.
  freshTagLb->setHidden(!message.is_new.value_or(false));
  const double screenWidth = platform::Screen::main().bounds().width();
  if (message.register_type && *message.register_type == "fenxiao") {
    fenxiaoLB->setHidden(false);
    nameLBTrailingConstraint = 50;
    // Measures the text just set, so it has to follow setText. On a 375-point screen a text 80
    // wide is below 375 - 205 = 170, so the trailing becomes 90 + 50 = 140. In a row of that width
    // the name then gets 105 and the mark starts at 179. A text of 170 or more keeps 50.
    const double textWidth = platform::FontMetrics::width(nameLb->text(), nameLb->font());
    // The mark follows the name closely: the label is no wider than its text.
    if (textWidth < screenWidth - kNameRoom) nameLBTrailingConstraint = (screenWidth - kNameRoom - textWidth) + 50;
  } else {
    fenxiaoLB->setHidden(true);
    nameLBTrailingConstraint = 10;
  }
  // The new trailing space takes effect only in layoutSubviews.
  setNeedsLayout();
}

void MZCustomerMessageCell::buildCellWithCustomerModel(const MZUserModel& user) {
  uid = user.uid;
  badgeLb->setHidden(true);
  timeLb->setText("");
  setAvatar(user.avatar);
  freshTagLb->setHidden(true);
  if (!user.comment.empty()) {
    // Two runs in one label, with a colour given only for the remark, so the name stands out from
    // it.
    nameLb->setAttributedText({{user.nickname, std::nullopt, std::nullopt},
                               {"（" + user.comment + "）", std::nullopt, kGreyRemark}});
  } else {
    nameLb->setAttributedText({});
    nameLb->setText(user.nickname);
  }
  setInvisibleSwipe();
  setNeedsLayout();
}

void MZCustomerMessageCell::buildCellWithSearchModel(const MZUserModel& user) {
  uid = user.uid;
  nameLb->setAttributedText({});
  nameLb->setText(user.nickname);
  // Search rows put the remark on the second line instead of after the name; without one the line
  // is emptied.
  messageLb->setText(user.comment.empty() ? "" : "备注：" + user.comment);
  timeLb->setText("");
  setAvatar(user.avatar);
  freshTagLb->setHidden(true);
  setInvisibleSwipe();
  setNeedsLayout();
}

void MZCustomerMessageCell::setHighlighted(bool highlighted, bool animated) {
  // The base class may repaint the backgrounds of subviews while a row is highlighted, which would
  // wipe out the badge and the mark. Their colours are read before the call and put back after it.
  const auto badge = badgeLb->backgroundColor();
  const auto fresh = freshTagLb->backgroundColor();
  platform::TableViewCell::setHighlighted(highlighted, animated);
  badgeLb->setBackgroundColor(badge);
  freshTagLb->setBackgroundColor(fresh);
}

void MZCustomerMessageCell::setSelected(bool selected, bool animated) {
  // Selection needs the same treatment as highlighting.
  const auto badge = badgeLb->backgroundColor();
  const auto fresh = freshTagLb->backgroundColor();
  platform::TableViewCell::setSelected(selected, animated);
  badgeLb->setBackgroundColor(badge);
  freshTagLb->setBackgroundColor(fresh);
}

bool MZCustomerMessageCell::tapRightButton(long index) {
  auto delegate = swipeDelegate.lock();
  // The size is converted to the signed type of the index, so a negative index is compared as
  // negative. The delegate is held weakly and may already be gone.
  if (!delegate || index < 0 || index >= static_cast<long>(rightButtons.size())) return false;
  return delegate->swipeTableCellTappedButton(*this, index);
}
