/*
 * Lays out two kinds of settings row, one with an icon, title and new mark, the other with a
 * user's picture and two lines of text. The constructors fix fonts and frames, and
 * didMoveToSuperview attaches the parts on its first call. The marks are made there too, so setRow
 * can place and switch them only once the cell has been put into a view.
 */
#include "shell/more/MZShopSettingTableViewCell.h"

#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Screen.h"
#include "ui/MZColorManager.h"

namespace {

const platform::Color kTitleColour = platform::Color::rgb255(80, 80, 80);

}  // namespace

MZShopSettingTableViewCell::MZShopSettingTableViewCell(const std::string& reuseIdentifier, bool haveIcon,
                                                       bool haveSmallPoint)
    : platform::TableViewCell(platform::CellStyle::Value1, reuseIdentifier),
      haveIcon_(haveIcon),
      haveSmallPoint_(haveSmallPoint) {
  setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  const double screenWidth = platform::Screen::main().bounds().width();
  // The title starts at 53, 16 points after the icon ends at 15 + 22 = 37. Without an icon it
  // starts at 15 and grows with the screen: 205 wide on one of 320.
  imageFrame = haveIcon ? platform::Rect(15, 11, 22, 22) : platform::Rect();
  textLblFrameX = haveIcon ? 53 : 15;
  labelFrame = haveIcon ? platform::Rect(53, 12, 135, 20.5) : platform::Rect(15, 12, screenWidth - 115, 20.5);
  iconView->setFrame(imageFrame);
  textLbl->setFrame(labelFrame);
  textLbl->setFont(platform::Font::system(16));
  textLbl->setTextColor(kTitleColour);
}

void MZShopSettingTableViewCell::didMoveToSuperview() {
  platform::TableViewCell::didMoveToSuperview();
  if (attached_) return;
  // Parts can only be attached once the cell is owned by a shared pointer.
  attached_ = true;
  auto content = contentView();
  content->addSubview(iconView);
  content->addSubview(textLbl);
  if (auto detail = detailTextLabel()) {
    detail->setFont(platform::Font::system(16));
    detail->setTextColor(platform::Color::rgb255(153, 153, 153));
  }
  if (haveSmallPoint_) {
    unreadPoint = MZNotificationCircleView::notificationCircleViewWithType(MZNotificationCircleView::kPoint,
                                                                           MZNotificationCircleView::kRightCentre, textLbl);
    unreadNumber = MZNotificationCircleView::notificationCircleViewWithType(MZNotificationCircleView::kNumber,
                                                                            MZNotificationCircleView::kRightCentre, textLbl);
    if (unreadNumber) unreadNumber->hiddenNotificationCircleView();
  }
}

void MZShopSettingTableViewCell::setRow(const MZServerCustomPageModel& row) {
  if (row.tool_icon.empty()) {
    // A reused cell would otherwise keep the icon of its former row.
    iconView->setImage(nullptr);
  } else {
    iconView->setImageWithURL(row.tool_icon, MZColorManager::imageForDefaultImage());
  }
  textLbl->setText(row.tool_title);
  if (auto detail = detailTextLabel()) detail->setText(row.tool_value);
  if (!unreadPoint || !unreadNumber) return;
  // Measured in the font size of textLbl and from the title's start: a title 64 wide gives 64 + 10
  // = 74. A new title size has to change in both places.
  const double x = platform::FontMetrics::width(row.tool_title, platform::Font::system(16)) + 10;
  unreadPoint->setCircleFrameByX(x);
  unreadNumber->setCircleFrameByX(x);
  // -1 shows the dot, 3 goes to the number mark as its value, and 0 hides both. The dot is set in
  // each branch because a reused cell may still show it.
  if (row.new_sign == -1) {
    unreadPoint->showNotificationCircleView();
    unreadNumber->hiddenNotificationCircleView();
  } else if (row.new_sign != 0) {
    unreadPoint->hiddenNotificationCircleView();
    unreadNumber->setValue(static_cast<double>(row.new_sign));
  } else {
    unreadPoint->hiddenNotificationCircleView();
    unreadNumber->hiddenNotificationCircleView();
  }
}

MZSettingUserInfoTableViewCell::MZSettingUserInfoTableViewCell(const std::string& reuseIdentifier)
    : platform::TableViewCell(platform::CellStyle::Value1, reuseIdentifier) {
  setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  const double width = frame().width() - 100;
  // In a row 80 high the picture is centred: 17.5 + 45 + 17.5. The texts start at 70, 10 points
  // after it ends.
  iconImageView->setFrame(platform::Rect(15, 17.5, 45, 45));
  userNameLbl->setFrame(platform::Rect(70, 19.5, width, 17.5));
  userNameLbl->setFont(platform::Font::system(16));
  userNameLbl->setTextColor(kTitleColour);
  // The second line starts at 19.5 + 17.5 + 8 = 45 and ends at 62.5, level with the bottom of the
  // picture.
  userTelLbl->setFrame(platform::Rect(70, userNameLbl->frame().maxY() + 8, width, 17.5));
  userTelLbl->setFont(platform::Font::system(13));
  userTelLbl->setTextColor(kTitleColour);
}

void MZSettingUserInfoTableViewCell::didMoveToSuperview() {
  platform::TableViewCell::didMoveToSuperview();
  if (attached_) return;
  attached_ = true;
  auto content = contentView();
  content->addSubview(iconImageView);
  content->addSubview(userNameLbl);
  content->addSubview(userTelLbl);
  iconImageView->layer().setCornerRadius(5);
  // Without clipping the image would paint over the rounded corners.
  iconImageView->setClipsToBounds(true);
}
