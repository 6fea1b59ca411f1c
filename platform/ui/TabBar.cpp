/*
 * Rebuilds one button per item whenever the items are shown, while a change of selection just
 * flips the selected flag on the buttons already there. Frames come from layoutSubviews, which
 * splits the width by the button count. Painting prefers the background image, then the bar tint,
 * then a near-white grey.
 */
#include "platform/ui/TabBar.h"

namespace platform {

void TabBar::showItems(std::vector<TabBarItem*> items, std::size_t selected, std::function<void(std::size_t)> onTap) {
  for (const auto& b : buttons_) b->removeFromSuperview();
  buttons_.clear();
  // One callable is shared by the actions of all the buttons, and an empty one is accepted because
  // each tap tests it.
  auto shared = std::make_shared<std::function<void(std::size_t)>>(std::move(onTap));
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto b = std::make_shared<Button>(ButtonType::Custom);
    b->setTitle(items[i]->title());
    b->setTitleColor(Color::gray());
    b->setTitleColor(selectedTint_.value_or(Color::systemBlue()), kStateSelected);
    if (items[i]->image()) b->setImage(items[i]->image());
    if (items[i]->selectedImage()) b->setImage(items[i]->selectedImage(), kStateSelected);
    b->titleLabel()->setFont(Font::system(10));
    b->setSelected(i == selected);
    b->addAction(kTouchUpInside, [shared, i](Control&) {
      if (*shared) (*shared)(i);
    });
    addSubview(b);
    buttons_.push_back(b);
  }
  setNeedsLayout();
  layoutIfNeeded();
}

void TabBar::setSelectedIndex(std::size_t index) {
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(i == index);
}

void TabBar::layoutSubviews() {
  if (buttons_.empty()) return;
  // A 320-wide bar with 4 buttons gives 80 each, the third starting at 160.
  const double w = bounds().width() / static_cast<double>(buttons_.size());
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setFrame(Rect(w * static_cast<double>(i), 0, w, bounds().height()));
}

void TabBar::draw(Canvas& canvas) const {
  if (background_) canvas.drawImage(*background_, bounds());
  else canvas.fillRect(bounds(), barTint_.value_or(Color::white(0.97)));
}

}  // namespace platform
