#include "ui/MZProgressHUD.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

std::shared_ptr<MZProgressHUD> MZProgressHUD::shared() {
  static std::shared_ptr<MZProgressHUD>* hud = [] {
    auto* h = new std::shared_ptr<MZProgressHUD>(new MZProgressHUD());
    platform::registerResetHook([h] { h->reset(new MZProgressHUD()); });
    return h;
  }();
  return *hud;
}

std::uint64_t MZProgressHUD::show(const std::shared_ptr<platform::View>& container, Mode mode, std::string status) {
  std::shared_ptr<platform::View> host = container;
  if (!host) host = platform::Application::shared().keyWindow();
  const std::uint64_t number = ++showing_;
  mode_ = mode;
  status_ = std::move(status);
  if (!label_) {
    spinner_ = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorView::Style::Gray);
    label_ = std::make_shared<platform::Label>();
    label_->setTextAlignment(platform::TextAlignment::Center);
    addSubview(spinner_);
    addSubview(label_);
  }
  label_->setText(status_);
  label_->setFont(appearance_.statusFont);
  label_->setTextColor(appearance_.statusColor);
  if (mode == Mode::Spinner) spinner_->startAnimating();
  else spinner_->stopAnimating();
  if (host) {
    const platform::Rect b = host->bounds();
    setFrame(platform::Rect(b.x(), b.y(), b.width(), b.height()));
    const double side = appearance_.circleSize;
    spinner_->setFrame(platform::Rect((b.width() - 20) * 0.5, (b.height() - 20) * 0.5, 20, 20));
    label_->setFrame(platform::Rect(0, (b.height() + side) * 0.5 + 8, b.width(), 22));
    host->addSubview(shared_from_this());
  }
  setBackgroundColor(appearance_.backgroundFill);
  visible_ = true;
  if (mode != Mode::Spinner) {
    const double after = mode == Mode::Success ? kSuccessDuration : kErrorDuration;
    std::weak_ptr<platform::View> weakSelf = weak_from_this();
    platform::RunLoop::main().schedule(std::chrono::milliseconds(static_cast<int>(after * 1000)), [weakSelf, number] {
      if (auto self = std::static_pointer_cast<MZProgressHUD>(weakSelf.lock())) self->dismissShowing(number);
    });
  }
  return number;
}

void MZProgressHUD::dismissShowing(std::uint64_t showing) {
  if (showing == showing_) hide();
}

void MZProgressHUD::hide() {
  if (!visible_) return;
  visible_ = false;
  if (spinner_) spinner_->stopAnimating();
  removeFromSuperview();
}
