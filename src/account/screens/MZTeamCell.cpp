/*
 * Lays out a shop row by fixed numbers on top of the base layout.
 */
#include "account/screens/MZTeamCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

void MZTeamCell::layoutSubviews() {
  // The base class goes first: its layout supplies the label's y and height that are kept below,
  // and run later it could overwrite these frames.
  platform::TableViewCell::layoutSubviews();
  auto image = imageView();
  image->setFrame(platform::Rect(10, 5.75, 44, 44));
  image->layer().setCornerRadius(4);
  image->setClipsToBounds(true);
  auto label = textLabel();
  const auto frame = label->frame();
  label->setFrame(platform::Rect(66, frame.origin.y, 170, frame.size.height));
  setSeparatorInset(platform::EdgeInsets{0, 10, 0, 0});
}
