#include "ui/MZFailedListNotice.h"

#include "platform/ui/Button.h"
#include "ui/MZViewControllerLoader.h"

void MZFailedListNotice::show(const std::shared_ptr<platform::View>& place, std::function<void()> retry) {
  if (!place) return;
  // The empty text would claim a list the read never gave.
  MZViewControllerLoader::removeEmptyIndicatorFromView(place);
  // Made when first said: most lists never fail, and their notices hold nothing.
  if (!retry_) retry_ = std::make_shared<std::function<void()>>();
  *retry_ = std::move(retry);
  if (!button_) {
    button_ = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(0, 0, place->bounds().width(), 40));
    button_->setTitle(kText);
    button_->setTitleColor(platform::Color::rgb255(180, 180, 180));
    button_->titleLabel()->setFont(platform::Font::system(16));
    button_->addAction(platform::kTouchUpInside, [retry = retry_](platform::Control&) {
      if (*retry) (*retry)();
    });
  }
  button_->setFrame(MZViewControllerLoader::measureFrameFor(*button_, *place));
  place->addSubview(button_);
}

void MZFailedListNotice::hide() {
  if (button_) button_->removeFromSuperview();
}
