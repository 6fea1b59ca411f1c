/*
 * Shows one hours entry as two stacked labels. The constructor builds and styles them, the first
 * move into a parent view attaches them, and each `initUIWithModel` call refills both.
 */
#include "outlets/MZDoorShopBSTimeCell.h"

#include "outlets/MZSortBSTime.h"

MZDoorShopBSTimeCell::MZDoorShopBSTimeCell(const std::string& identifier)
    : platform::TableViewCell(platform::CellStyle::Default, identifier),
      bsTimeLabel(std::make_shared<platform::Label>(platform::Rect(15, 8, 290, 20))),
      bsDateLabel(std::make_shared<platform::Label>(platform::Rect(15, 30, 290, 18))) {
  bsTimeLabel->setFont(platform::Font::system(15));
  bsTimeLabel->setTextColor(platform::Color::rgb255(51, 51, 51));
  bsDateLabel->setFont(platform::Font::system(12));
  bsDateLabel->setTextColor(platform::Color::rgb255(153, 153, 153));
  setAccessoryType(platform::CellAccessory::DisclosureIndicator);
}

// Runs on every move, also when the cell leaves its parent, so this check makes the labels attach
// just once.
void MZDoorShopBSTimeCell::didMoveToSuperview() {
  platform::TableViewCell::didMoveToSuperview();
  if (bsTimeLabel->superview()) return;
  contentView()->addSubview(bsTimeLabel);
  contentView()->addSubview(bsDateLabel);
}

// The times are compared as text: "09:00" and "18:30" give "09:00 - 18:30".
std::string MZDoorShopBSTimeCell::timesText(const MZDoorShopBSTimeModel& model) {
  if (model.open_time == model.close_time) return kAllDay;
  return model.open_time + " - " + model.close_time;
}

void MZDoorShopBSTimeCell::initUIWithModel(const MZDoorShopBSTimeModel& model) {
  bsTimeLabel->setText(timesText(model));
  bsDateLabel->setText(MZWeekdays::join(model.weekdays));
}
