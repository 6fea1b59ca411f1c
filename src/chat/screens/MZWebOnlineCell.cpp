/*
 * Shows a single line of notice text, attached once and stretched over the row's full height with
 * 15 points free on either side.
 */
#include "chat/screens/MZWebOnlineCell.h"

MZWebOnlineCell::MZWebOnlineCell(const std::string& identifier)
    : platform::TableViewCell(platform::CellStyle::Default, identifier), noticeLb(std::make_shared<platform::Label>()) {
  noticeLb->setFont(platform::Font::system(13));
  noticeLb->setTextColor(platform::Color::rgb255(80, 80, 80));
  setBackgroundColor(platform::Color::rgb255(249, 249, 249));
}

void MZWebOnlineCell::didMoveToSuperview() {
  platform::TableViewCell::didMoveToSuperview();
  // Later moves between superviews return here, so the label is added a single time.
  if (attached_) return;
  attached_ = true;
  contentView()->addSubview(noticeLb);
}

void MZWebOnlineCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const auto bounds = contentView()->bounds();
  noticeLb->setFrame(platform::Rect(15, 0, bounds.width() - 30, bounds.height()));
}
