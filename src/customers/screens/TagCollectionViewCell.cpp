/*
 * Stacks a background, a label and a check mark, and styles the first two when the cell is about
 * to change superview.
 */
#include "customers/screens/TagCollectionViewCell.h"

TagCollectionViewCell::TagCollectionViewCell()
    : tagLb(std::make_shared<platform::Label>()),
      bgView(std::make_shared<platform::View>()),
      checkMarkImageView(std::make_shared<platform::ImageView>()) {
  // Added back to front: the background has to come first, or its white fill would cover the
  // label.
  addSubview(bgView);
  addSubview(tagLb);
  addSubview(checkMarkImageView);
}

void TagCollectionViewCell::willMoveToSuperview(platform::View* newSuperview) {
  platform::CollectionViewCell::willMoveToSuperview(newSuperview);
  bgView->layer().setBorderColor(platform::Color::darkGray());
  bgView->layer().setBorderWidth(0.5);
  bgView->layer().setCornerRadius(4);
  bgView->setBackgroundColor(platform::Color::whiteColor());
  tagLb->setBackgroundColor(platform::Color::clear());
}
