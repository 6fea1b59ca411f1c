#include "customers/screens/MZCustomerTagsHeaderView.h"

std::shared_ptr<MZCustomerTagsHeaderView> MZCustomerTagsHeaderView::make(platform::Rect frame) {
  auto header = std::make_shared<MZCustomerTagsHeaderView>(frame);
  // In line with the chips below (13 points in), in the grey of the app's section headings.
  header->titleLabel = std::make_shared<platform::Label>(platform::Rect(13, 12, frame.width() - 26, 26));
  header->titleLabel->setFont(platform::Font::system(13));
  header->titleLabel->setTextColor(platform::Color::rgb255(102, 102, 102));
  header->titleLabel->setText(kTitle);
  header->addSubview(header->titleLabel);
  return header;
}
