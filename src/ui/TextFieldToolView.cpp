/*
 * Assembles the keyboard bar from two hairlines and a button, and passes the button's taps on to
 * one replaceable callback.
 */
#include "ui/TextFieldToolView.h"

#include "platform/ui/Label.h"

using namespace platform;

std::shared_ptr<TextFieldToolView> TextFieldToolView::initWithFrame(Rect frame) {
  const double w = frame.width(), h = frame.height();
  auto bar = std::make_shared<TextFieldToolView>(frame);
  bar->setBackgroundColor(Color::rgb255(240, 241, 243));
  bar->topLine_ = std::make_shared<View>(Rect(0, 0, w, 0.5));
  bar->topLine_->setBackgroundColor(Color::rgb255(146, 147, 149));
  bar->addSubview(bar->topLine_);
  // The button's y is worked out in single precision, as the bar has always placed it.
  const float y = static_cast<float>(h) * 0.5f - 12.0f;
  bar->doneButton_ = std::make_shared<Button>(ButtonType::System, Rect(w - 44, y, 32, 24));
  bar->doneButton_->setTitle(std::string(kDoneTitle));
  bar->doneButton_->setTitleColor(Color::rgb255(60, 120, 230));
  bar->doneButton_->titleLabel()->setFont(Font::system(16));
  bar->doneButton_->setBackgroundColor(Color::clear());
  std::weak_ptr<TextFieldToolView> weak = bar;
  // Captured weakly, since the bar owns the button that stores this action.
  bar->doneButton_->addAction(kTouchUpInside, [weak](Control& sender) {
    if (auto self = weak.lock()) self->commitButtonAction(static_cast<Button&>(sender));
  });
  bar->addSubview(bar->doneButton_);
  bar->bottomLine_ = std::make_shared<View>(Rect(0, h - 0.5, w, 0.5));
  bar->bottomLine_->setBackgroundColor(Color::rgb255(213, 215, 219));
  bar->addSubview(bar->bottomLine_);
  return bar;
}

void TextFieldToolView::commitButtonAction(Button& button) {
  // Looked up at tap time, so a callback set after construction works; without one the tap does
  // nothing.
  if (block_) block_(button);
}
