/*
 * Builds a button for each item and a hairline between neighbours once, in the constructor;
 * showing and dismissing then just add and remove the menu and its cover. A choice goes to the
 * delegate by index, while a tap on the cover dismisses. The menu must be owned by a shared_ptr,
 * since it hands itself to the host through shared_from_this.
 */
#include "platform/ui/PopoverMenu.h"

#include "platform/ui/Label.h"

namespace platform {

PopoverMenu::PopoverMenu(Rect frame, std::vector<PopoverMenuItem> items)
    : View(frame), items_(std::move(items)), cover_(std::make_shared<Button>(ButtonType::Custom)) {
  setBackgroundColor(Color{0.2, 0.2, 0.2, 0.92});
  layer().setCornerRadius(4);
  setClipsToBounds(true);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    auto button = std::make_shared<Button>(ButtonType::Custom);
    button->setTitle(items_[i].title);
    button->setTitleColor(Color{1, 1, 1, 1});
    button->titleLabel()->setFont(Font::system(kFontSize));
    if (items_[i].icon) button->setImage(items_[i].icon);
    button->setContentHorizontalAlignment(HorizontalAlignment::Left);
    button->setContentEdgeInsets(EdgeInsets{0, kInset, 0, kInset});
    button->setTitleEdgeInsets(EdgeInsets{0, 8, 0, 0});
    // Captures a plain this: the menu owns the button, so a shared pointer here would form a
    // cycle.
    button->addAction(kTouchUpInside, [this, i](Control&) {
      // The delegate may dismiss and drop the menu: keep it alive through the call.
      auto self = shared_from_this();
      if (auto delegate = delegate_.lock()) delegate->popoverMenuDidChoose(*this, i);
    });
    addSubview(button);
    buttons_.push_back(button);
    if (i + 1 < items_.size()) {
      auto separator = std::make_shared<View>();
      separator->setBackgroundColor(Color{1, 1, 1, 0.2});
      separator->setUserInteractionEnabled(false);
      addSubview(separator);
      separators_.push_back(separator);
    }
  }
  cover_->setBackgroundColor(std::nullopt);
  cover_->addAction(kTouchUpInside, [this](Control&) {
    // Leaving the host may drop the last other owner, so this holds the menu until dismiss
    // returns.
    auto self = shared_from_this();
    dismiss();
  });
}

void PopoverMenu::showInView(const std::shared_ptr<View>& host) {
  if (!host) return;
  // Leaves any earlier host first, so showing again moves the menu.
  dismiss();
  cover_->setFrame(host->bounds());
  // The cover goes in first so that it lies beneath the menu's buttons.
  host->addSubview(cover_);
  host->addSubview(shared_from_this());
  setNeedsLayout();
  layoutIfNeeded();
}

void PopoverMenu::dismiss() {
  cover_->removeFromSuperview();
  removeFromSuperview();
}

void PopoverMenu::layoutSubviews() {
  const Rect b = bounds();
  // Three items in a height of 120 give rows of 40, with hairlines at 40 and 80.
  const double row = items_.empty() ? 0 : b.height() / static_cast<double>(items_.size());
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->setFrame(Rect(0, row * static_cast<double>(i), b.width(), row));
  }
  for (std::size_t i = 0; i < separators_.size(); ++i) {
    separators_[i]->setFrame(Rect(kInset, row * static_cast<double>(i + 1), b.width() - 2 * kInset, 0.5));
  }
}

}  // namespace platform
