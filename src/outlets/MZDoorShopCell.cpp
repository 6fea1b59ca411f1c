/*
 * Builds an outlet row and fills it from a model. The constructor creates and styles the parts,
 * didMoveToSuperview attaches them, and setViewsByDoorShop sets the contents for the outlet at
 * hand. The badges decide how far right the name starts: setViewsByDoorShop stores that offset in
 * doorNameLabelLeftConstraint, and layoutSubviews turns it into frames.
 */
#include "outlets/MZDoorShopCell.h"

#include "ui/MZColorManager.h"

namespace {

const platform::Color kBlue = platform::Color::rgb255(27, 149, 229);
const platform::Color kOrange = platform::Color::rgb255(255, 119, 71);

void badge(platform::Label& label, const char* text, platform::Color color) {
  label.setHidden(false);
  label.setText(text);
  label.setBackgroundColor(color);
}

}  // namespace

MZDoorShopCell::MZDoorShopCell(const std::string& identifier)
    : platform::TableViewCell(platform::CellStyle::Default, identifier),
      iconIV(std::make_shared<platform::ImageView>(platform::Rect(15, 10, 50, 50))),
      doorNameLB(std::make_shared<platform::Label>()),
      doorAddressLB(std::make_shared<platform::Label>()),
      extractLB(std::make_shared<platform::Label>()),
      storeLB(std::make_shared<platform::Label>()) {
  doorNameLB->setFont(platform::Font::system(15));
  doorNameLB->setTextColor(platform::Color::rgb255(51, 51, 51));
  doorAddressLB->setFont(platform::Font::system(12));
  doorAddressLB->setTextColor(platform::Color::rgb255(153, 153, 153));
  for (const auto& label : {storeLB, extractLB}) {
    label->setFont(platform::Font::system(11));
    label->setTextColor(platform::Color::white(1));
    label->setTextAlignment(platform::TextAlignment::Center);
    label->layer().setCornerRadius(2);
    label->setClipsToBounds(true);
  }
  setSeparatorInset({0, 15, 0, 0});
}

void MZDoorShopCell::didMoveToSuperview() {
  platform::TableViewCell::didMoveToSuperview();
  // This hook can run more than once; an icon that already has a parent means all parts were
  // attached before.
  if (iconIV->superview()) return;
  for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{iconIV, storeLB, extractLB, doorNameLB,
                                                                                 doorAddressLB}) {
    contentView()->addSubview(part);
  }
}

void MZDoorShopCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().width();
  storeLB->setFrame(platform::Rect(kTextLeft + 10, 14, 40, 18));
  extractLB->setFrame(platform::Rect(kTextLeft + 55, 14, 40, 18));
  // With both badges the name starts at 75 + 105 = 180, which is 10 past the second badge's right
  // edge at 170. With one it starts at 135, with none at 85. In a row 320 wide the two-badge name
  // gets 320 - 180 - 15 = 125.
  const double nameLeft = kTextLeft + doorNameLabelLeftConstraint;
  doorNameLB->setFrame(platform::Rect(nameLeft, 13, width - nameLeft - 15, 20));
  doorAddressLB->setFrame(platform::Rect(kTextLeft + 10, 40, width - kTextLeft - 25, 18));
}

void MZDoorShopCell::setViewsByDoorShop(const MZDoorShopModel& shop) {
  if (!shop.image_thumb.empty()) {
    iconIV->setImageWithURL(shop.image_thumb.front(), MZColorManager::imageForDefaultImage());
  } else {
    // Replaces the picture of an outlet the row showed earlier.
    iconIV->setImage(MZColorManager::imageForDefaultImage());
  }
  doorNameLB->setText(shop.name);
  doorAddressLB->setText(shop.address.value_or(""));
  // Both badges are hidden first, because a reused row may still show those of another outlet;
  // badge() unhides the ones needed.
  storeLB->setHidden(true);
  extractLB->setHidden(true);
  if (shop.is_store && shop.is_self_fetch) {
    badge(*storeLB, "门店", kBlue);
    badge(*extractLB, "自提", kOrange);
    doorNameLabelLeftConstraint = 105;
  } else if (shop.is_store) {
    badge(*storeLB, "门店", kBlue);
    doorNameLabelLeftConstraint = 60;
  } else if (shop.is_self_fetch) {
    // A pick-up point alone borrows storeLB, the left-hand slot, so no gap is left before its
    // badge.
    badge(*storeLB, "自提", kOrange);
    doorNameLabelLeftConstraint = 60;
  } else {
    doorNameLabelLeftConstraint = 10;
  }
  // The name's frame depends on the offset just chosen, so a new layout pass is requested.
  setNeedsLayout();
}
