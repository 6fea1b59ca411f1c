/*
 * Sets up a value-style row with a disclosure arrow and moves its two labels apart after the
 * standard layout.
 */
#include "orders/MZChooseReasonCell.h"

#include "platform/ui/Screen.h"

MZChooseReasonCell::MZChooseReasonCell() : TableViewCell(platform::CellStyle::Value1, kIdentifier) {
  const auto colour = platform::Color::rgb255(80, 80, 80);
  for (const auto& label : {textLabel(), detailTextLabel()}) {
    label->setFont(platform::Font::system(14));
    label->setTextColor(colour);
  }
  setAccessoryType(platform::CellAccessory::DisclosureIndicator);
}

// A screen 736 points high or more gives 10, a shorter one 5.
double MZChooseReasonCell::spread() { return platform::Screen::main().bounds().height() >= 736 ? 10 : 5; }

void MZChooseReasonCell::layoutSubviews() {
  // The base layout must come first, because the shifts below start from the frames it sets.
  TableViewCell::layoutSubviews();
  const double d = spread();
  auto title = textLabel();
  title->setFrame(title->frame().offsetBy(-d, 0));
  auto reason = detailTextLabel();
  reason->setFrame(reason->frame().offsetBy(d, 0));
}
