#include "ui/MZToastView.h"

#include <algorithm>

namespace {
constexpr double kPictureSide = 37;
constexpr double kPadding = 12;
constexpr double kTextWidth = 160;
// Views laid in the window after the box go back under it within a frame.
constexpr auto kFrame = std::chrono::microseconds(1000000 / 60);
}  // namespace

std::shared_ptr<MZToastView> MZToastView::make(std::shared_ptr<platform::Image> picture, const std::string& text) {
  std::shared_ptr<MZToastView> box(new MZToastView());
  box->text_ = text;
  box->picture_ = std::make_shared<platform::ImageView>(platform::Rect((kWidth - kPictureSide) * 0.5, kPadding, kPictureSide, kPictureSide));
  box->picture_->setImage(std::move(picture));
  box->picture_->setContentMode(platform::ContentMode::ScaleAspectFit);
  box->label_ = std::make_shared<platform::Label>();
  box->label_->setText(text);
  box->label_->setFont(platform::Font::system(16));
  box->label_->setTextColor(platform::Color::whiteColor());
  box->label_->setTextAlignment(platform::TextAlignment::Center);
  box->label_->setNumberOfLines(0);
  const double textHeight = box->label_->sizeThatFits({kTextWidth, 0}).height;
  const double textTop = kPadding + kPictureSide + 8;
  box->label_->setFrame(platform::Rect((kWidth - kTextWidth) * 0.5, textTop, kTextWidth, textHeight));
  box->setFrame(platform::Rect(0, 0, kWidth, std::max(kMinHeight, textTop + textHeight + kPadding)));
  box->addSubview(box->picture_);
  box->addSubview(box->label_);
  box->setBackgroundOpacity(0.5);
  return box;
}

void MZToastView::setBackgroundOpacity(double o) {
  opacity_ = o;
  setBackgroundColor(platform::Color::black().withAlpha(o));
}

void MZToastView::keepInFront() {
  auto window = superview();
  if (!window) return;
  // The toasts in the window, in their order, and whether any other view lies above one of them.
  std::vector<std::shared_ptr<platform::View>> toasts;
  bool covered = false;
  for (const auto& v : window->subviews()) {
    if (dynamic_cast<MZToastView*>(v.get())) toasts.push_back(v);
    else if (!toasts.empty()) covered = true;
  }
  if (!covered) return;
  for (const auto& toast : toasts) window->bringSubviewToFront(*toast);
}

void MZToastView::present(double duration, double speed, const std::shared_ptr<platform::View>&, std::function<void()> completion) {
  std::weak_ptr<platform::View> weakSelf = weak_from_this();
  auto self = std::static_pointer_cast<MZToastView>(shared_from_this());
  frontKeeper_.invalidate();
  frontKeeper_ = platform::RunLoop::main().schedule(
      kFrame,
      [weakSelf] {
        if (auto box = std::static_pointer_cast<MZToastView>(weakSelf.lock())) box->keepInFront();
      },
      true);
  platform::View::animate(
      speed, [self] { self->setBackgroundOpacity(kRestingOpacity); },
      [weakSelf, duration, speed, completion = std::move(completion)](bool) {
        auto box = std::static_pointer_cast<MZToastView>(weakSelf.lock());
        if (!box) {
          if (completion) completion();
          return;
        }
        // The box goes whole, its white words with the dark box behind them, when its fade ends:
        // fading the box alone would leave the words white on the light screen.
        platform::View::animate(
            0, [box] { box->setAlpha(0); },
            [weakSelf, completion](bool) {
              if (auto gone = std::static_pointer_cast<MZToastView>(weakSelf.lock())) gone->frontKeeper_.invalidate();
              if (completion) completion();
            },
            duration + speed);
      });
}
