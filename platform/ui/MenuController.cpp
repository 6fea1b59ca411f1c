#include "platform/ui/MenuController.h"

#include <algorithm>

#include "platform/foundation/Singletons.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// Over the alerts, as the phone keeps its text menus in front of everything.
constexpr double kMenuLevel = Window::kLevelAlert + 1000;

const Color kCalloutColor = Color::rgb255(28, 28, 28);
const Color kSeparatorColor = Color::rgb255(90, 90, 90);

// The callout: an opaque rounded bar of the items, side by side between thin separators.
class MenuCallout : public View {
 public:
  using View::View;
};

// The small triangle between the bar and the target, pointing at the target.
class MenuArrow : public View {
 public:
  MenuArrow(Rect frame, bool down) : View(frame), down_(down) {}
  void draw(Canvas& canvas) const override {
    const Rect b = bounds();
    if (down_) canvas.fillPolygon({{b.minX(), b.minY()}, {b.maxX(), b.minY()}, {b.midX(), b.maxY()}}, kCalloutColor);
    else canvas.fillPolygon({{b.minX(), b.maxY()}, {b.maxX(), b.maxY()}, {b.midX(), b.minY()}}, kCalloutColor);
  }

 private:
  bool down_;
};

// The menu's own window: a finger meets it only on the callout, and a touch anywhere else closes
// the menu.
class MenuWindow : public Window {
 public:
  MenuWindow() { setWindowLevel(kMenuLevel); }
  bool pointInside(Point point) const override {
    return std::any_of(subviews().begin(), subviews().end(),
                       [&point](const auto& s) { return !s->isHidden() && s->frame().contains(point); });
  }
  void touchBeganOutside() override { MenuController::shared().setMenuVisible(false); }
};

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
  items_.clear();
  target_ = Rect();
  view_.reset();
  visible_ = false;
  window_.reset();
}

void MenuController::setMenuItems(std::vector<Item> items) {
  items_ = std::move(items);
  if (visible_) place();
}

void MenuController::setTargetRect(Rect rect, const std::shared_ptr<View>& view) {
  target_ = rect;
  view_ = view;
  if (visible_) place();
}

void MenuController::setMenuVisible(bool visible, bool animated) {
  (void)animated;
  if (!visible) {
    visible_ = false;
    if (window_) {
      window_->setHidden(true);
      // Nothing of a closed menu stays to be met or drawn.
      for (auto s : std::vector<std::shared_ptr<View>>(window_->subviews())) s->removeFromSuperview();
    }
    return;
  }
  visible_ = true;
  place();
}

Rect MenuController::menuFrame() const {
  if (!visible_ || !window_ || window_->subviews().empty()) return Rect();
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const auto& s : window_->subviews()) {
    x0 = std::min(x0, s->frame().minX());
    y0 = std::min(y0, s->frame().minY());
    x1 = std::max(x1, s->frame().maxX());
    y1 = std::max(y1, s->frame().maxY());
  }
  return Rect(x0 + window_->frame().x(), y0 + window_->frame().y(), x1 - x0, y1 - y0);
}

void MenuController::place() {
  auto view = view_.lock();
  auto home = view ? view->window() : nullptr;
  // A menu needs items and a target on a screen: without them the phone shows none.
  if (items_.empty() || !home) {
    setMenuVisible(false);
    return;
  }
  if (!window_) window_ = std::make_shared<MenuWindow>();
  for (auto s : std::vector<std::shared_ptr<View>>(window_->subviews())) s->removeFromSuperview();
  const Rect screen = Screen::main().bounds();
  window_->setFrame(screen);
  const Rect target = view->convertRect(target_, nullptr).offsetBy(home->frame().x(), home->frame().y());

  const Font font = Font::system(14);
  std::vector<double> widths;
  double width = 0;
  for (const auto& item : items_) {
    widths.push_back(FontMetrics::width(item.title, font) + 2 * kItemPadding);
    width += widths.back();
  }
  width += static_cast<double>(items_.size() - 1);  // the separators
  const double x = std::max(kScreenMargin, std::min(target.midX() - width / 2, screen.width() - kScreenMargin - width));
  // Above the target where the bar and its arrow fit below the status bar, else below it, and on
  // the screen either way.
  const bool above = target.minY() - kArrowHeight - kItemHeight >= Screen::kStatusBarHeight;
  double barY = above ? target.minY() - kArrowHeight - kItemHeight : target.maxY() + kArrowHeight;
  barY = std::max(Screen::kStatusBarHeight, std::min(barY, screen.height() - kItemHeight));

  auto bar = std::make_shared<MenuCallout>(Rect(x, barY, width, kItemHeight));
  bar->setBackgroundColor(kCalloutColor);
  bar->layer().setCornerRadius(5);
  bar->setClipsToBounds(true);
  window_->addSubview(bar);
  double at = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i > 0) {
      auto separator = std::make_shared<View>(Rect(at, 0, 1, kItemHeight));
      separator->setBackgroundColor(kSeparatorColor);
      separator->setUserInteractionEnabled(false);
      bar->addSubview(separator);
      at += 1;
    }
    auto button = std::make_shared<Button>(ButtonType::Custom, Rect(at, 0, widths[i], kItemHeight));
    button->setTitle(items_[i].title);
    button->setTitleColor(Color::whiteColor());
    button->titleLabel()->setFont(font);
    button->addAction(kTouchUpInside, [i](Control&) { MenuController::shared().choose(i); });
    bar->addSubview(button);
    button->layoutIfNeeded();
    at += widths[i];
  }
  // The arrow points at the target's middle, kept off the bar's rounded corners.
  const double arrowX = std::clamp(target.midX() - kArrowWidth / 2, x + 6, std::max(x + 6, x + width - 6 - kArrowWidth));
  auto arrow = std::make_shared<MenuArrow>(Rect(arrowX, above ? barY + kItemHeight : barY - kArrowHeight, kArrowWidth, kArrowHeight), above);
  arrow->setUserInteractionEnabled(false);
  window_->addSubview(arrow);
  window_->makeVisible();
}

void MenuController::choose(std::size_t index) {
  if (!visible_ || index >= items_.size()) return;
  auto action = items_[index].action;
  setMenuVisible(false);
  if (action) action();
}

}  // namespace platform
