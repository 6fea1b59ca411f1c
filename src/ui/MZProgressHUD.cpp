/*
 * Covers a host view with a spinner, or with a tick or cross that goes away by itself. Each show
 * takes a new number, refreshes the look, lays out the ring and status text, and attaches the HUD
 * to the container or, without one, the key window. For a mark it also schedules dismissShowing
 * with that number, which calls hide only if no later show has happened. The shared instance
 * reuses its subviews from one show to the next.
 */
#include "ui/MZProgressHUD.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace {

// The spinner as the HUD's appearance draws it: a ring of the circle size, its track in the
// background stroke colour and a quarter of it, from the top, in the foreground colour. A mark
// shows in its place instead: a tick for success, a cross for an error, in their colours.
class HUDRing : public platform::ActivityIndicatorView {
 public:
  // A drawing only: the HUD itself takes the touches it holds.
  explicit HUDRing(const MZProgressHUD::Appearance& look) : platform::ActivityIndicatorView(Style::Gray), look_(look) {
    setUserInteractionEnabled(false);
  }
  void setLook(const MZProgressHUD::Appearance& look, MZProgressHUD::Mode mode) {
    look_ = look;
    mode_ = mode;
  }

  // The mode picks one of three drawings. Tick and cross use fixed offsets from the centre and a
  // line half as thick again as the ring's, so they do not scale with the circle size.
  void draw(platform::Canvas& canvas) const override {
    const platform::Rect b = bounds();
    const platform::Point centre{b.midX(), b.midY()};
    const double width = look_.lineWidth * 1.5;
    if (mode_ == MZProgressHUD::Mode::Success) {
      canvas.strokePolyline({{centre.x - 14, centre.y}, {centre.x - 4, centre.y + 10}, {centre.x + 15, centre.y - 11}}, width,
                            look_.successColor);
      return;
    }
    if (mode_ == MZProgressHUD::Mode::Error) {
      constexpr double arm = 11;
      canvas.strokePolyline({{centre.x - arm, centre.y - arm}, {centre.x + arm, centre.y + arm}}, width, look_.errorColor);
      canvas.strokePolyline({{centre.x + arm, centre.y - arm}, {centre.x - arm, centre.y + arm}}, width, look_.errorColor);
      return;
    }
    // Half the line width is taken off because a stroke straddles its path. A side of 60 with a
    // line of 2 gives a radius of 29, which keeps the outer edge within the bounds.
    const double radius = std::min(b.width(), b.height()) * 0.5 - look_.lineWidth * 0.5;
    if (radius <= 0) return;
    canvas.fillCircle(centre, radius, look_.circleFill);
    canvas.strokeCircle(centre, radius, look_.lineWidth, look_.ringBackground);
    constexpr int kSteps = 24;
    std::vector<platform::Point> arc;
    for (int i = 0; i <= kSteps; ++i) {
      // Runs from -90 degrees, the top, to 0, the right-hand side, in 24 steps, which makes 25
      // points. The product is already a double, so dividing by kSteps loses nothing.
      const double angle = -std::numbers::pi / 2 + std::numbers::pi / 2 * i / kSteps;
      arc.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
    }
    canvas.strokePolyline(arc, look_.lineWidth, look_.ringForeground);
  }

 private:
  MZProgressHUD::Appearance look_;
  MZProgressHUD::Mode mode_ = MZProgressHUD::Mode::Spinner;
};

}  // namespace

std::shared_ptr<MZProgressHUD> MZProgressHUD::shared() {
  static std::shared_ptr<MZProgressHUD>* hud = [] {
    auto* h = new std::shared_ptr<MZProgressHUD>(new MZProgressHUD());
    // A reset swaps in a fresh HUD; callers that kept the earlier pointer still hold the old one.
    platform::registerResetHook([h] { h->reset(new MZProgressHUD()); });
    return h;
  }();
  return *hud;
}

std::uint64_t MZProgressHUD::show(const std::shared_ptr<platform::View>& container, Mode mode, std::string status) {
  std::shared_ptr<platform::View> host = container;
  if (!host) host = platform::Application::shared().keyWindow();
  // Taken on every show, even without a host, so a timer left from an earlier showing no longer
  // matches.
  const std::uint64_t number = ++showing_;
  mode_ = mode;
  status_ = std::move(status);
  // The subviews are made once; the lines below reapply text, font and colours each time, so
  // appearance changes take effect at the next show.
  if (!label_) {
    spinner_ = std::make_shared<HUDRing>(appearance_);
    label_ = std::make_shared<platform::Label>();
    label_->setTextAlignment(platform::TextAlignment::Center);
    addSubview(spinner_);
    addSubview(label_);
  }
  label_->setText(status_);
  label_->setFont(appearance_.statusFont);
  label_->setTextColor(appearance_.statusColor);
  std::static_pointer_cast<HUDRing>(spinner_)->setLook(appearance_, mode);
  if (mode == Mode::Spinner) {
    spinner_->startAnimating();
  } else {
    spinner_->stopAnimating();
    // The mark is drawn by this same view, so it is unhidden explicitly after the animation is
    // stopped.
    spinner_->setHidden(false);
  }
  if (host) {
    const platform::Rect b = host->bounds();
    setFrame(platform::Rect(b.x(), b.y(), b.width(), b.height()));
    const double side = appearance_.circleSize;
    // In a 320 by 480 host with a circle size of 60, the ring sits at (130, 210) and the label
    // starts at y = 278, 8 below the ring.
    spinner_->setFrame(platform::Rect((b.width() - side) * 0.5, (b.height() - side) * 0.5, side, side));
    label_->setFrame(platform::Rect(0, (b.height() + side) * 0.5 + 8, b.width(), 22));
    host->addSubview(shared_from_this());
  }
  setBackgroundColor(appearance_.backgroundFill);
  visible_ = true;
  if (mode != Mode::Spinner) {
    const double after = mode == Mode::Success ? kSuccessDuration : kErrorDuration;
    // Held weakly, so a pending timer does not keep a replaced HUD alive.
    std::weak_ptr<platform::View> weakSelf = weak_from_this();
    platform::RunLoop::main().schedule(std::chrono::milliseconds(static_cast<int>(after * 1000)), [weakSelf, number] {
      if (auto self = std::static_pointer_cast<MZProgressHUD>(weakSelf.lock())) self->dismissShowing(number);
    });
  }
  return number;
}

// If showing 3 is a tick and showing 4 starts before its timer fires, 3 no longer equals showing_
// and the newer display stays.
void MZProgressHUD::dismissShowing(std::uint64_t showing) {
  if (showing == showing_) hide();
}

void MZProgressHUD::hide() {
  // Makes repeated calls harmless, such as a mark's timer firing after the HUD was hidden by hand.
  if (!visible_) return;
  visible_ = false;
  if (spinner_) spinner_->stopAnimating();
  removeFromSuperview();
}
