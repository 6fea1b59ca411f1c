/*
 * Makes bar items in two forms: a text button wrapped as the item's view, and a picture item with
 * a label for screen readers. The factories that take a screen pass their selector through sendTo,
 * which binds it weakly to that screen, while pictureItem takes a finished action. The left and
 * right text variants differ only in the insets they hand to textItem.
 */
#include "ui/MZBarButtonItem.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Button.h"

namespace {

// Holds the screen weakly, since a screen usually owns its bar items and a strong reference would
// keep both alive. A tap does nothing once the screen is gone or when the selector is empty;
// during the call the locked pointer keeps the screen alive.
std::function<void()> sendTo(MZBarButtonItem::Selector selector,
                             const std::shared_ptr<platform::ViewController>& target) {
  std::weak_ptr<platform::ViewController> weak = target;
  return [selector = std::move(selector), weak] {
    auto screen = weak.lock();
    if (screen && selector) selector(*screen);
  };
}

}  // namespace

std::shared_ptr<MZBarButtonItem> MZBarButtonItem::textItem(
    Selector selector, const std::string& title, std::optional<platform::Color> titleColor,
    const std::shared_ptr<platform::ViewController>& viewController, platform::EdgeInsets titleInsets) {
  const platform::Font font = platform::Font::system(kTitleFontSize);
  // Measured with the same font the label gets below; change one without the other and the frame
  // no longer fits the title.
  const double width = platform::FontMetrics::width(title, font);
  auto button =
      std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(0, 0, width, kButtonHeight));
  button->setTitle(title);
  button->setTitleColor(titleColor.value_or(platform::Color::rgb255(80, 80, 80)));
  button->titleLabel()->setFont(font);
  button->setTitleEdgeInsets(titleInsets);
  button->addAction(platform::kTouchUpInside,
                    [send = sendTo(std::move(selector), viewController)](platform::Control&) { send(); });
  return std::make_shared<MZBarButtonItem>(std::static_pointer_cast<platform::View>(button));
}

std::shared_ptr<MZBarButtonItem> MZBarButtonItem::initLeftBarBtnWithSelector(
    Selector selector, const std::string& title, std::optional<platform::Color> titleColor,
    const std::shared_ptr<platform::ViewController>& viewController) {
  // Opposite values shift the title without resizing it, here 2 to the left and 1 down.
  return textItem(std::move(selector), title, titleColor, viewController, {1, -2, -1, 2});
}

std::shared_ptr<MZBarButtonItem> MZBarButtonItem::initRightBarBtnWithSelector(
    Selector selector, const std::string& title, std::optional<platform::Color> titleColor,
    const std::shared_ptr<platform::ViewController>& viewController) {
  return textItem(std::move(selector), title, titleColor, viewController, {0, 2, 0, -2});
}

std::shared_ptr<MZBarButtonItem> MZBarButtonItem::initImgLeftBarBtnWithSelector(
    Selector selector, const std::shared_ptr<platform::ViewController>& viewController) {
  auto item = pictureItem(kBackImageName, kBackLabel, Style::Bordered,
                          [send = sendTo(std::move(selector), viewController)](platform::BarButtonItem&) { send(); });
  // Only the left inset changes, so the picture's area reaches 8 further left instead of shifting
  // as a whole.
  item->setImageInsets({0, -8, 0, 0});
  return item;
}

std::shared_ptr<MZBarButtonItem> MZBarButtonItem::pictureItem(const std::string& picture, const std::string& label, Style style,
                                                              Action action) {
  // Stays null when loading fails; the item is then still built with its label and action, and the
  // log names the label.
  std::shared_ptr<platform::Image> image;
  if (auto loaded = platform::ImageCodec::named(picture)) {
    image = loaded.value();
  } else {
    platform::logError("bar button " + label + ": " + loaded.error().describe());
  }
  auto item = std::make_shared<MZBarButtonItem>(image, style, std::move(action));
  item->setAccessibilityLabel(label);
  return item;
}
