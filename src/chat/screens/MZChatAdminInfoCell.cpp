/*
 * Fills and lays out one admin row. The constructor makes the subviews once, setAdmin puts an
 * admin's data into them, and layoutSubviews places them from the current width of the content
 * view. Because setAdmin ends by asking for a layout, callers need only hand over the admin and
 * the name of a check picture.
 */
#include "chat/screens/MZChatAdminInfoCell.h"

#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Accessibility.h"
#include "ui/MZColorManager.h"

MZChatAdminInfoCell::MZChatAdminInfoCell(const std::string& identifier)
    : platform::TableViewCell(platform::CellStyle::Default, identifier) {
  nameLabel = std::make_shared<platform::Label>();
  nameLabel->setFont(platform::Font::system(15));
  onlineLabel = std::make_shared<platform::Label>();
  onlineLabel->setFont(platform::Font::system(12));
  onlineLabel->setTextColor(platform::Color::gray());
  avatarImageView = std::make_shared<platform::ImageView>();
  avatarImageView->layer().setCornerRadius(4);
  avatarImageView->layer().setBorderWidth(0.5);
  avatarImageView->layer().setBorderColor(platform::Color::rgb255(151, 151, 151));
  avatarImageView->setClipsToBounds(true);
  checkImageView = std::make_shared<platform::ImageView>();
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{checkImageView, avatarImageView, nameLabel, onlineLabel}) {
    contentView()->addSubview(v);
  }
  setSeparatorInset(platform::EdgeInsets{0, 15, 0, 0});
  setBackgroundColor(platform::Color::whiteColor());
}

std::string MZChatAdminInfoCell::onlineText(std::int32_t online) {
  if (online == 2) return "忙碌";
  if (online == 1) return "在线";
  return "离线";
}

// The caller decides the check state. This method only turns the picture name into a mark, and the
// name stays readable in checkPicture.
void MZChatAdminInfoCell::setAdmin(const MZChatAdmin& admin, const std::string& check) {
  nameLabel->setText(admin.nickname);
  onlineLabel->setText(onlineText(admin.online));
  const auto placeholder = MZColorManager::imageForDefaultAvatar();
  if (admin.avatar.empty()) {
    avatarImageView->setImage(placeholder);
  } else {
    // The suffix asks for a 160 by 160 version, which is ample for a view of 40 by 40 points.
    avatarImageView->setImageWithURL(admin.avatar + "!160x160.jpg", placeholder);
  }
  checkPicture = check;
  auto picture = [](const std::string& name) {
    auto image = platform::ImageCodec::named(name);
    return image ? *image : nullptr;
  };
  // The chosen admin's tick is the mark's highlighted picture, drawn over the empty circle.
  const bool chosen = check == kChosen;
  // For a chosen admin the plain image is the empty circle and the tick shows through the
  // highlighted state. Any other state draws its own picture unhighlighted.
  checkImageView->setImage(picture(chosen ? kNotChosen : check));
  checkImageView->setHighlightedImage(picture(kChosen));
  checkImageView->setHighlighted(chosen);
  // An admin already in the chat cannot be chosen: said as well as drawn.
  platform::accessibility::setDimmed(*checkImageView, check == kInReception);
  setNeedsLayout();
}

void MZChatAdminInfoCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const auto b = contentView()->bounds();
  checkImageView->setFrame(platform::Rect(15, (b.height() - 20) / 2, 20, 20));
  avatarImageView->setFrame(platform::Rect(45, 8, 40, 40));
  // In a row 320 wide the name runs from 95 to 245 and the state from 260 to 310, so a long name
  // cannot run under the state.
  nameLabel->setFrame(platform::Rect(95, 8, b.width() - 170, 40));
  onlineLabel->setFrame(platform::Rect(b.width() - 60, 8, 50, 40));
}
