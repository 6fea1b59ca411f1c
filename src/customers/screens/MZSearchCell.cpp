/*
 * Places a search row's labels in one of two ways, chosen by the title text at layout time.
 */
#include "customers/screens/MZSearchCell.h"

#include <algorithm>

#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Label.h"

// Matches the exact text, so a title reworded elsewhere must be changed here too or it gets the
// picture layout.
bool MZSearchCell::isWholeRowText(const std::string& text) {
  return text == "分销商" || text == "更多我接待过的客户" || text == "查看更多" || text == "手机粉丝" || text == "微信粉丝";
}

void MZSearchCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double width = bounds().width();
  imageView()->setFrame(platform::Rect(15, 10, 45, 45));
  imageView()->setClipsToBounds(true);
  imageView()->layer().setCornerRadius(4);
  // Resets the grey that a reused cell may keep from a whole-row text.
  textLabel()->setTextColor(platform::Color::black());
  if (isWholeRowText(textLabel()->text())) {
    textLabel()->setFrame(platform::Rect(15, 0, width, 44));
    textLabel()->setTextColor(platform::Color::rgb255(80, 80, 80));
    textLabel()->setFont(platform::Font::system(15));
    detailTextLabel()->setFrame(platform::Rect());
  } else {
    const double needed = platform::FontMetrics::width(textLabel()->text(), textLabel()->font());
    // The title takes its measured width up to a cap: in a row 375 wide, at most 243, leaving 62
    // free on the right.
    textLabel()->setFrame(platform::Rect(70, 10, std::min(needed, width - 132), 21));
    detailTextLabel()->setFrame(platform::Rect(70, textLabel()->frame().maxY() + 3, width - 70, 21));
  }
  detailTextLabel()->setTextColor(platform::Color::lightGray());
  setSeparatorInset({0, 15, 0, 0});
}
