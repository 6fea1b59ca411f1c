#pragma once

#include <nlohmann/json.hpp>

#include "platform/graphics/Geometry.h"

namespace platform {

// Notifications the keyboard posts on the default centre as a text input gains or loses the
// first responder. Their user info carries the begin and end frames as [x, y, width, height]
// and the animation duration in seconds.
struct Keyboard {
  static constexpr const char* kWillShowNotification = "platform.keyboard.willShow";
  static constexpr const char* kDidShowNotification = "platform.keyboard.didShow";
  static constexpr const char* kWillHideNotification = "platform.keyboard.willHide";
  static constexpr const char* kDidHideNotification = "platform.keyboard.didHide";
  static constexpr const char* kFrameBeginKey = "frameBegin";
  static constexpr const char* kFrameEndKey = "frameEnd";
  static constexpr const char* kDurationKey = "duration";
  static constexpr double kAnimationDuration = 0.25;

  static nlohmann::json rectToJson(const Rect& r) { return nlohmann::json::array({r.x(), r.y(), r.width(), r.height()}); }
  // A missing or malformed frame reads as the empty rect.
  static Rect rectFromJson(const nlohmann::json& j) {
    if (!j.is_array() || j.size() != 4) return Rect();
    for (const auto& v : j) {
      if (!v.is_number()) return Rect();
    }
    return Rect(j[0].get<double>(), j[1].get<double>(), j[2].get<double>(), j[3].get<double>());
  }
  static Rect endFrame(const nlohmann::json& userInfo) {
    return userInfo.is_object() && userInfo.contains(kFrameEndKey) ? rectFromJson(userInfo[kFrameEndKey]) : Rect();
  }
  // A missing or malformed duration reads as the keyboard's own.
  static double animationDuration(const nlohmann::json& userInfo) {
    if (!userInfo.is_object()) return kAnimationDuration;
    auto it = userInfo.find(kDurationKey);
    return it != userInfo.end() && it->is_number() ? it->get<double>() : kAnimationDuration;
  }
};

}  // namespace platform
