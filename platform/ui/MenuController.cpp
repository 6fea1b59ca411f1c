#include "platform/ui/MenuController.h"

#include <algorithm>

#include "platform/foundation/Singletons.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

constexpr double kItemInset = 12;
constexpr double kMargin = 8;
// Room for the pointer between the bar and what it points at.
constexpr double kGap = 8;
constexpr double kStatusBar = 20;

}  // namespace

MenuController& MenuController::shared() {
  static MenuController* menu = [] {
    auto* m = new MenuController();
    registerResetHook([m] { m->reset(); });
    return m;
  }();
  return *menu;
}

void MenuController::reset() {
  hide();
  items_.clear();
  target_ = Rect();
  view_.reset();
}

void MenuController::setMenuItems(std::vector<Item> items) {
  items_ = std::move(items);
  if (visible_) show();
}

void MenuController::setTargetRect(Rect rect, const std::shared_ptr<View>& view) {
  target_ = rect;
  view_ = view;
  if (visible_) show();
}

void MenuController::setMenuVisible(bool visible, bool animated) {
  (void)animated;
  if (visible) show();
  else hide();
}

std::shared_ptr<Button> MenuController::itemButton(const std::string& title) const {
  for (const auto& b : buttons_) {
    if (b->titleForState(kStateNormal) == title) return b;
  }
  return nullptr;
}

void MenuController::run(const std::string& title) {
  const auto found = std::find_if(items_.begin(), items_.end(), [&](const Item& i) { return i.title == title; });
  if (!visible_ || found == items_.end()) return;
  auto action = found->action;
  hide();
  if (action) action();
}

void MenuController::hide() {
  visible_ = false;
  if (bar_) bar_->removeFromSuperview();
  bar_.reset();
  buttons_.clear();
}

// The bar lies centred over the target, above it where the window leaves room below the status
// bar, else below it; never beyond the window's sides.
void MenuController::show() {
  hide();
  visible_ = true;
  auto target = view_.lock();
  auto window = target ? target->window() : nullptr;
  if (!window || items_.empty()) return;
  bar_ = std::make_shared<View>();
  bar_->setBackgroundColor(Color{0.1, 0.1, 0.1, 0.9});
  bar_->layer().setCornerRadius(7);
  bar_->setClipsToBounds(true);
  double x = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i > 0) {
      auto separator = std::make_shared<View>(Rect(x, 0, 0.5, kBarHeight));
      separator->setBackgroundColor(Color{1, 1, 1, 0.3});
      separator->setUserInteractionEnabled(false);
      bar_->addSubview(separator);
      x += 0.5;
    }
    auto button = std::make_shared<Button>(ButtonType::Custom);
    button->setTitle(items_[i].title);
    button->setTitleColor(Color{1, 1, 1, 1});
    button->titleLabel()->setFont(Font::system(kFontSize));
    const double width = button->titleLabel()->sizeThatFits(Size{1e4, kBarHeight}).width + 2 * kItemInset;
    button->setFrame(Rect(x, 0, width, kBarHeight));
    const std::string title = items_[i].title;
    button->addAction(kTouchUpInside, [this, title](Control& pressed) {
      // The bar goes before the item runs: keep the pressed button alive through its own action.
      auto keep = pressed.shared_from_this();
      run(title);
    });
    bar_->addSubview(button);
    buttons_.push_back(button);
    x += width;
  }
  const Rect over = target->convertRect(target_, nullptr);
  const Rect bounds = window->bounds();
  const double width = std::min(x, bounds.width() - 2 * kMargin);
  const double left = std::clamp(over.midX() - width / 2, bounds.minX() + kMargin, bounds.maxX() - kMargin - width);
  double top = over.minY() - kGap - kBarHeight;
  if (top < bounds.minY() + kStatusBar) top = over.maxY() + kGap;
  top = std::clamp(top, bounds.minY() + kStatusBar, bounds.maxY() - kBarHeight);
  bar_->setFrame(Rect(left, top, width, kBarHeight));
  window->addSubview(bar_);
}

}  // namespace platform
