#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ViewController.h"

// The navigation bar's text buttons and back arrow, made the same way on every screen. The action
// goes to the target screen while it lives, as a target-action pair would.
class MZBarButtonItem : public platform::BarButtonItem {
 public:
  using Selector = std::function<void(platform::ViewController&)>;
  static constexpr double kTitleFontSize = 16;
  static constexpr double kButtonHeight = 20;
  static constexpr const char* kBackImageName = "navi_back";
  static constexpr const char* kBackLabel = "返回";

  using platform::BarButtonItem::BarButtonItem;

  // A screen's own member as the action: `MZBarButtonItem::action(&MyScreen::save)`.
  template <class Screen>
  static Selector action(void (Screen::*method)()) {
    return [method](platform::ViewController& target) {
      if (auto* screen = dynamic_cast<Screen*>(&target)) (screen->*method)();
    };
  }

  static std::shared_ptr<MZBarButtonItem> initLeftBarBtnWithSelector(
      Selector selector, const std::string& title, std::optional<platform::Color> titleColor,
      const std::shared_ptr<platform::ViewController>& viewController);
  static std::shared_ptr<MZBarButtonItem> initRightBarBtnWithSelector(
      Selector selector, const std::string& title, std::optional<platform::Color> titleColor,
      const std::shared_ptr<platform::ViewController>& viewController);
  static std::shared_ptr<MZBarButtonItem> initImgLeftBarBtnWithSelector(
      Selector selector, const std::shared_ptr<platform::ViewController>& viewController);
  // A button showing a picture, named for a reader by what it does ("更多", "帮助"): the picture's
  // file name means nothing to one. Without the picture the item still acts.
  static std::shared_ptr<MZBarButtonItem> pictureItem(const std::string& picture, const std::string& label, Style style,
                                                      Action action);

 private:
  static std::shared_ptr<MZBarButtonItem> textItem(Selector selector, const std::string& title,
                                                   std::optional<platform::Color> titleColor,
                                                   const std::shared_ptr<platform::ViewController>& viewController,
                                                   platform::EdgeInsets titleInsets);
};
