#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

// The application-wide toast, on the main window so it outlives screen changes. A text equal to
// the last one shown, or a generic error text right after the other, is not shown again while
// the last toast is up.
class MZNotificationManager : public platform::View {
 public:
  static constexpr const char* kNetErrorText = "数据获取失败";
  static constexpr const char* kPictureName = "notify";
  // Seconds the box rests between its fade-in and fade-out, and each fade's length.
  static constexpr double kDuration = 0.5;
  static constexpr double kSpeed = 0.5;

  // A text with the "notify" picture. Anything but a non-empty string is ignored.
  static void showNotificationwith(const nlohmann::json& text);
  static void showNotificationwith(const nlohmann::json& text, std::shared_ptr<platform::Image> picture);
  // The fixed network-error toast, without the repeat rule.
  static void showNetError();
  // The thirteen settings of a top banner.
  static nlohmann::ordered_json getOptionsWithMsg(const std::string& message, double timeInterval, platform::Color background,
                                                  platform::Color textColor);
  // Six hexadecimal digits RRGGBB; a pair that is missing or not hexadecimal reads as 0.
  static platform::Color getColor(const std::string& text);
  bool isNullString(const std::optional<std::string>& text) const { return !text || text->empty(); }

  // The last text under the repeat rule: unset until the first toast, "" after a toast ends.
  static std::optional<std::string> lastText();

 private:
  static void present(const std::string& text, std::shared_ptr<platform::Image> picture, bool clearsLastText);
};
