/*
 * Builds the overlay in one pass: the factory creates the view, lays out the hint from the scan
 * frame's geometry and the bar from the view's own height, then wires the taps. Positions are
 * computed once from the frame passed in, and nothing here recomputes them. A tap on the bar or on
 * the button inside it ends in rightBtnClick, which passes it to the weakly held delegate.
 */
#include "scan/MZWriteOffScanView.h"

#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/ImageCodec.h"

std::shared_ptr<MZWriteOffScanView> MZWriteOffScanView::initWithFrame(platform::Rect frame, double scanViewY,
                                                                     double scanViewWidth) {
  // Made whole before anything is added, so every part knows the view it lies in.
  auto view = std::make_shared<MZWriteOffScanView>(frame);
  // Creates bar_ and manualInput_, so it must run before the loop below copies those pointers.
  view->p_setupInitViewWith(scanViewY, scanViewWidth);
  // The view owns the buttons and they keep their actions, so a strong capture would form a cycle
  // that keeps the view alive.
  std::weak_ptr<MZWriteOffScanView> weak = view;
  for (const auto& button : {view->bar_, view->manualInput_}) {
    button->addAction(platform::kTouchUpInside, [weak](platform::Control& sender) {
      if (auto self = weak.lock()) self->rightBtnClick(sender);
    });
  }
  return view;
}

void MZWriteOffScanView::p_setupInitViewWith(double scanViewY, double scanViewWidth) {
  p_setupDetailLblWith(scanViewY, scanViewWidth);
  p_setupToolbarInBottom();
}

// With scanViewY 100 and scanViewWidth 200, the hint starts at y 320, 20 below the frame, and ends
// at 364.
void MZWriteOffScanView::p_setupDetailLblWith(double scanViewY, double scanViewWidth) {
  // The frame is square: its bottom edge lies its width below its top.
  hint_ = std::make_shared<platform::Label>(platform::Rect(0, scanViewY + scanViewWidth + 20, frame().width(), 44));
  hint_->setText(kHint);
  hint_->setNumberOfLines(2);
  hint_->setTextAlignment(platform::TextAlignment::Center);
  hint_->setTextColor(platform::Color::whiteColor());
  hint_->setFont(platform::Font::system(16));
  addSubview(hint_);
}

void MZWriteOffScanView::p_setupToolbarInBottom() {
  const double width = frame().width();
  bar_ = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                            platform::Rect(0, frame().height() - kBarHeight, width, kBarHeight));
  bar_->setBackgroundColor(platform::Color::rgb(0, 0, 0, 0.6));
  const auto font = platform::Font::system(16);
  const auto textSize = platform::FontMetrics::size(kManualInput, font);
  // The 40 added to the text's width holds the 30-wide icon and a gap of 10 before the label.
  manualInput_ = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                    platform::Rect(0, 0, textSize.width + 40, kBarHeight));
  // The centre is in the bar's coordinates, as manualInput_ becomes its subview.
  manualInput_->setCenter({width / 2, kBarHeight / 2});
  // A picture that isn't found gives a null image; the label keeps its place either way.
  auto icon = p_setupUIImageViewWithFrame(platform::Rect(0, 0, 30, 30), [] {
    auto found = platform::ImageCodec::named(kManualInputPicture);
    return found ? *found : nullptr;
  }());
  icon->setCenter({15, kBarHeight / 2});
  manualInput_->addSubview(icon);
  auto label = p_setupLabelWithFrame(platform::Rect(40, 0, textSize.width, textSize.height), kManualInput);
  // Keeps the label's left edge at 40 and only moves it down to the bar's middle.
  label->setCenter({40 + textSize.width / 2, kBarHeight / 2});
  manualInput_->addSubview(label);
  bar_->addSubview(manualInput_);
  addSubview(bar_);
}

void MZWriteOffScanView::rightBtnClick(platform::Control&) {
  // Without a living delegate the tap does nothing.
  if (auto delegate = delegate_.lock()) delegate->rightBtnClickInWriteOffScanView();
}

std::shared_ptr<platform::Label> MZWriteOffScanView::p_setupLabelWithFrame(platform::Rect frame, const std::string& text) {
  auto label = std::make_shared<platform::Label>(frame);
  label->setText(text);
  label->setTextColor(platform::Color::whiteColor());
  label->setTextAlignment(platform::TextAlignment::Center);
  label->setFont(platform::Font::system(16));
  return label;
}

std::shared_ptr<platform::ImageView> MZWriteOffScanView::p_setupUIImageViewWithFrame(platform::Rect frame,
                                                                                    std::shared_ptr<platform::Image> image) {
  auto view = std::make_shared<platform::ImageView>(frame);
  view->setImage(std::move(image));
  view->setContentMode(platform::ContentMode::ScaleAspectFit);
  return view;
}
