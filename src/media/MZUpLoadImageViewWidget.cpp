#include "media/MZUpLoadImageViewWidget.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

using platform::Color;
using platform::Rect;

void MZUploadProgressRing::setProgress(double progress) {
  progress_ = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
}

void MZUploadProgressRing::draw(platform::Canvas& canvas) const {
  const Rect b = bounds();
  const double radius = std::min(b.width(), b.height()) / 2;
  // The track, then the filled share as short segments along the circle.
  canvas.strokeRoundedRect(b, radius, 2, Color::white(1, 0.3));
  const int steps = static_cast<int>(std::floor(progress_ * 60));
  for (int i = 0; i < steps; ++i) {
    const double angle = -M_PI / 2 + (i + 0.5) * (2 * M_PI / 60);
    const double x = b.midX() + (radius - 1) * std::cos(angle);
    const double y = b.midY() + (radius - 1) * std::sin(angle);
    canvas.fillRect(Rect(x - 1, y - 1, 2, 2), Color::whiteColor());
  }
}

std::shared_ptr<MZUpLoadImageViewWidget> MZUpLoadImageViewWidget::initWithFrame(Rect frame) {
  std::shared_ptr<MZUpLoadImageViewWidget> widget(new MZUpLoadImageViewWidget(frame));
  // The widget only keeps the overlay's parts; its own empty frame must not catch taps.
  widget->setUserInteractionEnabled(false);
  const double w = frame.width();
  const auto screen = platform::Screen::main().bounds();
  const Rect square((screen.width() - w) / 2, screen.height() / 2 - w / 4 - 32, w, w);

  widget->imageView_ = std::make_shared<platform::ImageView>(square);
  widget->imageView_->layer().setCornerRadius(8);
  widget->imageView_->setClipsToBounds(true);

  widget->shade_ = std::make_shared<platform::View>(Rect(0, 0, w, w));
  widget->shade_->setBackgroundColor(Color::black());
  widget->shade_->setAlpha(0.85);
  widget->imageView_->addSubview(widget->shade_);

  const double ring = w / 2;
  widget->ring_ = std::make_shared<MZUploadProgressRing>(Rect((w - ring) / 2, w / 2 - ring / 2 - 10, ring, ring));
  widget->imageView_->addSubview(widget->ring_);

  widget->label_ = std::make_shared<platform::Label>(Rect(0, w - 30, w, 20));
  widget->label_->setText(kUploadingText);
  widget->label_->setTextColor(Color::whiteColor());
  widget->label_->setFont(platform::Font::boldSystem(13));
  widget->label_->setTextAlignment(platform::TextAlignment::Center);
  widget->imageView_->addSubview(widget->label_);

  if (auto window = platform::Application::shared().keyWindow()) {
    window->addSubview(widget->imageView_);
    window->addSubview(widget);
  }
  return widget;
}

void MZUpLoadImageViewWidget::removeAllViewFormSuperView() {
  if (imageView_) imageView_->removeFromSuperview();
  removeFromSuperview();
}

void MZUpLoadImageViewWidget::setUpLoadImage(const std::shared_ptr<platform::Image>&) {}

void MZUpLoadImageViewWidget::updateImageWithTotalBytes(std::int64_t totalBytes, std::int64_t downLoadBytes) {
  ring_->setProgress(totalBytes > 0 ? static_cast<double>(downLoadBytes) / static_cast<double>(totalBytes) : 0.0);
}
