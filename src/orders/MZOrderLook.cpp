/*
 * Builds the controls the trade screens share and takes the keyboard away when a table drag
 * starts. Each factory returns a new, fully set up control and leaves adding it to a view to the
 * caller.
 */
#include "orders/MZOrderLook.h"

#include "goods/MZGoodsLook.h"
#include "platform/ui/Window.h"
#include "ui/MZColorManager.h"

namespace MZOrderLook {

std::shared_ptr<platform::Label> label(platform::Rect frame, const std::string& text, double size, platform::Color color) {
  auto l = std::make_shared<platform::Label>();
  l->setFrame(frame);
  l->setFont(platform::Font::system(size));
  l->setTextColor(color);
  l->setText(text);
  return l;
}

std::shared_ptr<platform::Button> primaryButton(platform::Rect frame, const std::string& title, std::function<void()> action) {
  auto button = std::make_shared<platform::Button>();
  button->setFrame(frame);
  button->setTitle(title);
  button->setTitleColor(platform::Color::whiteColor());
  button->setBackgroundImage(MZColorManager::imageWithColor(MZGoodsLook::accent()));
  button->layer().setCornerRadius(4);
  // The background is an image, which the corner radius rounds only while the button clips.
  button->setClipsToBounds(true);
  button->addAction(platform::kTouchUpInside, [action = std::move(action)](platform::Control&) {
    // Calling an empty std::function throws, so a button built without an action ignores the tap.
    if (action) action();
  });
  return button;
}

}  // namespace MZOrderLook

void MZKeyboardDismissingTableModel::scrollViewWillBeginDragging(platform::ScrollView& table) {
  // The keyboard goes whoever holds it, as a table's on-drag dismissal does.
  if (auto window = table.window()) {
    window->endEditing(true);
  } else {
    table.endEditing(true);
  }
}
