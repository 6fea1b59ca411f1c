#include "platform/foundation/Bundle.h"
#include "platform/ui/NavigationBar.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Screen.h"

namespace platform {

namespace {

// The back button: a chevron before its title, drawn in the title's colour, so it shows even when
// the title is empty.
class BackButton : public Button {
 public:
  BackButton() : Button(ButtonType::System) { setContentEdgeInsets({0, NavigationBar::kBackChevronRoom, 0, 0}); }

  void draw(Canvas& canvas) const override {
    Button::draw(canvas);
    const double mid = bounds().midY();
    const double tip = 2, end = NavigationBar::kBackChevronRoom - 6;
    canvas.strokePolyline({{end, mid - 10}, {tip, mid}, {end, mid + 10}}, 2.5, currentTitleColor());
  }

  // The words it was given: it shows fewer when they would push the screen's title aside.
  std::string fullTitle;
};

// A bar item of a picture alone has this room on each side of its picture, as the phone's bar
// gives one: two such items side by side keep their pictures apart even where an item's insets
// move its picture toward the other.
constexpr double kPictureItemRoom = 6;

// The phone's bar lays its items' words and pictures 16 points in from its edges (a picture
// item's room reaches out past that line) and 8 points apart; only the back chevron sits 8 points
// in, so a back picture moved 8 points toward the edge lies where the bar's own chevron does.
constexpr double kItemMargin = 16;
constexpr double kBackMargin = 8;
constexpr double kItemGap = 8;

// A picture item keeps its room as its button's content insets, so the bar knows it again
// whenever it lays its items out.
void giveRoom(View& item) {
  auto* button = dynamic_cast<Button*>(&item);
  if (!button) return;
  button->setContentEdgeInsets({0, kPictureItemRoom, 0, kPictureItemRoom});
  const Rect f = item.frame();
  item.setFrame(Rect(f.x(), f.y(), f.width() + 2 * kPictureItemRoom, f.height()));
}

// How far in from the bar's edge an item's view begins: a picture item's room reaches out past
// the margin.
double edgeInset(const View& item) {
  const auto* button = dynamic_cast<const Button*>(&item);
  const bool roomy = button && button->currentTitle().empty() && button->contentEdgeInsets().left == kPictureItemRoom &&
                     button->contentEdgeInsets().right == kPictureItemRoom;
  return roomy ? kItemMargin - kPictureItemRoom : kItemMargin;
}

// Where a centred title must end: a gap before the right-hand items, laid from the bar's right
// edge in, or as near the edge as the back chevron when there are none.
double titleRightLimit(double width, const std::vector<std::shared_ptr<View>>& right) {
  if (right.empty()) return width - kBackMargin;
  double limit = width - edgeInset(*right.front());
  for (const auto& v : right) limit -= v->frame().width() + kItemGap;
  return limit;
}

// The width a title centred in a bar of `width` has between a left side ending at `leftEnd` and a
// right side starting at `rightStart`.
double centredRoom(double width, double leftEnd, double rightStart) {
  return std::max(0.0, width - 2 * std::max(leftEnd, width - rightStart));
}

// A back title that pushes the screen's title (`wanted` wide) aside gives way, first to the
// bundle's "Back", then to the chevron alone, as the phone's bar does.
void fitBackTitle(BackButton& back, const std::vector<std::shared_ptr<View>>& left, const std::vector<std::shared_ptr<View>>& right,
                  double wanted, double width) {
  double leftItems = 0;
  for (const auto& v : left) leftItems += kItemGap + v->frame().width();
  const double rightLimit = titleRightLimit(width, right);
  const std::string shorter[] = {back.fullTitle, Bundle::localizedString(NavigationBar::kDefaultBackTitle), std::string()};
  for (const auto& title : shorter) {
    back.setTitle(title);
    back.sizeToFit();
    if (title.empty() || wanted <= centredRoom(width, kBackMargin + back.frame().width() + leftItems + kItemGap, rightLimit)) break;
  }
  if (back.currentTitle().empty()) accessibility::setLabel(back, Bundle::localizedString(NavigationBar::kDefaultBackTitle));
  back.setFrame(Rect(0, 0, back.frame().width(), Screen::kNavigationBarHeight));
}

}  // namespace

NavigationBar::NavigationBar() { takeAppearance(); }

NavigationBar::NavigationBar(Rect frame) : View(frame) { takeAppearance(); }

void NavigationBar::takeAppearance() {
  const auto& look = Appearance::current().navigationBar;
  if (look.background) background_ = Image::withColor(*look.background);
  if (look.hairline) shadow_ = Image::withColor(*look.hairline);
  if (look.tint) setTintColor(look.tint);
  titleFont_ = look.titleFont;
  titleColor_ = look.titleColor;
}

void NavigationBar::showItems(NavigationItem* top, NavigationItem* below, std::function<void()> onBack) {
  // The parts shown until now stay alive until the next change: a bar button whose own action
  // changes the items is still running when it leaves the bar.
  retired_ = subviews();
  for (const auto& s : retired_) s->removeFromSuperview();
  backButton_.reset();
  titleLabel_.reset();
  titleView_.reset();
  left_.clear();
  right_.clear();
  if (!top) return;
  const bool hasLeft = !top->leftBarButtonItems().empty();
  if (below && !top->hidesBackButton() && (!hasLeft || top->leftItemsSupplementBackButton())) {
    std::string title = Bundle::localizedString(kDefaultBackTitle);
    if (below->backBarButtonItem()) title = below->backBarButtonItem()->title();
    else if (below->title()) title = *below->title();
    auto back = std::make_shared<BackButton>();
    // The back button is a bar item too, and its words take the look of the bars' items.
    if (const auto& font = Appearance::current().barButtonTitleFont) back->titleLabel()->setFont(*font);
    back->fullTitle = title;
    backButton_ = back;
    backButton_->setTitle(title);
    // A chevron without words is heard as what it does, in the bundle's words.
    if (title.empty()) accessibility::setLabel(*backButton_, Bundle::localizedString(kDefaultBackTitle));
    backButton_->addAction(kTouchUpInside, [onBack = std::move(onBack)](Control&) {
      if (onBack) onBack();
    });
    backButton_->sizeToFit();
    // As tall as the bar, so the chevron fits whatever the title.
    backButton_->setFrame(Rect(0, 0, backButton_->frame().width(), Screen::kNavigationBarHeight));
    addSubview(backButton_);
  }
  auto barView = [](const std::shared_ptr<BarButtonItem>& item) {
    auto view = makeBarItemView(item);
    const bool picture = item->image() || item->systemItem() != BarButtonItem::SystemItem::None;
    if (!item->customView() && picture && item->title().empty()) giveRoom(*view);
    return view;
  };
  for (const auto& item : top->leftBarButtonItems()) left_.push_back(barView(item));
  for (const auto& item : top->rightBarButtonItems()) right_.push_back(barView(item));
  for (const auto& v : left_) addSubview(v);
  for (const auto& v : right_) addSubview(v);
  if (auto tv = top->titleView()) {
    titleView_ = tv;
    addSubview(tv);
  } else {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setText(top->title().value_or(""));
    titleLabel_->setFont(titleFont_.value_or(Font::boldSystem(17)));
    titleLabel_->setTextColor(titleColor_.value_or(Color::black()));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    addSubview(titleLabel_);
  }
  setNeedsLayout();
  layoutIfNeeded();
}

void NavigationBar::layoutSubviews() {
  const Rect b = bounds();
  if (backButton_) {
    const double wanted = titleView_ ? titleView_->frame().width() : (titleLabel_ ? titleLabel_->sizeThatFits({0, 0}).width : 0);
    fitBackTitle(static_cast<BackButton&>(*backButton_), left_, right_, wanted, b.width());
  }
  // x: where the next left-hand view begins; rx: where the next right-hand view ends. Past the
  // items, they bound the title.
  double x = backButton_ || left_.empty() ? kBackMargin : edgeInset(*left_.front());
  auto placeLeft = [&](const std::shared_ptr<View>& v) {
    const Rect f = v->frame();
    v->setFrame(Rect(x, (b.height() - f.height()) * 0.5, f.width(), f.height()));
    x += f.width() + kItemGap;
  };
  if (backButton_) placeLeft(backButton_);
  for (const auto& v : left_) placeLeft(v);
  double rx = right_.empty() ? b.width() - kBackMargin : b.width() - edgeInset(*right_.front());
  for (const auto& v : right_) {
    const Rect f = v->frame();
    rx -= f.width();
    v->setFrame(Rect(rx, (b.height() - f.height()) * 0.5, f.width(), f.height()));
    rx -= kItemGap;
  }
  if (titleView_) {
    const Rect f = titleView_->frame();
    titleView_->setFrame(Rect((b.width() - f.width()) * 0.5, (b.height() - f.height()) * 0.5, f.width(), f.height()));
  } else if (titleLabel_) {
    const Size s = titleLabel_->sizeThatFits({0, 0});
    const double w = std::min(s.width, std::max(0.0, b.width() - 2 * std::max(x, b.width() - rx)));
    titleLabel_->setFrame(Rect((b.width() - w) * 0.5, (b.height() - s.height) * 0.5, w, s.height));
  }
}

Rect NavigationBar::backgroundRect() const {
  // A bar placed just below the status bar reaches up behind it, so what scrolls under the bar
  // never shows through the strip above it.
  const double above = frame().y() > 0 && frame().y() <= Screen::kStatusBarHeight ? frame().y() : 0;
  const Rect b = bounds();
  return Rect(b.x(), b.y() - above, b.width(), b.height() + above);
}

void NavigationBar::draw(Canvas& canvas) const {
  if (background_) canvas.drawImage(*background_, backgroundRect());
  else canvas.fillRect(backgroundRect(), barTint_.value_or(Color::white(0.97)));
  // The hairline, as high as its picture, along the bar's foot: inside the bar, so what the bar
  // covers of the screen is its frame alone, for a person, the reading and the touch alike.
  if (shadow_) {
    const double high = std::min(bounds().height(), shadow_->pixelHeight() / shadow_->scale());
    canvas.drawImage(*shadow_, Rect(0, bounds().height() - high, bounds().width(), high));
  }
}

}  // namespace platform
