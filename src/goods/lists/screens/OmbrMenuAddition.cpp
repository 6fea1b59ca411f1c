#include "goods/lists/screens/OmbrMenuAddition.h"

#include <algorithm>
#include <cmath>

#include "goods/lists/screens/MZEditCheckMark.h"
#include "platform/foundation/Singletons.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

using platform::Color;
using platform::Point;
using platform::Rect;

struct MenuLook {
  std::optional<Color> tint;
  std::optional<platform::Font> titleFont;
};

MenuLook& look() { return platform::resettableSingleton<MenuLook>(); }

Color mix(Color a, Color b, double t) {
  return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t,
          a.alpha + (b.alpha - a.alpha) * t};
}

// The menu's dark body, holding its buttons: a translucent panel that takes the touches meant
// for the row's words it lies over, which it hides. It paints the tint's gradient when one is set.
class MenuBody : public platform::View {
 public:
  explicit MenuBody(Rect frame) : View(frame) {
    setBackgroundColor(Color::black().withAlpha(0.7));
    layer().setCornerRadius(OmbrMenuViewAddition::kCornerRadius);
    setClipsToBounds(true);
  }
  void draw(platform::Canvas& canvas) const override {
    if (!look().tint) return;
    const Rect body = bounds();
    const Color end = Color::black().withAlpha(0.7);
    const Color start = look().tint->withAlpha(0.7);
    const double steps = std::max(1.0, std::ceil(body.size.width));
    for (double x = 0; x < steps; x += 1) {
      const double t = steps > 1 ? x / (steps - 1) : 0;
      canvas.fillRect(Rect(body.origin.x + x, body.origin.y, 1, body.size.height), mix(start, end, t));
    }
  }
};

}  // namespace

OmbrMenuViewAddition::OmbrMenuViewAddition() {
  setBackgroundColor(Color::clear());
  setAlpha(0);
  layer().setShadowOpacity(0.5);
  layer().setShadowOffset({2, 2});
  layer().setShadowRadius(2);
}

void OmbrMenuViewAddition::mkContentView() {
  if (contentView_) {
    while (!contentView_->subviews().empty()) contentView_->subviews().back()->removeFromSuperview();
    contentView_->removeFromSuperview();
    contentView_.reset();
  }
  if (body_) {
    body_->removeFromSuperview();
    body_.reset();
  }
  if (menuItems_.empty()) return;
  auto content = std::make_shared<platform::View>(
      Rect(0, 0, kItemSide * static_cast<double>(menuItems_.size()), kItemSide));
  content->setBackgroundColor(Color::clear());
  for (std::size_t i = 0; i < menuItems_.size(); ++i) {
    const auto& item = menuItems_[i];
    auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                     Rect(kItemSide * static_cast<double>(i), 0, kItemSide, kItemSide));
    auto picture = std::make_shared<platform::ImageView>(Rect(12, 5, 30, 30));
    picture->setImage(item.image);
    picture->setBackgroundColor(Color::clear());
    auto title = std::make_shared<platform::Label>(Rect(0, 35, kItemSide, 20));
    title->setText(item.title);
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setTextColor(Color::whiteColor());
    title->setFont(platform::Font::boldSystem(10));
    title->setBackgroundColor(Color::clear());
    button->addSubview(picture);
    button->addSubview(title);
    if (item.action) button->addAction(platform::kTouchUpInside, [action = item.action](platform::Control&) { action(); });
    content->addSubview(button);
  }
  contentView_ = content;
  body_ = std::make_shared<MenuBody>(Rect(0, 0, content->frame().width(), kItemSide));
  body_->addSubview(content);
  addSubview(body_);
}

// The body fills the menu but for the arrow, as the menu grows from the arrow and shrinks back.
void OmbrMenuViewAddition::layoutSubviews() {
  if (body_) body_->setFrame(Rect(0, 0, std::max(0.0, bounds().width() - kArrowSize), bounds().height()));
}

OmbrMenuViewAddition::Placement OmbrMenuViewAddition::placement(platform::Size content, Rect anchor, double hostHeight) {
  return placement(content, anchor, hostHeight, 0, hostHeight);
}

OmbrMenuViewAddition::Placement OmbrMenuViewAddition::placement(platform::Size content, Rect anchor, double hostHeight,
                                                                double shownTop, double shownBottom) {
  // A row that shows too little of itself to hold the menu keeps it within the whole row.
  if (shownBottom - shownTop < content.height + 2 * kEdgeGap) {
    shownTop = 0;
    shownBottom = hostHeight;
  }
  const double centreY = anchor.origin.y + anchor.size.height / 2;
  double top = std::max(centreY - content.height / 2, shownTop + kEdgeGap);
  if (top + content.height + kEdgeGap > shownBottom) top = shownBottom - content.height - kEdgeGap;
  return {Rect(anchor.origin.x - (content.width + kArrowSize), top, content.width + kArrowSize, content.height),
          centreY - top};
}

void OmbrMenuViewAddition::setupFrameInView(const platform::View& view, Rect rect) {
  arrowDirection_ = kArrowRight;
  const platform::Size content = contentView_ ? contentView_->frame().size : platform::Size{};
  // The part of the host that every scrolling list around it shows: a row half under a bar below
  // its list would otherwise put the menu's titles under the bar.
  double shownTop = 0;
  double shownBottom = view.bounds().height();
  for (auto around = view.superview(); around; around = around->superview()) {
    if (!std::dynamic_pointer_cast<platform::ScrollView>(around)) continue;
    const Rect shown = around->convertRect(around->bounds(), &view);
    shownTop = std::max(shownTop, shown.minY());
    shownBottom = std::min(shownBottom, shown.maxY());
  }
  const auto placed = placement(content, rect, view.bounds().height(), shownTop, shownBottom);
  arrowPosition_ = placed.arrowPosition;
  if (contentView_) contentView_->setFrame(Rect(Point{}, content));
  setFrame(placed.frame);
  layoutSubviews();
}

Point OmbrMenuViewAddition::arrowPoint() const { return {frame().maxX(), frame().origin.y + arrowPosition_}; }

void OmbrMenuViewAddition::showMenuInView(const std::shared_ptr<platform::View>& view, Rect rect,
                                          std::vector<OmbrMenuItem> items) {
  menuItems_ = std::move(items);
  mkContentView();
  setupFrameInView(*view, rect);
  auto overlay = OmbrMenuOverlayAddition::make(view->bounds());
  overlay->addSubview(shared_from_this());
  view->addSubview(overlay);
  if (contentView_) contentView_->setHidden(true);
  const Rect finalFrame = frame();
  const Point arrow = arrowPoint();
  setFrame(Rect(arrow, {1, 1}));
  auto self = std::static_pointer_cast<OmbrMenuViewAddition>(shared_from_this());
  platform::View::animate(
      kAnimation,
      [self, finalFrame] {
        self->setAlpha(1);
        self->setFrame(finalFrame);
      },
      [weak = std::weak_ptr(self)](bool) {
        if (auto menu = weak.lock(); menu && menu->contentView_) menu->contentView_->setHidden(false);
      });
}

void OmbrMenuViewAddition::removeFromOverlay() {
  auto parent = superview();
  if (parent && std::dynamic_pointer_cast<OmbrMenuOverlayAddition>(parent)) parent->removeFromSuperview();
  removeFromSuperview();
}

void OmbrMenuViewAddition::restoreOutlet() {
  if (!outletImageView_) return;
  auto outlet = outletImageView_;
  platform::View::animate(kAnimation, [outlet] { outlet->setImage(MZGoodsPicture(kOutletPicture)); });
}

void OmbrMenuViewAddition::dismissMenu(bool animated) {
  if (!superview()) return;
  if (animated) {
    if (contentView_) contentView_->setHidden(true);
    const Point arrow = arrowPoint();
    auto self = std::static_pointer_cast<OmbrMenuViewAddition>(shared_from_this());
    platform::View::animate(
        kAnimation,
        [self, arrow] {
          self->setAlpha(0);
          self->setFrame(Rect(arrow, {1, 1}));
        },
        [self](bool) { self->removeFromOverlay(); });
  } else {
    removeFromOverlay();
  }
  restoreOutlet();
}

void OmbrMenuViewAddition::draw(platform::Canvas& canvas) const {
  const Rect b = bounds();
  const Color start = look().tint ? look().tint->withAlpha(0.7) : Color::black().withAlpha(0.7);
  // The arrow, one point-high strip per row: from the tip back to a 12-point base.
  const Point tip{b.origin.x + b.size.width, b.origin.y + arrowPosition_ + kArrowTipDrop};
  for (double dy = -kArrowSize; dy < kArrowSize; dy += 1) {
    const double reach = kArrowSize - std::abs(dy + 0.5);
    canvas.fillRect(Rect(tip.x - kArrowSize, tip.y + dy, reach, 1), start);
  }
}

std::shared_ptr<OmbrMenuOverlayAddition> OmbrMenuOverlayAddition::make(Rect frame) {
  auto overlay = std::make_shared<OmbrMenuOverlayAddition>(frame);
  overlay->setBackgroundColor(Color::clear());
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  tap->addAction([weak = std::weak_ptr(overlay)](platform::GestureRecognizer&) {
    if (auto held = weak.lock()) held->singleTap();
  });
  overlay->addGestureRecognizer(tap);
  return overlay;
}

void OmbrMenuOverlayAddition::singleTap() {
  const auto held = subviews();
  for (const auto& view : held) {
    if (auto menu = std::dynamic_pointer_cast<OmbrMenuViewAddition>(view)) menu->dismissMenu(true);
  }
}

OmbrMenuAddition& OmbrMenuAddition::sharedMenu() { return platform::resettableSingleton<OmbrMenuAddition>(); }

void OmbrMenuAddition::showMenuInView(const std::shared_ptr<platform::View>& view, Rect rect,
                                      std::vector<OmbrMenuItem> items, std::shared_ptr<platform::ImageView> outImageView) {
  sharedMenu().show(view, rect, std::move(items), std::move(outImageView));
}

void OmbrMenuAddition::dismissMenu() { sharedMenu().dismiss(); }

void OmbrMenuAddition::dismissMenuIn(const platform::View& container) {
  const auto& menu = sharedMenu().menuView_;
  for (auto view = menu ? menu->superview() : nullptr; view; view = view->superview()) {
    if (view.get() == &container) return dismissMenu();
  }
}
std::optional<Color> OmbrMenuAddition::tintColor() { return look().tint; }
void OmbrMenuAddition::setTintColor(std::optional<Color> color) { look().tint = color; }
std::optional<platform::Font> OmbrMenuAddition::titleFont() { return look().titleFont; }
void OmbrMenuAddition::setTitleFont(std::optional<platform::Font> font) { look().titleFont = std::move(font); }

void OmbrMenuAddition::show(const std::shared_ptr<platform::View>& view, Rect rect, std::vector<OmbrMenuItem> items,
                            std::shared_ptr<platform::ImageView> outImageView) {
  if (!view) return;
  if (menuView_) {
    menuView_->dismissMenu(false);
    menuView_.reset();
  }
  if (!observer_.active()) {
    observer_ = platform::NotificationCenter::defaultCenter().addObserver(
        kOrientationWillChange, [](const platform::Notification&) { OmbrMenuAddition::dismissMenu(); });
  }
  menuView_ = std::make_shared<OmbrMenuViewAddition>();
  menuView_->showMenuInView(view, rect, std::move(items));
  if (outImageView) menuView_->setOutletImageView(std::move(outImageView));
}

void OmbrMenuAddition::dismiss() {
  if (menuView_) {
    menuView_->dismissMenu(false);
    menuView_.reset();
  }
  observer_.reset();
}
