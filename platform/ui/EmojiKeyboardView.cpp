/*
 * Lays out an emoji keypad and turns its taps into calls on a weakly held delegate. The first
 * reload creates the grid, tabs and two action buttons; later ones refresh the tab pictures and
 * refill the grid for the current category. Picking a tab runs setCategory, which reloads, while
 * tapping a key runs choose, which updates the recent list before telling the delegate. Reload
 * needs the view to be owned by a shared_ptr already, so it can't run from the constructor.
 */
#include "platform/ui/EmojiKeyboardView.h"

#include <algorithm>

namespace platform {

namespace {

// This list and the two below hold 21 entries each, filling three rows of seven.
const std::vector<std::string>& faces() {
  static const std::vector<std::string> list = {"😀", "😁", "😂", "😃", "😄", "😅", "😆", "😉", "😊", "😋", "😎",
                                                "😍", "😘", "😗", "😙", "😚", "🙂", "🤗", "🤔", "😐", "😑"};
  return list;
}
const std::vector<std::string>& others() {
  static const std::vector<std::string> list = {"👍", "👎", "👌", "👏", "🙏", "💪", "🎉", "🎁", "🌹", "❤️", "💔",
                                                "☕", "🍵", "🍰", "🌙", "☀️", "⭐", "🔥", "💯", "✅", "❌"};
  return list;
}
const std::vector<std::string>& animals() {
  static const std::vector<std::string> list = {"🐶", "🐱", "🐭", "🐹", "🐰", "🦊", "🐻", "🐼", "🐨", "🐯", "🦁",
                                                "🐮", "🐷", "🐸", "🐵", "🐔", "🐧", "🐦", "🐤", "🐟", "🐬"};
  return list;
}

constexpr double kTabHeight = 37;
constexpr int kColumns = 7;

}  // namespace

EmojiKeyboardView::EmojiKeyboardView(Rect frame, std::weak_ptr<EmojiKeyboardViewDelegate> delegate)
    : View(frame), delegate_(std::move(delegate)) {}

// Returns a copy, so callers can keep it while choose reorders the recent list. An unknown
// category gives an empty page.
std::vector<std::string> EmojiKeyboardView::emojiOf(int category) const {
  switch (category) {
    case kRecent:
      return recent_;
    case kFace:
      return faces();
    case kOther:
      return others();
    case kAnimal:
      return animals();
    default:
      return {};
  }
}

void EmojiKeyboardView::reload() {
  // Held for the whole call so the delegate can't vanish between picture requests.
  auto owner = delegate_.lock();
  if (!built_) {
    built_ = true;
    setBackgroundColor(Color::rgb255(236, 237, 241));
    grid = std::make_shared<View>(Rect(0, 0, bounds().width(), bounds().height() - kTabHeight));
    grid->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    addSubview(grid);
    // The view owns the buttons and they own their actions, so a strong capture here would form a
    // cycle and the keyboard would never be freed.
    std::weak_ptr<EmojiKeyboardView> weak = std::static_pointer_cast<EmojiKeyboardView>(shared_from_this());
    const double tabWidth = 50;
    for (int i = 0; i < kCategoryCount; ++i) {
      auto tab = std::make_shared<Button>(ButtonType::Custom, Rect(i * tabWidth, bounds().height() - kTabHeight, tabWidth, kTabHeight));
      tab->setAutoresizingMask(kFlexibleTopMargin);
      tab->addAction(kTouchUpInside, [weak, i](Control&) {
        if (auto self = weak.lock()) self->setCategory(i);
      });
      tabs.push_back(tab);
      addSubview(tab);
    }
    // At a width of 320 the tabs end at 200, backspace spans 210 to 260 and send takes 260 to 320.
    // A width under 310 makes backspace overlap the last tab.
    backspaceButton = std::make_shared<Button>(ButtonType::Custom,
                                               Rect(bounds().width() - 110, bounds().height() - kTabHeight, 50, kTabHeight));
    backspaceButton->setAutoresizingMask(kFlexibleTopMargin | kFlexibleLeftMargin);
    backspaceButton->addAction(kTouchUpInside, [weak](Control&) {
      auto self = weak.lock();
      if (!self) return;
      if (auto d = self->delegate_.lock()) d->emojiKeyBoardViewDidPressBackSpace(*self);
    });
    addSubview(backspaceButton);
    sendButton = std::make_shared<Button>(ButtonType::Custom,
                                          Rect(bounds().width() - 60, bounds().height() - kTabHeight, 60, kTabHeight));
    sendButton->setAutoresizingMask(kFlexibleTopMargin | kFlexibleLeftMargin);
    sendButton->setTitle(std::string(kSendTitle));
    sendButton->setBackgroundColor(Color::rgb255(0, 122, 255));
    sendButton->setTitleColor(Color::whiteColor());
    sendButton->addAction(kTouchUpInside, [weak](Control&) {
      auto self = weak.lock();
      if (!self) return;
      if (auto d = self->delegate_.lock()) d->emojiKeyBoardViewDidPressSend(*self);
    });
    addSubview(sendButton);
  }
  for (int i = 0; i < kCategoryCount; ++i) {
    // With the delegate gone, the tabs keep their earlier pictures and selection, but the grid is
    // still refilled.
    if (!owner) break;
    tabs[static_cast<std::size_t>(i)]->setImage(i == category_ ? owner->imageForSelectedCategory(*this, i)
                                                               : owner->imageForNonSelectedCategory(*this, i));
    tabs[static_cast<std::size_t>(i)]->setSelected(i == category_);
  }
  if (owner) backspaceButton->setImage(owner->backSpaceButtonImage(*this));
  fillGrid();
  // The buttons place their titles and pictures now: nothing else lays the keyboard out before it
  // is drawn, and "发送" would sit where its label was made, off its button.
  layoutIfNeeded();
}

// An out-of-range category is ignored. Choosing the current one still reloads, which brings a
// recent page up to date.
void EmojiKeyboardView::setCategory(int category) {
  if (category < 0 || category >= kCategoryCount) return;
  category_ = category;
  reload();
}

void EmojiKeyboardView::fillGrid() {
  // A copy: each removal shortens the grid's own list of subviews.
  const auto old = grid->subviews();
  for (const auto& key : old) key->removeFromSuperview();
  const auto list = emojiOf(category_);
  // The floor of 1 keeps keys from having no width when the grid has none. With a 320-wide grid a
  // cell is about 45.7, so index 9 falls in column 2, row 1, at x 91.4 and y 44.
  const double cell = std::max(1.0, grid->bounds().width() / kColumns);
  std::weak_ptr<EmojiKeyboardView> weak = std::static_pointer_cast<EmojiKeyboardView>(shared_from_this());
  for (std::size_t i = 0; i < list.size(); ++i) {
    auto key = std::make_shared<Button>(ButtonType::Custom,
                                        Rect(static_cast<double>(i % kColumns) * cell, static_cast<double>(i / kColumns) * 44, cell, 44));
    key->setTitle(list[i]);
    // The glyphs are drawn in the title's colour: dark on the pale panel, never a custom
    // button's default white.
    key->setTitleColor(Color::rgb255(51, 51, 51));
    // Captured by value, because the list is local and gone before a tap arrives.
    const auto emoji = list[i];
    key->addAction(kTouchUpInside, [weak, emoji](Control&) {
      if (auto self = weak.lock()) self->choose(emoji);
    });
    grid->addSubview(key);
  }
}

void EmojiKeyboardView::choose(const std::string& emoji) {
  // Removing the old entry first keeps the list free of duplicates: choosing C from A, B, C gives
  // C, A, B. A 22nd distinct emoji pushes out the oldest.
  recent_.erase(std::remove(recent_.begin(), recent_.end(), emoji), recent_.end());
  recent_.insert(recent_.begin(), emoji);
  if (recent_.size() > kRecentLimit) recent_.resize(kRecentLimit);
  if (auto d = delegate_.lock()) d->emojiKeyBoardViewDidUseEmoji(*this, emoji);
}

}  // namespace platform
