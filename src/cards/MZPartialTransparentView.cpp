#include "cards/MZPartialTransparentView.h"

MZPartialTransparentView::MZPartialTransparentView(platform::Rect frame, platform::Rect holeFrame,
                                                   platform::Color backgroundColor)
    : platform::View(frame), hole_(holeFrame), fill_(backgroundColor) {
  setUserInteractionEnabled(false);
  setBackgroundColor(platform::Color::clear());
  hintLabel = std::make_shared<platform::Label>(platform::Rect(0, holeFrame.maxY() + 10, frame.width(), 20));
  hintLabel->setText(std::string(kHint));
  hintLabel->setTextAlignment(platform::TextAlignment::Center);
  hintLabel->setFont(platform::Font::system(13));
  hintLabel->setTextColor(platform::Color::rgb(0.6, 0.6, 0.6));
  addSubview(hintLabel);
}

void MZPartialTransparentView::draw(platform::Canvas& canvas) const {
  // The cover is drawn on a layer of its own, then laid over what is below: clearing the hole on
  // the shared canvas would clear the photo under it as well.
  const auto b = bounds();
  const double s = canvas.target().scale();
  platform::Image layer(platform::Image::pixelsFor(b.width(), s), platform::Image::pixelsFor(b.height(), s), s);
  if (layer.isEmpty()) return;
  platform::Canvas own(layer);
  own.fill(fill_);
  own.setBlendMode(platform::BlendMode::Copy);
  own.fillRoundedRect(hole_, kHoleRadius, platform::Color::clear());
  canvas.drawImage(layer, b);
}
