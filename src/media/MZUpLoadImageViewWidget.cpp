/*
 * Builds the upload overlay in one call, sizing its parts from a single whole number, and puts it
 * on the key window. The box holds the dark layer, the ring and the label, in that order, so the
 * later ones lie on top. Box and widget are added to the window separately, so taking the overlay
 * down means removing both. Progress, text and colour changes are passed on to the parts.
 */
#include "media/MZUpLoadImageViewWidget.h"

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

using platform::Color;
using platform::Rect;

std::shared_ptr<MZUpLoadImageViewWidget> MZUpLoadImageViewWidget::initWithFrame(Rect frame) {
  // The constructor is private, which std::make_shared cannot reach, hence the plain new.
  std::shared_ptr<MZUpLoadImageViewWidget> widget(new MZUpLoadImageViewWidget(frame));
  // The widget only keeps the overlay's parts; its own frame must not catch taps.
  widget->setUserInteractionEnabled(false);
  // Whole-number divisions, as the box has always been laid out.
  const int e = static_cast<int>(frame.width());
  const auto screen = platform::Screen::main().bounds();

  // Centred across, and above the middle by design of the offsets: on a 375 x 667 screen with e =
  // 150, x is 187.5 - 75 = 112.5 and y is 333.5 - 37 - 32 = 264.5.
  widget->imageView_ = std::make_shared<platform::ImageView>(
      Rect(screen.width() * 0.5 - e / 2, screen.height() * 0.5 - e / 4 - 32, e, e));
  widget->imageView_->layer().setCornerRadius(8);
  widget->imageView_->setClipsToBounds(true);
  widget->imageView_->setContentMode(platform::ContentMode::ScaleAspectFill);

  widget->imageBgView_ = std::make_shared<platform::View>(Rect(0, 0, e, e));
  widget->imageBgView_->setBackgroundColor(Color::black());
  widget->imageBgView_->setAlpha(0.85);
  widget->imageView_->addSubview(widget->imageBgView_);

  // With e = 150 the ring is 56 wide at x = 47, so its centre is 47 + 28 = 75, the middle of the
  // box. The corner radius below, 25 + 3 = 28, is half the width and makes it a circle.
  const int ring = e / 3 + 6;
  widget->uploadImageView_ = std::make_shared<MZUpLoadWidget>(Rect(e / 3 - 3, e / 5, ring, ring), 0);
  auto& r = *widget->uploadImageView_;
  r.setBackgroundColor(Color::clear());
  r.setStrokeColor(Color::whiteColor());
  r.setRadiusPercent(0.5);
  r.layer().setCornerRadius(e / 6 + 3);
  r.setClipsToBounds(true);
  r.setCoverWidth(8);
  r.loadUpdateImageView();
  widget->imageView_->addSubview(widget->uploadImageView_);

  // Starts just under the ring: for e = 150 the ring ends at 30 + 56 = 86 and the label begins at
  // 9 * 9 + 10 = 91, since 150 / 16 is cut to 9.
  widget->mesLabel_ = std::make_shared<platform::Label>(Rect(5, 9 * (e / 16) + 10, e - 10, e / 4));
  widget->mesLabel_->setText(kUploadingText);
  widget->styleLabel();
  widget->imageView_->addSubview(widget->mesLabel_);

  if (auto window = platform::Application::shared().keyWindow()) {
    // Held weakly, so the overlay does not keep the window alive.
    widget->keyWindowView_ = window;
    window->addSubview(widget->imageView_);
    window->addSubview(widget);
  }
  return widget;
}

void MZUpLoadImageViewWidget::styleLabel() {
  mesLabel_->setBackgroundColor(Color::clear());
  mesLabel_->setTextColor(Color::whiteColor());
  mesLabel_->setFont(platform::Font::boldSystem(13));
  mesLabel_->setTextAlignment(platform::TextAlignment::Center);
}

void MZUpLoadImageViewWidget::setMessageLabelText(const std::string& text) {
  mesLabel_->setText(text);
  styleLabel();
}

void MZUpLoadImageViewWidget::updateImageWithTotalBytes(std::int32_t totalBytes, std::int32_t downLoadBytes) {
  uploadImageView_->updateWithTotalBytes(totalBytes, downLoadBytes);
}

void MZUpLoadImageViewWidget::setCloseImageColor(Color trackColor, Color fillColor) {
  uploadImageView_->setClosedIndicatorBackgroundStrokeColor(trackColor);
  // Replaces the white set when the ring was made.
  uploadImageView_->setStrokeColor(fillColor);
}

void MZUpLoadImageViewWidget::removeAllViewFormSuperView() {
  if (uploadImageView_) uploadImageView_->removeFromSuperview();
  if (imageView_) imageView_->removeFromSuperview();
  if (imageBgView_) imageBgView_->removeFromSuperview();
  if (mesLabel_) mesLabel_->removeFromSuperview();
  // The widget is a child of the window in its own right, so removing the box does not take it
  // along. The parts are attached only in initWithFrame, so showing the overlay again takes a new
  // one.
  removeFromSuperview();
}

void MZUpLoadImageViewWidget::setUpLoadImage(const std::shared_ptr<platform::Image>&) {}
