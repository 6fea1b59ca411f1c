/*
 * Supplies what the action panels share: the rounded mask, the title and cancel controls made on
 * first use, the height limit and the report of a choice. A subclass adds the controls to itself,
 * wires its buttons to tapAction and places them in its layout.
 */
#include "ui/PLActionContentView.h"

#include "platform/ui/Layer.h"

using namespace platform;

void PLActionContentView::setRoundedTopCorner(bool rounded) {
  if (rounded) {
    auto mask = std::make_shared<Layer>(Rect(Point{}, bounds().size));
    mask->setCornerRadius(kTopCornerRadius);
    mask->setMaskedCorners(kCornerTopLeft | kCornerTopRight);
    layer().setMask(mask);
  } else {
    // Dropping the mask brings the square corners back.
    layer().setMask(nullptr);
  }
  roundedTopCorner_ = rounded;
  setNeedsLayout();
}

std::shared_ptr<Label> PLActionContentView::makeTitleLabel() {
  auto label = std::make_shared<Label>(Rect());
  label->setBackgroundColor(Color::clear());
  label->setFont(Font::boldSystem(17));
  label->setTextAlignment(TextAlignment::Center);
  label->setTextColor(Color::black());
  return label;
}

std::shared_ptr<Label> PLActionContentView::titleLabel() {
  if (!titleLabel_) titleLabel_ = makeTitleLabel();
  return titleLabel_;
}

// The button comes without a parent or an action; the panel adds both. Its tag of -1 is what
// tapAction later reports.
std::shared_ptr<Button> PLActionContentView::cancelButton() {
  if (cancelButton_) return cancelButton_;
  cancelButton_ = std::make_shared<Button>(ButtonType::System);
  cancelButton_->titleLabel()->setFont(Font::system(18));
  cancelButton_->setTitleColor(Color::rgb255(127, 131, 133));
  cancelButton_->setTitle(std::string(kCancelTitle));
  cancelButton_->setBackgroundColor(Color::whiteColor());
  cancelButton_->setTag(kCancelIndex);
  cancelLine_ = std::make_shared<View>(Rect(0, 0, cancelButton_->frame().width(), 0.5));
  cancelLine_->setAutoresizingMask(kFlexibleWidth);
  cancelLine_->setBackgroundColor(Color::rgb255(221, 225, 227));
  cancelButton_->addSubview(cancelLine_);
  return cancelButton_;
}

void PLActionContentView::placeCancelButton(Rect frame) {
  cancelButton()->setFrame(frame);
}

double PLActionContentView::contentHeightLimit() {
  // A negative value means not yet taken. A first pass at height 667 fixes 400.2, and a panel
  // later shrunk to 300 still gets 400.2 rather than 180.
  if (heightLimit_ < 0) heightLimit_ = maxContentScrollViewHeight();
  return heightLimit_;
}

// Senders that are not buttons are ignored, and without a block a tap reports nothing.
void PLActionContentView::tapAction(Control& sender) {
  if (!dynamic_cast<Button*>(&sender)) return;
  if (actionBlock_) actionBlock_(sender.tag());
}
