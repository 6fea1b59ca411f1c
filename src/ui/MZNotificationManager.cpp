/*
 * Shows brief toasts on the delegate window and remembers the last text to hold back repeats.
 * showNotificationwith filters the text, records it and hands it to present, which builds the box
 * and starts its animation; the end callback removes the box and blanks the record. showNetError
 * goes straight to present and leaves the record alone. The option and colour functions are
 * independent of all this and keep no state.
 */
#include "ui/MZNotificationManager.h"

#include <cctype>
#include <cstdlib>

#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "ui/MZToastView.h"

namespace {

// The value is allocated once and never freed, so it outlasts static destruction. The reset hook
// empties it in place, which keeps returned references valid.
std::optional<std::string>& last() {
  static std::optional<std::string>* value = [] {
    auto* v = new std::optional<std::string>();
    platform::registerResetHook([v] { v->reset(); });
    return v;
  }();
  return *value;
}

bool isGenericError(const std::string& t) { return t == "服务器请求错误" || t == "获取数据失败"; }

std::shared_ptr<platform::Image> notifyPicture() {
  // A picture that cannot be loaded becomes null, and the toast is still made.
  auto picture = platform::ImageCodec::named(MZNotificationManager::kPictureName);
  return picture.ok() ? *picture : nullptr;
}

nlohmann::json colorJson(platform::Color c) { return nlohmann::json::array({c.red, c.green, c.blue, c.alpha}); }

}  // namespace

std::optional<std::string> MZNotificationManager::lastText() { return last(); }

void MZNotificationManager::showNotificationwith(const nlohmann::json& text) { showNotificationwith(text, notifyPicture()); }

void MZNotificationManager::showNotificationwith(const nlohmann::json& text, std::shared_ptr<platform::Image> picture) {
  if (!text.is_string()) return;
  const auto value = text.get<std::string>();
  if (value.empty()) return;
  if (last() && value == *last()) return;
  // The two generic texts count as repeats of each other, so while one is recorded the other is
  // dropped. The "" left after a toast matches neither.
  if (isGenericError(value) && last() && isGenericError(*last())) return;
  // With no window the box could never end, and its text would be kept from showing for good.
  if (!platform::Application::shared().delegateWindow()) {
    platform::logWarning("toast without a window: " + value);
    return;
  }
  // Recorded before present, so that the end callback's blanking always comes after it.
  last() = value;
  present(value, std::move(picture), true);
}

void MZNotificationManager::showNetError() {
  if (!platform::Application::shared().delegateWindow()) {
    platform::logWarning("toast without a window: " + std::string(kNetErrorText));
    return;
  }
  present(kNetErrorText, notifyPicture(), false);
}

// The caller must have checked that a delegate window exists, because it is dereferenced here.
void MZNotificationManager::present(const std::string& text, std::shared_ptr<platform::Image> picture, bool clearsLastText) {
  auto window = platform::Application::shared().delegateWindow();
  auto box = MZToastView::make(std::move(picture), text);
  window->addSubview(box);
  const platform::Rect screen = platform::Screen::main().bounds();
  const platform::Rect f = box->frame();
  // On a 320 by 480 screen the box's corner lands at (70, 132); the box keeps the size it was made
  // with.
  box->setFrame(platform::Rect(screen.width() * 0.5 - 90, screen.height() * 0.5 - 64 - 44, f.width(), f.height()));
  box->setCornerRoundness(8);
  box->setBackgroundOpacity(0.85);
  std::shared_ptr<platform::View> container = platform::Application::shared().keyWindow();
  std::weak_ptr<platform::View> weakBox = box;
  box->present(kDuration, kSpeed, container, [weakBox, clearsLastText] {
    if (auto b = weakBox.lock()) b->removeFromSuperview();
    if (clearsLastText) last() = "";
  });
}

nlohmann::ordered_json MZNotificationManager::getOptionsWithMsg(const std::string& message, double timeInterval,
                                                               platform::Color background, platform::Color textColor) {
  // The ordered JSON type keeps the keys in the order written here.
  return nlohmann::ordered_json{
      {"kind", 1},
      {"presentation", 0},
      {"text", message},
      // The caller's interval, rather than a fixed half second that would ignore it.
      {"displayTime", timeInterval},
      {"underStatusBar", true},
      {"entryDirection", 0},
      {"exitDirection", 1},
      {"font", {{"name", "HelveticaNeue-Light"}, {"size", 16}}},
      {"textColor", colorJson(textColor)},
      {"backgroundColor", colorJson(background)},
      {"followsRotation", true},
      {"entryAnimation", 1},
      {"exitAnimation", 1},
  };
}

// "FF6600" gives 1, 0.4 and 0, with alpha fixed at 1. "FF66" has no third pair, so blue is 0.
platform::Color MZNotificationManager::getColor(const std::string& text) {
  auto pair = [&](std::size_t at) -> double {
    if (text.size() < at + 2) return 0;
    const std::string hex = text.substr(at, 2);
    // Both characters are checked because strtol alone would accept a sign or a space, reading
    // "+5" as 5. The cast matters too: isxdigit is undefined for negative char values.
    if (!std::isxdigit(static_cast<unsigned char>(hex[0])) || !std::isxdigit(static_cast<unsigned char>(hex[1]))) return 0;
    const long v = std::strtol(hex.c_str(), nullptr, 16);
    return static_cast<double>(static_cast<float>(v) / 255.0f);
  };
  return platform::Color::rgb(pair(0), pair(2), pair(4), 1);
}
