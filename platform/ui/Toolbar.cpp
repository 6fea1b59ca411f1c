#include "platform/ui/Toolbar.h"

#include <algorithm>

namespace platform {

namespace {

bool isSpace(const BarButtonItem& item) {
  return item.title().empty() && !item.image() && !item.customView() && item.systemItem() == BarButtonItem::SystemItem::None;
}

}  // namespace

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
  // The views shown until now stay alive until the next change: an item whose own action changes
  // the items is still running when its button leaves the bar.
  retired_ = subviews();
  for (const auto& s : retired_) s->removeFromSuperview();
  items_ = std::move(items);
  views_.clear();
  for (const auto& item : items_) {
    auto view = item && !isSpace(*item) ? makeBarItemView(item) : nullptr;
    if (view) addSubview(view);
    views_.push_back(std::move(view));
  }
  setNeedsLayout();
  layoutIfNeeded();
}

std::shared_ptr<View> Toolbar::viewForItem(const BarButtonItem& item) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == &item) return views_[i];
  }
  return nullptr;
}

void Toolbar::layoutSubviews() {
  const Rect b = bounds();
  double taken = kGap;
  std::size_t spaces = 0;
  for (const auto& v : views_) {
    if (v) taken += v->frame().width() + kGap;
    else ++spaces;
  }
  const double space = spaces ? std::max(0.0, b.width() - taken) / static_cast<double>(spaces) : 0;
  // Without a space the items keep to the leading edge, as the bar lays them.
  double x = kGap;
  for (const auto& v : views_) {
    if (!v) {
      x += space;
      continue;
    }
    const Rect f = v->frame();
    v->setFrame(Rect(x, (b.height() - f.height()) * 0.5, f.width(), f.height()));
    x += f.width() + kGap;
  }
}

void Toolbar::draw(Canvas& canvas) const {
  canvas.fillRect(bounds(), barTint_.value_or(Color::white(0.97)));
  canvas.fillRect(Rect(0, 0, bounds().width(), 0.5), Color::white(0.7));
}

}  // namespace platform
