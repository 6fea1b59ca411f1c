/*
 * Builds one notice row from four labels. The constructor sets their starting look, the first move
 * to a superview attaches them, and each layout pass places them from the current width.
 * setViewsByObject() then fills in what depends on the notice; rows are reused, so it also resets
 * what the previous notice left.
 */
#include "shell/more/MZVNoticeCell.h"

#include "service/MZDateParser.h"

MZVNoticeCell::MZVNoticeCell(const std::string& reuseIdentifier)
    : platform::TableViewCell(platform::CellStyle::Default, reuseIdentifier) {
  titleLB->setFont(platform::Font::system(16));
  titleLB->setTextColor(platform::Color::rgb255(51, 51, 51));
  contentLB->setFont(platform::Font::system(14));
  contentLB->setTextColor(platform::Color::rgb255(153, 153, 153));
  contentLB->setNumberOfLines(2);
  timeLB->setFont(platform::Font::system(12));
  timeLB->setTextColor(platform::Color::rgb255(153, 153, 153));
  timeLB->setTextAlignment(platform::TextAlignment::Right);
  unreadLB->setBackgroundColor(platform::Color::rgb255(245, 74, 46));
  setSeparatorInset({});
}

void MZVNoticeCell::didMoveToSuperview() {
  platform::TableViewCell::didMoveToSuperview();
  // The superview can change more than once, so the flag keeps the labels from being added again.
  if (attached_) return;
  // Parts can only be attached once the cell is owned by a shared pointer.
  attached_ = true;
  auto content = contentView();
  content->addSubview(titleLB);
  content->addSubview(timeLB);
  content->addSubview(contentLB);
  content->addSubview(unreadLB);
}

void MZVNoticeCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().width();
  // At a width of 320 the title ends at 215, the time runs from 220 to 305, the text ends at 280
  // and the dot takes 287 to 305.
  titleLB->setFrame(platform::Rect(15, 10, width - 120, 20));
  timeLB->setFrame(platform::Rect(width - 100, 10, 85, 20));
  contentLB->setFrame(platform::Rect(15, 34, width - 55, 36));
  unreadLB->setFrame(platform::Rect(width - 33, 40, 18, 18));
}

void MZVNoticeCell::setViewsByObject(const MZNoticeModel& notice) {
  const bool unread = notice.is_read == 0;
  titleLB->setFont(unread ? platform::Font::boldSystem(16) : platform::Font::system(16));
  unreadLB->setHidden(!unread);
  if (unread) {
    // Half of the 18-point side, which turns the square into a circle.
    unreadLB->layer().setCornerRadius(9);
    unreadLB->setClipsToBounds(true);
  }
  titleLB->setText(notice.title);
  timeLB->setText(MZDateParser::sharedInstance().getRelevantDateString(notice.created_time, true));
  // A reused row must not keep another notice's text when this one has none to show.
  contentLB->setText(notice.type == "text" ? notice.content : std::string());
}
