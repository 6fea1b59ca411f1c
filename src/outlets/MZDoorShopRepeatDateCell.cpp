/*
 * Draws one weekday row of the repeat chooser. The constructor prepares the day label, the hidden
 * "taken" note and the tick; the two setters then switch tick and note on or off, each recording
 * its flag. The setters are independent: marking a day as taken does not remove its tick.
 */
#include "outlets/MZDoorShopRepeatDateCell.h"

#include "platform/graphics/ImageCodec.h"

MZDoorShopRepeatDateCell::MZDoorShopRepeatDateCell(const std::string& identifier)
    : platform::TableViewCell(platform::CellStyle::Default, identifier),
      dateLabel(std::make_shared<platform::Label>(platform::Rect(15, 12, 100, 20))),
      cantSelectLb(std::make_shared<platform::Label>(platform::Rect(120, 12, 160, 20))),
      selectIV(std::make_shared<platform::ImageView>(platform::Rect(0, 0, 15, 15))) {
  dateLabel->setFont(platform::Font::system(15));
  dateLabel->setTextColor(platform::Color::rgb255(51, 51, 51));
  cantSelectLb->setFont(platform::Font::system(12));
  cantSelectLb->setTextColor(platform::Color::rgb255(153, 153, 153));
  cantSelectLb->setTextAlignment(platform::TextAlignment::Right);
  cantSelectLb->setText(kCantSelectText);
  cantSelectLb->setHidden(true);
  // The accessory of a chosen day only: the tick is its highlighted picture.
  if (auto picture = platform::ImageCodec::named(kCheckPicture)) selectIV->setHighlightedImage(*picture);
  // The tick is set as the highlighted picture and no normal one is given, so without this the
  // view would have nothing to show.
  selectIV->setHighlighted(true);
}

void MZDoorShopRepeatDateCell::didMoveToSuperview() {
  platform::TableViewCell::didMoveToSuperview();
  // Keeps the labels from being added again when the cell moves to another parent.
  if (dateLabel->superview()) return;
  contentView()->addSubview(dateLabel);
  contentView()->addSubview(cantSelectLb);
}

void MZDoorShopRepeatDateCell::setIsSelect(bool select) {
  isSelect = select;
  // A null accessory removes the tick from the row; selectIV itself stays with the cell for the
  // next selection.
  setAccessoryView(select ? selectIV : nullptr);
}

void MZDoorShopRepeatDateCell::setIsCantSelect(bool cantSelect) {
  isCantSelect = cantSelect;
  cantSelectLb->setHidden(!cantSelect);
  setSelectionStyle(cantSelect ? platform::CellSelectionStyle::None : platform::CellSelectionStyle::Default);
}
